// tools/install-build-deps.sh with every program it calls replaced by a stub
// that records its arguments: who installs what, and what a user without root
// and without sudo is told. The script runs as a copy in a scratch tree whose
// board packages are already installed, so the real web/ is never touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support/engine_process.h"

using namespace vostrel::test;
namespace fs = std::filesystem;

namespace {

const char* const MISSING_PACKAGES = "g++ make cmake libgtest-dev libbenchmark-dev python3";
// Recommended packages stay out: Chromium's alone would bring a hundred desktop extras.
const char* const INSTALL = "apt-get install -y --no-install-recommends ";

// Node.js and npm are stubs below; Chromium is looked for at its Debian path.
std::string missing() {
    return std::string(MISSING_PACKAGES) + (std::filesystem::exists("/usr/bin/chromium") ? "" : " chromium");
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeStub(const fs::path& file, const std::string& body) {
    std::ofstream(file) << "#!/usr/bin/bash\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
}

struct ScriptRun {
    int status = -1;
    std::string errors;
    std::string calls;  // "<program> <arguments>" per line, from the stubs
};

// Runs the script with a PATH of stubs only: nothing is installed, and `id`
// reports `uid`; sudo exists only when asked for.
ScriptRun runScript(const TempDir& dir, const char* uid, bool withSudo) {
    const fs::path bin = dir.path() / "bin";
    fs::create_directory(bin);
    const fs::path calls = dir.path() / "calls";
    for (const char* tool : {"grep", "cat", "env", "dirname", "cmp"})
        fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
    fs::create_directories(dir.path() / "tools");
    fs::copy_file(VOSTREL_SOURCE_DIR "/tools/install-build-deps.sh", dir.path() / "tools" / "install-build-deps.sh");
    fs::create_directories(dir.path() / "web" / "node_modules");
    std::ofstream(dir.path() / "web" / "package-lock.json") << "{}\n";
    std::ofstream(dir.path() / "web" / "node_modules" / ".installed-lock.json") << "{}\n";
    writeStub(bin / "dpkg-query", "exit 1");  // nothing is installed
    writeStub(bin / "node", "exit 0");
    writeStub(bin / "npm", "echo \"npm $*\" >> '" + calls.string() + "'");
    writeStub(bin / "id", std::string("echo ") + uid);
    writeStub(bin / "apt-get", "echo \"apt-get $*\" >> '" + calls.string() + "'");
    if (withSudo) writeStub(bin / "sudo", "echo \"sudo $*\" >> '" + calls.string() + "'");
    const fs::path errors = dir.path() / "errors";
    const std::string command = "PATH='" + bin.string() + "' /usr/bin/bash '" +
                                (dir.path() / "tools" / "install-build-deps.sh").string() + "' > /dev/null 2> '" +
                                errors.string() + "'";
    ScriptRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = readFile(errors);
    run.calls = readFile(calls);
    return run;
}

}  // namespace

TEST(InstallScript, RootInstallsDirectlyAndOthersThroughSudo) {
    struct Case {
        const char* name;
        const char* uid;
        std::string calls;
    } cases[] = {
        {"root", "0",
         std::string("apt-get update\n") + INSTALL + missing() + "\n"},
        {"a user with sudo", "1000",
         std::string("sudo apt-get update\nsudo env DEBIAN_FRONTEND=noninteractive ") + INSTALL + missing() + "\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ScriptRun run = runScript(dir, c.uid, true);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.errors;
        EXPECT_EQ(run.calls, c.calls) << c.name;
    }
}

TEST(InstallScript, WithoutRootAndWithoutSudoItSaysWhatToRun) {
    TempDir dir;
    const ScriptRun run = runScript(dir, "1000", false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.calls, "") << "nothing is attempted";
    EXPECT_NE(run.errors.find("missing packages: " + missing()), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("sudo is not available"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(INSTALL + missing()), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("as root"), std::string::npos) << run.errors;
}
