// Text helpers of the protocol side.
#pragma once

#include <string>
#include <string_view>

namespace vostrel {

// Removes leading and trailing space, tab, vertical tab, carriage return and line feed.
std::string trimBlanks(std::string_view text);

// Upper-cases ASCII letters only, as the C locale does; other bytes stay as they are.
std::string upperCase(std::string_view text);

}  // namespace vostrel
