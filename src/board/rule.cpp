/*
 * Maps rules to lower-case names and back, and turns the manager's rule number into a Rule, or an
 * empty optional for numbers it does not know.
 */
#include "board/rule.h"

namespace vostrel {

namespace {

constexpr int64_t RENJU_RULE_BIT = 4;
constexpr int64_t FREESTYLE_VALUE = 0;
constexpr int64_t STANDARD_VALUE = 1;

}  // namespace

std::string_view ruleName(Rule rule) {
    switch (rule.kind) {
        case RuleKind::FREESTYLE: return "freestyle";
        case RuleKind::STANDARD: return "standard";
        case RuleKind::RENJU: break;
    }
    return "renju";
}

std::optional<Rule> ruleNamed(std::string_view name) {
    for (const Rule rule : ALL_RULES)
        if (ruleName(rule) == name) return rule;
    return std::nullopt;
}

std::optional<Rule> ruleFromManagerValue(int64_t value) {
    // Tested first, so this bit selects Renju whatever other bits are set.
    if (value & RENJU_RULE_BIT) return RENJU_RULE;
    if (value == FREESTYLE_VALUE) return FREESTYLE_RULE;
    if (value == STANDARD_VALUE) return STANDARD_RULE;
    return std::nullopt;
}

}  // namespace vostrel
