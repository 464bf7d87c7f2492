// A small pattern match for report lines (std::regex trips compiler warnings
// in sanitizer builds): '#' matches one or more digits, optionally after a
// minus sign; '*' matches any text, also none; every other character itself.
#pragma once

#include <cctype>
#include <string_view>

namespace vostrel::test {

inline bool matchesPattern(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (size_t skip = 0; skip <= text.size(); ++skip)
            if (matchesPattern(text.substr(skip), pattern.substr(1))) return true;
        return false;
    }
    if (pattern[0] == '#') {
        size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
        const size_t first = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == first) return false;
        // Digits are taken greedily: a pattern never puts a digit right after '#'.
        return matchesPattern(text.substr(i), pattern.substr(1));
    }
    return !text.empty() && text[0] == pattern[0] && matchesPattern(text.substr(1), pattern.substr(1));
}

}  // namespace vostrel::test
