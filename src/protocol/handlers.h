// The command handlers of the command table (commands.cpp), one per command.
#pragma once

#include "protocol/commands.h"
#include "protocol/game.h"

namespace vostrel {

// Loop commands (loop_commands.cpp).
void handleAbout(Game& game, const CommandInput& input);
// Clears ponderAllowed, asks any running search to stop and waits until the search is idle.
void handleEnd(Game& game, const CommandInput& input);
// This and handleParams accept their command and do nothing.
void handleEval(Game& game, const CommandInput& input);
void handleParams(Game& game, const CommandInput& input);
// Echoes the whole line after "UNKNOWN ".
void handleUnknown(Game& game, const CommandInput& input);

// Game commands (game_commands.cpp).
void handleBegin(Game& game, const CommandInput& input);
void handleBoard(Game& game, const CommandInput& input);
void handlePlay(Game& game, const CommandInput& input);
void handleRectStart(Game& game, const CommandInput& input);
void handleRestart(Game& game, const CommandInput& input);
void handleStart(Game& game, const CommandInput& input);
void handleTakeback(Game& game, const CommandInput& input);
void handleTurn(Game& game, const CommandInput& input);

// INFO settings (info_command.cpp).
void handleInfo(Game& game, const CommandInput& input);

// Board GUI extensions (gui_commands.cpp).
void handlePonder(Game& game, const CommandInput& input);
// Reads "x,y" lines up to DONE and appends each on-board square to the block list; duplicates
// stay.
void handleYxBlock(Game& game, const CommandInput& input);
void handleYxBlockReset(Game& game, const CommandInput& input);
// Removes every block-list entry whose plain square matches, duplicates included.
void handleYxBlockUndo(Game& game, const CommandInput& input);
void handleYxBoard(Game& game, const CommandInput& input);
// Waits until the search is idle before wiping the transposition table.
void handleYxHashClear(Game& game, const CommandInput& input);
// Starts a search even after writing "ERROR bad PV count".
void handleYxNBest(Game& game, const CommandInput& input);
// Writes the sorted forbidden squares, four digits each, then a period.
void handleYxShowForbid(Game& game, const CommandInput& input);
void handleYxShowInfo(Game& game, const CommandInput& input);
void handleYxSolve(Game& game, const CommandInput& input);
// Only asks the thread pool to stop; it does not wait.
void handleYxStop(Game& game, const CommandInput& input);
void handleYxSwap2Step2(Game& game, const CommandInput& input);

// Swap openings (swap_commands.cpp).
void handleSwap2Board(Game& game, const CommandInput& input);

// Position database commands (database_commands.cpp).
void handleYxQueryDatabaseAll(Game& game, const CommandInput& input);
void handleYxSetDatabase(Game& game, const CommandInput& input);

}  // namespace vostrel
