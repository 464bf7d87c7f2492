// Line windows written as text, cells 0..10 left to right:
// x = OWN, o = OPPONENT, - = empty, # = WALL; cell 5 is the centre.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vostrel::test {

inline uint32_t windowFromText(std::string_view text) {
    if (text.size() != 11) throw std::invalid_argument("a window has 11 cells: " + std::string(text));
    uint32_t window = 0;
    for (size_t j = 0; j < text.size(); ++j) {
        uint32_t code = 0;
        switch (text[j]) {
            case '-': code = 0; break;
            case 'x': code = 1; break;
            case 'o': code = 2; break;
            case '#': code = 3; break;
            default: throw std::invalid_argument("bad window cell in " + std::string(text));
        }
        window |= code << (2 * j);
    }
    return window;
}

inline std::string windowText(uint32_t window) {
    std::string text;
    for (int j = 0; j < 11; ++j) text += "-xo#"[(window >> (2 * j)) & 3];
    return text;
}

}  // namespace vostrel::test
