// The README's "build and start" command builds the engine alone: the tests and
// benchmarks take several times longer and a new user does not need them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

// Examples a new user copies must work on any machine: no path that only one
// machine has (a home, a work folder), only paths relative to the project.
TEST(Readme, NamesNoPathOfOneMachine) {
    std::ifstream readme(VOSTREL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme);
    const std::regex machinePath(R"((^|[\s`'"(=])/(work|home|root|Users|mnt|srv)/)");
    std::string line;
    for (int number = 1; std::getline(readme, line); ++number)
        EXPECT_FALSE(std::regex_search(line, machinePath)) << "README.md:" << number << ": " << line;
}
