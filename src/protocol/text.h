// Text helpers of the protocol side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// Removes leading and trailing space, tab, vertical tab, carriage return and line feed.
std::string trimBlanks(std::string_view text);

// Upper-cases ASCII letters only, as the C locale does; other bytes stay as they are.
std::string upperCase(std::string_view text);

// Cuts the text at any of the separator characters (empty pieces are skipped)
// and reads each piece as a decimal number that may have leading white space
// and trailing junk. Stops at the first piece that does not start with a
// number. Numbers beyond the 64-bit range saturate.
std::vector<int64_t> splitNumbers(std::string_view text, std::string_view separators);

}  // namespace vostrel
