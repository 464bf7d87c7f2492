// The blocks of number lines that end with a DONE line: BOARD, YXBOARD,
// YXBLOCK, YXBLOCKUNDO, SWAP2BOARD and YXQUERYDATABASEALL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "protocol/game.h"

namespace vostrel {

enum class BlockEnd {
    DONE,         // a line containing DONE
    BAD_LINE,     // a line without the expected count of numbers; its ERROR line is written
    STOPPED,      // the caller's line function ended the block
    INPUT_ENDED,  // the input ended before DONE
};

// Reads queued lines up to the one containing DONE. Every other line is cut at
// "," into numbers and must hold exactly `numbersPerLine` of them; otherwise
// `badLineError` is written and the block ends there. `useLine` gets the
// numbers of each good line and returns false to end the block after it.
BlockEnd readDoneBlock(Game& game, size_t numbersPerLine, std::string_view badLineError,
                       const std::function<bool(std::span<const int64_t>)>& useLine);

}  // namespace vostrel
