/*
 * Holds the one live SearchParameters and a table built from the same parameter list that ties
 * each name to its field, default, range and step. applyParameter finds a name in that table
 * case-insensitively, checks the value and writes it through the member pointer. parameterListing
 * prints the table.
 */
#include "search/parameters.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vostrel {

SearchParameters searchParams;

namespace {

constexpr ParameterInfo PARAMETER_TABLE[] = {
#define VOSTREL_PARAMETER_INFO(name, value, min, max, step) {#name, &SearchParameters::name, value, min, max, step},
    VOSTREL_SEARCH_PARAMETERS(VOSTREL_PARAMETER_INFO)
#undef VOSTREL_PARAMETER_INFO
};

// A whole decimal integer, optional sign, nothing around it.
std::optional<int> wholeInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen below comes from this strtol call only.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // strtol would skip leading spaces and take a '+', so the first character must be '-' or a
    // digit. The end check refuses trailing text, so " 5", "+5" and "5x" all fail.
    const bool signOrDigit = text[0] == '-' || std::isdigit(static_cast<unsigned char>(text[0]));
    if (!signOrDigit || end != begin + text.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const ParameterInfo> parameterTable() { return PARAMETER_TABLE; }

std::optional<std::string> applyParameter(SearchParameters& params, const std::string& assignment) {
    // The name ends at the first '=', so "a=b=c" gives the name "a" and the value "b=c", which
    // wholeInteger then refuses.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) return "PARAM " + assignment + ": expected name=value";
    const std::string name = assignment.substr(0, equals);
    const std::string valueText = assignment.substr(equals + 1);
    for (const ParameterInfo& p : PARAMETER_TABLE) {
        if (!sameName(p.name, name)) continue;
        const std::optional<int> value = wholeInteger(valueText);
        if (!value) return "PARAM " + assignment + ": the value is not a whole number";
        if (*value < p.min || *value > p.max)
            return "PARAM " + assignment + ": " + p.name + " is " + std::to_string(p.min) + " .. " +
                   std::to_string(p.max);
        params.*p.field = *value;
        return std::nullopt;
    }
    return "PARAM " + assignment + ": unknown parameter";
}

std::string parameterListing() {
    std::string text;
    for (const ParameterInfo& p : PARAMETER_TABLE)
        text += std::string(p.name) + " " + std::to_string(p.defaultValue) + " " + std::to_string(p.min) + " " +
                std::to_string(p.max) + " " + std::to_string(p.step) + "\n";
    return text;
}

}  // namespace vostrel
