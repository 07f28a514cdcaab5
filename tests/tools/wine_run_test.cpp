// SPDX-License-Identifier: MIT
// scripts/wine-run: a start that wine itself failed (the first thread's block not allocated, before
// the program ran) is started once more, with the same input, and written down; any other failure
// is the program's own and is passed on as it is. wine64 is a stand-in that plays each case.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_runs.hpp"

namespace veldrano {
namespace {

namespace fs = std::filesystem;

const std::string wine_run = std::string(VELDRANO_SOURCE_DIR) + "/scripts/wine-run";

// What wine 8.0 writes when it fails to start a program (then exit status 1).
const std::string failed_start =
    "0024:err:virtual:virtual_alloc_first_teb wine: failed to allocate the first TEB: c0000018";

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stand-in's shell code for its first start and for every later one (it counts its starts in
// the file "starts"); what the run of wine-run gives.
struct Case {
    const char* name;
    std::string first_start;
    std::string later_starts;
    bool retries_file;  // WINE_RUN_RETRIES set
    int starts;
    std::string output;
    std::string errors;
    int status;
    std::string retries;  // what the file WINE_RUN_RETRIES names holds
};

const std::string program = "cat; echo \"args $*\"; echo own error >&2; exit 3\n";
const std::string wine_fails = "echo '" + failed_start + "' >&2; exit 1\n";
const std::string noted =
    "wine-run: wine failed to start x.exe (" + failed_start + "); started it once more\n";

const Case cases[] = {
    {"FailedStartIsRunAgainWithTheSameInput", wine_fails, program, true, 2, "keys\nargs x.exe -v\n",
     "own error\n", 3, noted},
    {"FailedStartNotedOnStandardErrorWithoutAFile", wine_fails, program, false, 2,
     "keys\nargs x.exe -v\n", noted + "own error\n", 3, ""},
    {"FailedTwiceIsNotRunAThirdTime", wine_fails, wine_fails, true, 2, "", failed_start + "\n", 1,
     noted},
    {"ProgramsOwnFailureIsNotRunAgain", "echo 'write error' >&2; exit 1\n", program, true, 1, "",
     "write error\n", 1, ""},
    {"MessageInARunThatWentWellIsNotRunAgain", "echo '" + failed_start + "' >&2; exit 0\n", program,
     true, 1, "", failed_start + "\n", 0, ""},
    {"RunThatGoesWellKeepsOnlyTheVirtualErrors", "echo \"$WINEDEBUG\"; cat; exit 0\n", program,
     true, 1, "-all,err+virtual\nkeys\n", "", 0, ""},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WineRun : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        char name[] = "/tmp/veldrano-wine-run-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        const Case& c = GetParam();
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string&&.
        std::string starts = "'";
        starts += (dir_ / "starts").string();
        starts += "'";
        std::ofstream(dir_ / "wine64")
            << "#!/bin/sh\n"
            << "n=$(($(cat " << starts << " 2>/dev/null || echo 0) + 1)); echo $n >" << starts
            << "\n"
            << "if [ $n -eq 1 ]; then\n"
            << c.first_start << "fi\n"
            << c.later_starts;
        fs::permissions(dir_ / "wine64", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(WineRun, StartsOnceMoreOnlyWhenWineFailedToStart) {
    const Case& c = GetParam();
    std::vector<std::string> environment = {"WINE64=" + (dir_ / "wine64").string(),
                                            "WINEDEBUG=-all"};
    if (c.retries_file) environment.push_back("WINE_RUN_RETRIES=" + (dir_ / "retries").string());
    const test::PlainRun run =
        test::run_plain("keys\n", test::RunOptions{wine_run, {"x.exe", "-v"}, environment});
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(read_file(dir_ / "retries"), c.retries);
    EXPECT_EQ(read_file(dir_ / "starts"), std::to_string(c.starts) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, WineRun, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veldrano
