/*
 * Decodes the digit groups of INFO PARAMS into a packed bit set and a value per parameter, walking
 * the widths of PARAMETER_TABLE in order.
 */
#include "protocol/parameters.h"

namespace vostrel {

void parseParameters(ParameterSet& parameters, std::string_view text) {
    parameters = ParameterSet{};
    size_t position = 0;  // may run past the end: missing characters read as 0
    uint32_t bitOffset = 0;
    for (size_t entry = 0; entry < PARAMETER_COUNT; ++entry) {
        const uint32_t width = PARAMETER_TABLE[entry].width;
        uint32_t value = 0;
        for (uint32_t k = 0; k < width; ++k) {
            const bool one = position + k < text.size() && text[position + k] == '1';
            value = value << 1 | uint32_t(one);
            // The first digit of a group is its highest bit; for width 3 at offset 0, "101" sets
            // bits 2 and 0 and gives value 5.
            if (one) parameters.bits |= 1u << (bitOffset + width - 1 - k);
        }
        parameters.values[entry] = value;
        // Also skips the one separator character after the group.
        position += width + 1;
        bitOffset += width;
    }
}

}  // namespace vostrel
