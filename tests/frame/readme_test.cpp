// The README's "build and start" command builds the engine alone: the tests and
// benchmarks take several times longer and a new user does not need them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(Readme, BuildAndStartCommandBuildsOnlyTheEngine) {
    std::ifstream readme(VOSTREL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme);
    std::string line, command;
    bool inSection = false;
    while (std::getline(readme, line)) {
        if (line.starts_with("## ")) inSection = line.starts_with("## Build and start");
        if (inSection && line.starts_with("    ")) {
            command = line;
            break;
        }
    }
    ASSERT_FALSE(command.empty()) << "no command under \"## Build and start\"";
    const size_t build = command.find("cmake --build build");
    ASSERT_NE(build, std::string::npos) << command;
    const std::string buildStep = command.substr(build, command.find("&&", build) - build);
    EXPECT_NE(buildStep.find(" --target vostrel"), std::string::npos) << buildStep;
    EXPECT_TRUE(command.ends_with("./build/vostrel")) << command;
}
