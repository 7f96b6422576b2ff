/*
 * Starts small shell scripts as child processes through Process::Start and polls ExitCode until it
 * stops reporting kStillActive. The scripts live in a per-process folder whose name holds a space,
 * so every command line is built with QuoteArgument. The scripts report what they received by
 * writing files into that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/desktop/CommandLine.h"
#include "platform/desktop/Process.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("heronway process " + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes a shebang and sets owner rwx. Without the execute bit Start refuses the file, as
    // ProgramThatCannotRunIsNotStarted checks.
    fs::path Script(const std::string& name, const std::string& body) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // Polls every 10 ms with no limit, so a script that never ends hangs the test.
    std::uint32_t WaitForExit(desktop::Process& process) {
        std::uint32_t code;
        while ((code = process.ExitCode()) == desktop::kStillActive)
            desktop::Sleep(10);
        return code;
    }

    fs::path folder_;
};

TEST_F(ProcessTest, QuotedProgramInAFolderWithASpaceGetsItsArgument) {
    // The script's own name holds a space as well. It writes its first argument next to itself and
    // exits with 7, so both the argument and the exit code can be checked.
    const fs::path program = Script("echo arg", "printf '%s' \"$1\" > \"$(dirname \"$0\")/seen\"; exit 7\n");
    auto process = desktop::Process::Start(desktop::QuoteArgument(program.string()) + " " +
                                           desktop::QuoteArgument("/tmp/with space/ZEP.INI"));
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForExit(*process), 7u);
    std::ifstream seen(folder_ / "seen");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(seen), {}), "/tmp/with space/ZEP.INI");
}

// The script loops until the gate file exists, so the first ExitCode is certain to see it still
// running. Creating the gate lets it end with 0.
TEST_F(ProcessTest, RunningProcessReportsStillActiveUntilItEnds) {
    const fs::path gate = folder_ / "gate";
    const fs::path program = Script("wait", "while [ ! -e \"$1\" ]; do sleep 0.01; done\n");
    auto process = desktop::Process::Start(desktop::QuoteArgument(program.string()) + " " +
                                           desktop::QuoteArgument(gate.string()));
    ASSERT_TRUE(process);
    EXPECT_EQ(process->ExitCode(), desktop::kStillActive);
    std::ofstream(gate) << "";
    EXPECT_EQ(WaitForExit(*process), 0u);
    EXPECT_EQ(process->ExitCode(), 0u);  // asked again after the end
}

// Start returns empty for a missing path, a bare name found nowhere, an empty command line, and a
// file without execute bits.
TEST_F(ProcessTest, ProgramThatCannotRunIsNotStarted) {
    EXPECT_FALSE(desktop::Process::Start(desktop::QuoteArgument((folder_ / "missing").string())));
    EXPECT_FALSE(desktop::Process::Start("heronway-no-such-program-anywhere arg"));
    EXPECT_FALSE(desktop::Process::Start(""));
    const fs::path notExecutable = folder_ / "plain";
    std::ofstream(notExecutable) << "text";
    EXPECT_FALSE(desktop::Process::Start(desktop::QuoteArgument(notExecutable.string())));
}

}  // namespace
