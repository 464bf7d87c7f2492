/*
 * Reads a DONE-ended block line by line from the command queue, handing each line's numbers to the
 * caller's function and returning which of four ways the block ended.
 */
#include "protocol/done_block.h"

#include <optional>
#include <string>
#include <vector>

#include "protocol/command_queue.h"
#include "protocol/reply.h"
#include "protocol/text.h"

namespace vostrel {

BlockEnd readDoneBlock(Game& game, size_t numbersPerLine, std::string_view badLineError,
                       const std::function<bool(std::span<const int64_t>)>& useLine) {
    while (const std::optional<std::string> line = nextLine(game)) {
        // Checked before the numbers, so any line containing DONE ends the block, whatever else it
        // holds.
        if (line->find("DONE") != std::string::npos) return BlockEnd::DONE;
        const std::vector<int64_t> numbers = splitNumbers(*line, ",");
        if (numbers.size() != numbersPerLine) {
            writeReply(badLineError);
            return BlockEnd::BAD_LINE;
        }
        if (!useLine(numbers)) return BlockEnd::STOPPED;
    }
    return BlockEnd::INPUT_ENDED;
}

}  // namespace vostrel
