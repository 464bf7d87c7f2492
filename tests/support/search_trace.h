// A node-limited search through the real binary, as text that identifies it.
#pragma once

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_session.h"

namespace vostrel::test {

struct SearchTrace {
    std::string text;    // the search's report without its timing, then the move
    std::string errors;  // standard error
};

// A node-limited search on one thread ends at the same node whatever the
// machine's speed, so its report identifies the search that ran.
inline SearchTrace searchWith(const std::vector<std::string>& args) {
    TempDir dir;
    EngineProcess engine({.args = args, .workingDirectory = dir.path()});
    engine.send("START 15");
    engine.send("INFO TIMEOUT_TURN 600000");
    engine.send("INFO MAX_NODE 40000");
    engine.send("BOARD");
    for (const char* stone : {"7,7,2", "8,7,1", "8,8,2", "6,6,1"}) engine.send(stone);
    engine.send("DONE");
    const Answer answer = readAnswer(engine, std::chrono::minutes(2));
    SearchTrace trace;
    const std::regex timing(" n/ms [0-9]+ tm [0-9]+");
    for (const std::string& line : answer.before) trace.text += std::regex_replace(line, timing, "") + "\n";
    trace.text += answer.move ? moveText(*answer.move) : "no move";
    engine.send("END");
    engine.waitExit();
    trace.errors = engine.errorOutput();
    return trace;
}

}  // namespace vostrel::test
