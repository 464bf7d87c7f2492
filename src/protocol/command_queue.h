// The queue of input lines between the reader thread and the command loop.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/commands.h"
#include "protocol/game.h"

namespace vostrel {

// Starts the detached InputReader thread on standard input.
void startInputReader(std::shared_ptr<CommandChannel> channel);
// The reader's loop: reads line by line, trims and upper-cases each line and queues it,
// until the last line its command's row lets it read (END, queued too),
// readerStop or the end of the input; then marks the input as ended.
void readInputLines(CommandChannel& channel, std::istream& input);

// Blocks until a line is queued and returns it trimmed and upper-cased.
// Once the input has ended and the queue is empty it returns nullopt, every
// time it is asked: callers reading a block stop there, and so does the loop.
std::optional<std::string> nextLine(Game& game);
// The same, with the line's original text (trimmed) beside the upper-cased one.
std::optional<QueuedLine> nextQueuedLine(Game& game);

// Splits the text at line feeds and queues each piece, trimmed and
// upper-cased like a line read, in order, the piece after the last line feed too.
void injectLines(Game& game, std::string_view text);

// Whether a line whose command stops searches (YXSTOP, END: the command
// table's STOPS rows) waits in the queue, not yet taken by nextLine, or the
// input has ended (which the loop takes for END).
bool searchStopQueued(Game& game);

// Marks the end of the input: nothing more will be read.
void endInput(CommandChannel& channel);

}  // namespace vostrel
