#include "protocol/database_use.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "protocol/done_block.h"
#include "protocol/reply.h"
#include "search/root_moves.h"
#include "search/report.h"
#include "search/score.h"

namespace vostrel {

namespace {

constexpr int LABEL_THRESHOLD = SCORE_WIN_THRESHOLD - 1;  // |value| above it is proven

DatabaseRecord resultRecord(std::span<const Move> moves, const Position& root, int16_t value, int depth,
                            uint8_t label) {
    DatabaseRecord record = PositionDatabase::makeKey(moves, root.xSize, root.ySize, root.rule());
    PositionDatabase::setLabel(record, label);
    PositionDatabase::setValue(record, value);
    PositionDatabase::setDepth(record, uint16_t(std::max(depth, 0)));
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
        records.push_back(resultRecord(moves, root, value, answer.depth + 1, label));
    }

    for (const PVLineReport& line : answer.report.lines) {
        const int score = line.score;
        if (score <= -SCORE_INFINITE || score >= SCORE_INFINITE || line.pv.empty()) continue;
        const uint8_t label = score > LABEL_THRESHOLD ? LABEL_WIN : score < -LABEL_THRESHOLD ? LABEL_LOSS : LABEL_NONE;
        moves.push_back(line.pv.front() & PLAIN_MOVE_MASK);
        records.push_back(resultRecord(moves, root, int16_t(-score), line.depth, label));
        moves.pop_back();
    }
    return records;
}

// Reads the query block into the Game's query sequence. False when it ended
// without DONE (a malformed line, reported, or the end of the input).
bool readQueryBlock(Game& game) {
    game.querySequence.clear();
    constexpr std::string_view BAD_LINE = "ERROR x,y or DONE expected after YXQUERYDATABASEALL";
    const BlockEnd end = readDoneBlock(game, 2, BAD_LINE, [&](std::span<const int64_t> numbers) {
        // Not checked against the board: only the square bits reach the key.
        const uint64_t x = uint64_t(numbers[0]), y = uint64_t(numbers[1]);
        game.querySequence.push_back(Move(x * 32 + y));
        return true;
    });
    return end == BlockEnd::DONE;
}

// Saves the open database; a failure is told to the user in one line, and
// the database stays dirty for the next occasion.
void saveOrReport(PositionDatabase& database) {
    if (database.save()) return;
    writeReply("ERROR database could not be saved to ", database.fileName(), ": ", database.saveError());
}

}  // namespace

void openDatabase(Game& game, const std::string& path) {
    std::lock_guard lock(game.databaseMutex);
    game.databasePath = path;
    // Saved before the new one loads: the path may name the same file.
    if (game.database) saveOrReport(*game.database);
    game.database = std::make_unique<PositionDatabase>();
    game.database->open(path);  // an unreadable file leaves it empty; nothing is reported
}

void closeDatabase(Game& game) {
    std::lock_guard lock(game.databaseMutex);
    if (!game.database) return;
    saveOrReport(*game.database);
    game.database.reset();
}

void setDatabaseUse(Game& game, bool on) {
    std::lock_guard lock(game.databaseMutex);
    game.settings.useDatabase = on;
    if (!on && game.database) saveOrReport(*game.database);
}

void queryDatabase(Game& game) {
    if (!readQueryBlock(game)) return;
    if (!game.settings.useDatabase) return;
    writeReply("MESSAGE DATABASE REFRESH");

    std::vector<Move> candidates;
    uint32_t xSize, ySize;
    Rule rule = DEFAULT_RULE;
    {
        std::lock_guard lock(game.positionMutex);
        candidates = generateRootMoves(*game.position);  // none when a five stands
        xSize = game.position->xSize;
        ySize = game.position->ySize;
        rule = game.position->rule();
    }
    std::lock_guard lock(game.databaseMutex);
    if (game.database) {
        for (Move candidate : candidates) {
            game.querySequence.push_back(candidate);
            const DatabaseEntry entry = game.database->find(PositionDatabase::makeKey(game.querySequence, xSize, ySize, rule));
            game.querySequence.pop_back();
            if (entry.depth == 0) continue;
            const Square s = squareOfMove(candidate);
            writeReply("MESSAGE DATABASE ", xOf(s), ' ', yOf(s), ' ', uint32_t(entry.label), ' ',
                       int32_t(entry.value), ' ', uint32_t(entry.depth));
        }
    }
    writeReply("MESSAGE DATABASE DONE");
}

std::optional<DatabaseEntry> findInDatabase(Game& game, const Position& pos) {
    // Built without the lock: it comes from the search thread's own position.
    const DatabaseRecord key = PositionDatabase::makeKey(pos.history, pos.moveCount, pos.xSize, pos.ySize, pos.rule());
    std::lock_guard lock(game.databaseMutex);
    if (!game.settings.useDatabase || !game.database) return std::nullopt;
    return game.database->find(key);
}

void storeSearchResult(Game& game, const SearchAnswer& answer) {
    {
        std::lock_guard lock(game.databaseMutex);
        if (!game.settings.useDatabase || !game.database) return;
    }
    // Built without the lock: they come from the search thread's own position.
    const std::vector<DatabaseRecord> records = searchResultRecords(answer);
    std::lock_guard lock(game.databaseMutex);
    if (!game.settings.useDatabase || !game.database) return;
    for (const DatabaseRecord& record : records) game.database->merge(record);
}

}  // namespace vostrel
