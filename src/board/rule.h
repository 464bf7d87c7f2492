// The rule a game is played under: which colour may not play some squares and
// whether a line of six or more wins, for each colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vostrel {

// How one colour's lines are read.
struct ColourRule {
    bool restricted;    // overlines, double fours and double threes are forbidden to it
    bool overlineWins;  // six or more in a row wins for it (otherwise exactly five)
    bool operator==(const ColourRule&) const = default;
};

enum class RuleKind : uint8_t { RENJU, FREESTYLE, STANDARD };

// Black is the colour that laid the first stone.
struct Rule {
    RuleKind kind;
    ColourRule black;
    ColourRule white;
    bool operator==(const Rule&) const = default;
    bool restrictsBlack() const { return black.restricted; }
};

constexpr Rule RENJU_RULE{RuleKind::RENJU, {true, false}, {false, true}};
constexpr Rule FREESTYLE_RULE{RuleKind::FREESTYLE, {false, true}, {false, true}};
constexpr Rule STANDARD_RULE{RuleKind::STANDARD, {false, false}, {false, false}};
constexpr Rule DEFAULT_RULE = RENJU_RULE;
constexpr Rule ALL_RULES[] = {RENJU_RULE, FREESTYLE_RULE, STANDARD_RULE};

constexpr Rule ruleOf(RuleKind kind) {
    return kind == RuleKind::FREESTYLE ? FREESTYLE_RULE : kind == RuleKind::STANDARD ? STANDARD_RULE : RENJU_RULE;
}

// Lower-case name: "renju", "freestyle", "standard".
std::string_view ruleName(Rule rule);
std::optional<Rule> ruleNamed(std::string_view name);

// The manager's rule number: any value with bit 4 is Renju, 0 freestyle,
// 1 standard; other values name rules this engine does not play.
std::optional<Rule> ruleFromManagerValue(int64_t value);

}  // namespace vostrel
