#include "protocol/database_use.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "protocol/command_queue.h"
#include "protocol/reply.h"
#include "protocol/text.h"
#include "search/root_moves.h"
#include "search/report.h"
#include "search/score.h"

namespace vostrel {

namespace {

constexpr int LABEL_THRESHOLD = SCORE_WIN_THRESHOLD - 1;  // |value| above it is proven

DatabaseRecord resultRecord(std::span<const Move> moves, uint32_t xSize, uint32_t ySize, int16_t value,
                            int depth, uint8_t label) {
    DatabaseRecord record = PositionDatabase::MakeKey(moves, xSize, ySize);
    PositionDatabase::SetLabel(record, label);
    PositionDatabase::SetValue(record, value);
    PositionDatabase::SetDepth(record, uint16_t(std::max(depth, 0)));
    return record;
}

// The records of one search's result, in the order they are merged. The root
// record holds the complement of the mover's score; each reported line's record
// holds the value for the side to move after the line's first move.
std::vector<DatabaseRecord> searchResultRecords(const SearchAnswer& answer) {
    std::vector<DatabaseRecord> records;
    const Position& root = *answer.root;
    std::vector<Move> moves(root.history, root.history + root.moveCount);

    const int best = answer.score;
    if (std::abs(best) > LABEL_THRESHOLD) {
        const int16_t value = int16_t(~best);
        const uint8_t label = value > LABEL_THRESHOLD     ? LABEL_WIN
                              : value <= -SCORE_WIN_THRESHOLD ? LABEL_LOSS
                                                              : LABEL_NONE;
        records.push_back(resultRecord(moves, root.xSize, root.ySize, value, answer.depth + 1, label));
    }

    for (const PVLineReport& line : answer.report.lines) {
        const int score = line.score;
        if (score <= -SCORE_INFINITE || score >= SCORE_INFINITE || line.pv.empty()) continue;
        const uint8_t label = score > LABEL_THRESHOLD ? LABEL_WIN : score < -LABEL_THRESHOLD ? LABEL_LOSS : LABEL_NONE;
        moves.push_back(line.pv.front() & PLAIN_MOVE_MASK);
        records.push_back(resultRecord(moves, root.xSize, root.ySize, int16_t(-score), line.depth, label));
        moves.pop_back();
    }
    return records;
}

// Reads the query block into the Game's query sequence. False when it ended
// without DONE (a malformed line, reported, or the end of the input).
bool readQueryBlock(Game& game) {
    game.querySequence.clear();
    while (std::optional<std::string> line = nextLine(game)) {
        if (line->find("DONE") != std::string::npos) return true;
        const std::vector<int64_t> numbers = splitNumbers(*line, ",");
        if (numbers.size() != 2) {
            writeReply("ERROR x,y or DONE expected after YXQUERYDATABASEALL");
            return false;
        }
        // Not checked against the board: only the square bits reach the key.
        const uint64_t x = uint64_t(numbers[0]), y = uint64_t(numbers[1]);
        game.querySequence.push_back(Move(x * 32 + y));
    }
    return false;
}

// Saves the open database; a failure is told to the user in one line, and
// the database stays dirty for the next occasion.
void saveDatabase(PositionDatabase& database) {
    if (database.Save()) return;
    writeReply("ERROR database could not be saved to ", database.fileName(), ": ", database.saveError());
}

}  // namespace

void OpenDatabase(Game& game, const std::string& path) {
    std::lock_guard lock(game.databaseMutex);
    game.databasePath = path;
    // Saved before the new one loads: the path may name the same file.
    if (game.database) saveDatabase(*game.database);
    game.database = std::make_unique<PositionDatabase>();
    game.database->Open(path);  // an unreadable file leaves it empty; nothing is reported
}

void SaveDatabase(Game& game) {
    std::lock_guard lock(game.databaseMutex);
    if (game.database) saveDatabase(*game.database);
}

void CloseDatabase(Game& game) {
    std::lock_guard lock(game.databaseMutex);
    if (!game.database) return;
    saveDatabase(*game.database);
    game.database.reset();
}

void setDatabaseUse(Game& game, bool on) {
    std::lock_guard lock(game.databaseMutex);
    game.settings.useDatabase = on;
    if (!on && game.database) saveDatabase(*game.database);
}

void QueryDatabase(Game& game) {
    if (!readQueryBlock(game)) return;
    if (!game.settings.useDatabase) return;
    writeReply("MESSAGE DATABASE REFRESH");

    std::vector<Move> candidates;
    uint32_t xSize, ySize;
    {
        std::lock_guard lock(game.positionMutex);
        candidates = generateRootMoves(*game.position);  // none when a five stands
        xSize = game.position->xSize;
        ySize = game.position->ySize;
    }
    std::lock_guard lock(game.databaseMutex);
    if (game.database) {
        for (Move candidate : candidates) {
            game.querySequence.push_back(candidate);
            const DatabaseEntry entry = game.database->Find(PositionDatabase::MakeKey(game.querySequence, xSize, ySize));
            game.querySequence.pop_back();
            if (entry.depth == 0) continue;
            const Square s = squareOfMove(candidate);
            writeReply("MESSAGE DATABASE ", xOf(s), ' ', yOf(s), ' ', uint32_t(entry.label), ' ',
                       int32_t(entry.value), ' ', uint32_t(entry.depth));
        }
    }
    writeReply("MESSAGE DATABASE DONE");
}

std::optional<DatabaseEntry> FindInDatabase(Game& game, const Position& pos) {
    // Built without the lock: it comes from the search thread's own position.
    const DatabaseRecord key = PositionDatabase::MakeKey(pos.history, pos.moveCount, pos.xSize, pos.ySize);
    std::lock_guard lock(game.databaseMutex);
    if (!game.settings.useDatabase || !game.database) return std::nullopt;
    return game.database->Find(key);
}

void StoreSearchResult(Game& game, const SearchAnswer& answer) {
    {
        std::lock_guard lock(game.databaseMutex);
        if (!game.settings.useDatabase || !game.database) return;
    }
    // Built without the lock: they come from the search thread's own position.
    const std::vector<DatabaseRecord> records = searchResultRecords(answer);
    std::lock_guard lock(game.databaseMutex);
    if (!game.settings.useDatabase || !game.database) return;
    for (const DatabaseRecord& record : records) game.database->Merge(record);
}

}  // namespace vostrel
