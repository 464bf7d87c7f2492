#include <gtest/gtest.h>

#include <algorithm>

#include "board/position_verifier.h"
#include "board/threats.h"
#include "support/board_diagram.h"

using namespace vostrel;
using vostrel::test::findMark;
using vostrel::test::positionFromDiagram;

namespace {

using Diagram = std::vector<std::string>;

// Textbook Renju shapes on a 15 x 15 board. '*' marks the square rated; 'x'
// is the colour under test, 'o' the other one.
struct ForbiddenCase {
    const char* name;
    Diagram diagram;
    uint8_t restrictedCode;    // SquareCode of '*' when 'x' is restricted
    uint8_t unrestrictedCode;  // and when it is not
};

// What GoogleTest shows for the parameter: its name, not its bytes.
void PrintTo(const ForbiddenCase& c, std::ostream* out) { *out << c.name; }

const ForbiddenCase CASES[] = {
    {"doubleThree",
     {"", "", "", "",
      ".....x",
      ".....x",
      ".....*xx"},
     CODE_FORBIDDEN, CODE_DOUBLE_THREE},
    // The split three's only straight-four point g is itself a double-three
    // point (three threes), so only the vertical three is real.
    {"doubleThreeWithForbiddenFourPoint",
     {"", "", "", "", "",
      ".....x",
      ".....x",
      "....xgx*",
      "....x..x",
      "...x...x"},
     CODE_THREE_PLUS, CODE_DOUBLE_THREE},
    {"fourPointOfThatThreeIsForbidden",
     {"", "", "", "", "",
      ".....x",
      ".....x",
      "....x*x.",
      "....x..x",
      "...x...x"},
     CODE_FORBIDDEN, CODE_DOUBLE_THREE},
    {"fourThree",
     {"", "", "",
      ".......o",
      ".......x",
      ".......x",
      ".......x",
      ".......*xx"},
     CODE_FOUR_THREE, CODE_FOUR_THREE},
    // The three's only straight-four point makes a four in another line.
    {"fourThreeWithFalseThree",
     {"", "", "",
      ".....o.o",
      ".....x.x",
      ".....x.x",
      ".....x.x",
      "....x.x*"},
     CODE_FOUR_PLUS, CODE_FOUR_THREE},
    {"doubleFour",
     {"", "", "",
      ".......o",
      ".......x",
      ".......x",
      ".......x",
      ".......*xxxo"},
     CODE_FORBIDDEN, CODE_OPEN_FOUR},
    {"openFourAndFour",
     {"", "", "", "",
      ".......x",
      ".......x",
      ".......x",
      ".......*xxxo"},
     CODE_FORBIDDEN, CODE_OPEN_FOUR},
    {"doubleFourInOneLine",
     {"", "", "", "", "", "", "",
      "....x.x*x.x"},
     CODE_FORBIDDEN, CODE_OPEN_FOUR},
    {"overline",
     {"", "", "", "", "", "", "",
      "...xxxx*x"},
     CODE_FORBIDDEN, CODE_FIVE},
    {"fiveWithOverline",
     {"", "", "",
      ".......x",
      ".......x",
      ".......x",
      ".......x",
      "...xxxx*x"},
     CODE_FIVE, CODE_FIVE},
};

Diagram swapped(Diagram rows) {
    for (std::string& row : rows)
        for (char& c : row) c = c == 'x' ? 'o' : c == 'o' ? 'x' : c;
    return rows;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class ForbiddenPoints : public ::testing::TestWithParam<ForbiddenCase> {};

TEST_P(ForbiddenPoints, RestrictedAndUnrestrictedCodes) {
    const ForbiddenCase& c = GetParam();
    Diagram rows = c.diagram;
    const Square target = findMark(rows, '*');
    ASSERT_NE(target, SQUARE_MASK);

    // 'x' as OWN restricted, as OPPONENT restricted (the mirror copy), and as
    // OWN unrestricted.
    auto ownRestricted = positionFromDiagram(rows, OWN, true, 15, 15);
    auto opponentRestricted = positionFromDiagram(swapped(rows), OPPONENT, true, 15, 15);
    auto unrestricted = positionFromDiagram(rows, OPPONENT, true, 15, 15);

    EXPECT_EQ(int(ownRestricted->squareCode(target, OWN)), int(c.restrictedCode));
    EXPECT_EQ(int(opponentRestricted->squareCode(target, OPPONENT)), int(c.restrictedCode));
    EXPECT_EQ(int(unrestricted->squareCode(target, OWN)), int(c.unrestrictedCode));
    EXPECT_EQ(isForbidden(*ownRestricted, target), c.restrictedCode == CODE_FORBIDDEN);

    EXPECT_EQ(unrestricted->count(OWN, CODE_FORBIDDEN), 0u);
    EXPECT_EQ(ownRestricted->count(OPPONENT, CODE_FORBIDDEN), 0u);
    for (const Position* pos : {ownRestricted.get(), opponentRestricted.get(), unrestricted.get()})
        EXPECT_EQ(joined(verifyPosition(*pos)), "");

    // The listing holds each forbidden square once, exactly the code-1 squares.
    const std::vector<Square> listed = forbiddenSquares(*ownRestricted);
    std::vector<Square> expected;
    for (Square s = 0; s < Square(PLAYABLE_SQUARES); ++s)
        if (ownRestricted->onBoard(s) && ownRestricted->isEmpty(s) && isForbidden(*ownRestricted, s))
            expected.push_back(s);
    std::vector<Square> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(ownRestricted->count(OWN, CODE_FORBIDDEN), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Renju, ForbiddenPoints, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A stone off every line of the target can make the target forbidden: closing
// one of the three threes at g leaves g two threes, so once the target is
// played g makes a straight four and a three, which is allowed. The split
// three through g becomes real and the target a real double three.
TEST(ForbiddenRefresh, FourPointFreedByAStoneElsewhere) {
    const Diagram rows = {"", "", "", "", "",
                          ".....x",
                          ".....x",
                          "....xgx*",
                          "....x..x",
                          "...x...x"};
    auto pos = positionFromDiagram(rows, OWN, true, 15, 15);
    const Square target = findMark(rows, '*');
    const Square fourPoint = findMark(rows, 'g');
    ASSERT_EQ(pos->squareCode(fourPoint, OWN), CODE_FORBIDDEN);
    ASSERT_EQ(pos->squareCode(target, OWN), CODE_THREE_PLUS);
    const Move block = squareOf(2, 10) | OPPONENT;  // closes g's anti-diagonal three
    pos->doMove(block);
    EXPECT_EQ(pos->squareCode(fourPoint, OWN), CODE_FORBIDDEN);
    EXPECT_EQ(pos->squareCode(target, OWN), CODE_FORBIDDEN);
    EXPECT_EQ(joined(verifyPosition(*pos)), "");
    pos->undoMove(block);
    EXPECT_EQ(pos->squareCode(target, OWN), CODE_THREE_PLUS);
}

}  // namespace
