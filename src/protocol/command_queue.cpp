#include "protocol/command_queue.h"

#include <iostream>
#include <thread>

#include "logging/logger.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

// The one place a line is trimmed and upper-cased.
QueuedLine queuedLine(std::string_view text) {
    std::string original = trimBlanks(text);
    return {upperCase(original), std::move(original)};
}

// A line whose command ends the reading, as its bare name: nothing trimmed
// off the line as read, and nothing after the name.
bool isLastLineRead(std::string_view read, std::string_view queued) {
    const Command& command = commandOf(parseCommand(queued).code);
    return command.inputReading == InputReading::LAST_LINE && read.size() == command.name.size();
}

void pushLine(CommandChannel& channel, QueuedLine line) {
    {
        std::lock_guard<std::mutex> lock(channel.queueMutex);
        channel.commandQueue.push_back(std::move(line));
    }
    channel.queueSignal.notify_one();
}

}  // namespace

void readInputLines(CommandChannel& channel, std::istream& input) {
    std::string line;
    while (!channel.readerStop && std::getline(input, line)) {
        logInputLine(std::string_view(line).substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)));
        QueuedLine queued = queuedLine(line);
        if (isLastLineRead(line, queued.text)) channel.readerStop = true;
        pushLine(channel, std::move(queued));
    }
    endInput(channel);
}

void startInputReader(std::shared_ptr<CommandChannel> channel) {
    // Reading must not wait for standard output: by default every read first
    // flushes it, which blocks while the manager is not reading our output.
    std::cin.tie(nullptr);
    std::thread([channel] { readInputLines(*channel, std::cin); }).detach();
}

void endInput(CommandChannel& channel) {
    {
        std::lock_guard<std::mutex> lock(channel.queueMutex);
        channel.inputEnded = true;
    }
    channel.queueSignal.notify_all();
}

std::optional<QueuedLine> nextQueuedLine(Game& game) {
    CommandChannel& channel = *game.channel;
    std::unique_lock<std::mutex> lock(channel.queueMutex);
    channel.queueSignal.wait(lock, [&] { return !channel.commandQueue.empty() || channel.inputEnded; });
    if (channel.commandQueue.empty()) return std::nullopt;
    QueuedLine line = std::move(channel.commandQueue.front());
    channel.commandQueue.pop_front();
    return line;
}

std::optional<std::string> nextLine(Game& game) {
    std::optional<QueuedLine> line = nextQueuedLine(game);
    if (!line) return std::nullopt;
    return std::move(line->text);
}

bool searchStopQueued(Game& game) {
    CommandChannel& channel = *game.channel;
    std::lock_guard<std::mutex> lock(channel.queueMutex);
    if (channel.inputEnded) return true;
    for (const QueuedLine& line : channel.commandQueue)
        if (commandOf(parseCommand(line.text).code).duringSearch == DuringSearch::STOPS) return true;
    return false;
}

void injectLines(Game& game, std::string_view text) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        pushLine(*game.channel, queuedLine(piece));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace vostrel
