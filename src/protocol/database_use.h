// The Game's position database: opening, saving, the board GUI's query, and
// what a search reads from it and stores into it.
//
// Locking: the Game's databaseMutex guards the database pointer (and the use
// switch together with it) for the length of one of these operations, never
// for a search; the database guards its records itself. QueryDatabase reads the
// Game's position under positionMutex, because the search thread plays its
// answer on it.
#pragma once

#include <optional>
#include <string>

#include "database/position_database.h"
#include "protocol/game.h"

namespace vostrel {

struct SearchAnswer;

// YXSETDATABASE and the DATABASE option: saves and releases the open database,
// then opens (loads) the one at `path`, used exactly as given. Writes nothing
// but a failed save; a missing file gives an empty database that the first
// save creates.
void OpenDatabase(Game& game, const std::string& path);

// Every save that fails writes one ERROR line saying why; the database stays
// dirty and is saved at the next occasion.
// Saves the open database, if any; it stays open.
void SaveDatabase(Game& game);
// Saves and releases the open database, if any.
void CloseDatabase(Game& game);

// INFO USEDATABASE: switching it off saves the open database at once.
void setDatabaseUse(Game& game, bool on);

// YXQUERYDATABASEALL: reads the block of x,y lines up to DONE, then answers
// with the stored entries of the positions after each candidate move.
void QueryDatabase(Game& game);

// The entry of a position for the root filter; nothing when no database is in use.
std::optional<DatabaseEntry> FindInDatabase(Game& game, const Position& pos);

// Called by the search thread after its answer: merges the root result and the
// result of each principal variation of the final report into the database
// when one is in use.
void StoreSearchResult(Game& game, const SearchAnswer& answer);

}  // namespace vostrel
