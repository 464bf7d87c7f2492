// A referee for games between engines: legal squares, the Renju restrictions
// of the first player, fives and full boards.
#pragma once

#include <memory>
#include <string>

#include "board/pattern_table.h"
#include "board/position.h"
#include "board/threats.h"
#include "support/protocol_session.h"

namespace vostrel::test {

enum class Outcome { GOES_ON, FIVE, FULL_BOARD };

class Referee {
public:
    // The first player's stones are OWN on the referee's board, and restricted.
    Referee(uint32_t width, uint32_t height) : pos_(std::make_unique<Position>()) {
        initPatternTables();
        initComboTable();
        pos_->create(width, height);
        pos_->setBlackSide(OWN);
    }

    // Why the move of the player to move is illegal, or "" when it is legal.
    std::string fault(MovePoint m) const {
        if (m.x < 0 || m.y < 0 || m.x >= int(pos_->xSize) || m.y >= int(pos_->ySize))
            return "off the board: " + moveText(m);
        const Square s = squareOf(uint32_t(m.x), uint32_t(m.y));
        if (!pos_->isEmpty(s)) return "occupied: " + moveText(m);
        if (firstPlayerToMove() && isForbidden(*pos_, s)) return "forbidden for the first player: " + moveText(m);
        return {};
    }

    // Plays a legal move and says whether the game is over.
    Outcome play(MovePoint m) {
        const uint32_t colour = firstPlayerToMove() ? OWN : OPPONENT;
        pos_->doMove(squareOf(uint32_t(m.x), uint32_t(m.y)) | colour);
        if (makesFive(m, colour)) return Outcome::FIVE;
        if (pos_->moveCount == uint64_t(pos_->xSize) * pos_->ySize) return Outcome::FULL_BOARD;
        return Outcome::GOES_ON;
    }

    bool firstPlayerToMove() const { return pos_->moveCount % 2 == 0; }
    int moves() const { return int(pos_->moveCount); }

private:
    // The first player wins with exactly five in a row, the other with five or more.
    bool makesFive(MovePoint m, uint32_t colour) const {
        static constexpr int STEPS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& step : STEPS) {
            int run = 1;
            for (int sign : {1, -1}) {
                int x = m.x + sign * step[0], y = m.y + sign * step[1];
                while (x >= 0 && y >= 0 && x < int(pos_->xSize) && y < int(pos_->ySize) &&
                       pos_->board[squareOf(uint32_t(x), uint32_t(y))] == colour) {
                    ++run;
                    x += sign * step[0];
                    y += sign * step[1];
                }
            }
            if (colour == OWN ? run == 5 : run >= 5) return true;
        }
        return false;
    }

    std::unique_ptr<Position> pos_;
};

}  // namespace vostrel::test
