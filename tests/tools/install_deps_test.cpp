// SPDX-License-Identifier: MIT
// scripts/install-deps and the goals of ./dev: each goal installs its own set, --print installs
// nothing, and the run set holds none of the packages that only the other goals need. apt-get,
// dpkg-query and sudo are stand-ins that write down how they were called.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runs.hpp"

namespace veldrano {
namespace {

namespace fs = std::filesystem;

const std::string source_dir = VELDRANO_SOURCE_DIR;
const std::string install_deps = source_dir + "/scripts/install-deps";

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> found;
    for (std::string word; in >> word;)
        found.insert(word);
    return found;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_script(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A scratch directory with bin/ of stand-ins: apt-get and dpkg-query log their arguments to
// calls.log; dpkg-query reports every package installed when the file "all-installed" exists,
// none otherwise; sudo runs its command.
class StandIns : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/veldrano-install-deps-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        write_script(dir_ / "bin/apt-get", "echo \"apt-get $*\" >>'" + log().string() + "'\n");
        write_script(dir_ / "bin/dpkg-query", "echo \"dpkg-query $*\" >>'" + log().string() +
                                                  "'\n" + "[ -e '" +
                                                  (dir_ / "all-installed").string() +
                                                  "' ] && printf 'install ok installed'\n"
                                                  "exit 0\n");
        write_script(dir_ / "bin/sudo", "exec \"$@\"\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path log() const { return dir_ / "calls.log"; }
    std::vector<std::string> calls() const {
        std::istringstream in(read_file(log()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Runs a command line of bash with the stand-ins first on the path.
    test::PlainRun shell(const std::string& command) const {
        const char* path = std::getenv("PATH");
        return test::run_plain(
            "", test::RunOptions{"/bin/bash",
                                 {"-c", command},
                                 {"PATH=" + (dir_ / "bin").string() + ":" + (path ? path : "")}});
    }
    std::set<std::string> printed(const std::string& option, const std::string& goal) const {
        const test::PlainRun run = shell("'" + install_deps + "' " + option + " " + goal);
        EXPECT_EQ(run.status, 0) << option << " " << goal << ": " << run.errors;
        return words(run.output);
    }

    fs::path dir_;
};

const std::vector<std::string> goals = {"run", "check", "web", "windows", "test"};

TEST_F(StandIns, PrintNamesTheGoalsPackagesAndInstallsNothing) {
    for (const std::string& goal : goals) {
        const std::set<std::string> set = printed("--print", goal);
        EXPECT_FALSE(set.empty()) << goal;
        EXPECT_TRUE(set.contains("cmake")) << goal << ": every goal builds with CMake";
        const std::set<std::string> own = printed("--own", goal);
        EXPECT_TRUE(std::includes(set.begin(), set.end(), own.begin(), own.end())) << goal;
    }
    EXPECT_TRUE(calls().empty()) << calls().front();
}

TEST_F(StandIns, RunSetHasNoneOfThePackagesOnlyTheOtherGoalsNeed) {
    const std::set<std::string> run = printed("--print", "run");
    for (const std::string goal : {"check", "web", "windows", "test"}) {
        for (const std::string& package : printed("--own", goal))
            EXPECT_FALSE(run.contains(package))
                << package << " of " << goal << " is in the run set";
    }
    // The goals that build on others include them whole.
    const std::set<std::string> check = printed("--print", "check");
    const std::set<std::string> test = printed("--print", "test");
    EXPECT_TRUE(std::includes(check.begin(), check.end(), run.begin(), run.end()));
    for (const std::string goal : {"run", "check", "web", "windows"}) {
        const std::set<std::string> set = printed("--print", goal);
        EXPECT_TRUE(std::includes(test.begin(), test.end(), set.begin(), set.end())) << goal;
    }
}

TEST_F(StandIns, WebSetHasWhatThePageBuildNeeds) {
    // cmake/web.cmake builds with emcc and makes the page's font from fonts-pc's 9 x 16 face
    // with woff2_compress.
    const std::set<std::string> web = printed("--print", "web");
    for (const std::string package : {"emscripten", "fonts-pc", "woff2"})
        EXPECT_TRUE(web.contains(package)) << package;
}

// ./dev windows takes what the Windows check needs, not the page's build (emscripten) nor the
// other steps of CI (the browser, the emulators, lintian): a package of web's or test's own list
// is in its set only where it needs that package itself.
TEST_F(StandIns, WindowsSetHasNoneOfThePagesOrTheOtherStepsPackages) {
    const std::set<std::string> windows = printed("--print", "windows");
    const std::set<std::string> needed = printed("--own", "windows");
    for (const std::string goal : {"web", "test"}) {
        for (const std::string& package : printed("--own", goal))
            EXPECT_TRUE(!windows.contains(package) || needed.contains(package))
                << package << " of " << goal << " is in the windows set";
    }
}

TEST_F(StandIns, InstallsExactlyTheGoalsMissingPackages) {
    for (const std::string goal : {"run", "web", "windows"}) {
        fs::remove(log());
        const test::PlainRun run = shell("'" + install_deps + "' " + goal);
        ASSERT_EQ(run.status, 0) << goal << ": " << run.errors;
        std::set<std::string> installed;
        for (const std::string& call : calls()) {
            const std::string install = "apt-get -o DPkg::Lock::Timeout=600 install ";
            if (call.starts_with(install)) {
                for (const std::string& word : words(call.substr(install.size())))
                    if (!word.starts_with("-")) installed.insert(word);
            }
        }
        EXPECT_EQ(installed, printed("--print", goal)) << goal;
    }
}

TEST_F(StandIns, NothingMissingCallsNoApt) {
    std::ofstream(dir_ / "all-installed");
    const test::PlainRun run = shell("'" + install_deps + "' test");
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string& call : calls())
        EXPECT_FALSE(call.starts_with("apt-get")) << call;
}

TEST_F(StandIns, UnknownGoalIsAUsageError) {
    for (const std::string arguments : {"bogus", "--print", "--print bogus", "run check"}) {
        const test::PlainRun run = shell("'" + install_deps + "' " + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.errors.find("usage:"), std::string::npos) << arguments;
    }
    EXPECT_TRUE(calls().empty());
}

// ./dev's goals ask install-deps for their own set: a copy of dev beside an install-deps that
// writes down its arguments and fails, so that dev stops right there.
TEST_F(StandIns, EachDevGoalInstallsItsOwnSet) {
    fs::copy_file(source_dir + "/dev", dir_ / "dev");
    fs::permissions(dir_ / "dev", fs::perms::owner_all);
    write_script(dir_ / "scripts/install-deps", "echo \"$*\" >>'" + log().string() + "'\nexit 7\n");
    for (const std::string& goal : goals) {
        fs::remove(log());
        // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + a temporary.
        std::string command = "'";
        command += (dir_ / "dev").string();
        command += "' " + goal;
        const test::PlainRun run = shell(command);
        EXPECT_NE(run.status, 0) << goal;
        EXPECT_EQ(read_file(log()), goal + "\n") << "./dev " << goal;
    }
}

}  // namespace
}  // namespace veldrano
