// The device's program guard: one holder per device folder, whoever asks, an answer address
// passed to later starts through the guard file, and a refusal that says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/core/ProgramGuard.h"

using namespace handheld;
namespace fs = std::filesystem;

class ProgramGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("programguard-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        UseDevice(base_ / "device");
    }
    void TearDown() override {
        unsetenv("HANDHELD_ROOT");
        fs::remove_all(base_);
    }
    void UseDevice(const fs::path& root) { setenv("HANDHELD_ROOT", root.c_str(), 1); }
    fs::path base_;
};

// Two holders on one device never: the second (another open of the same file, as another
// process makes) is told the program runs; another device has a guard of its own; the guard
// goes with its holder.
TEST_F(ProgramGuardTest, OneHolderPerDeviceFolder) {
    std::optional<ProgramGuard> first(std::in_place);
    ASSERT_TRUE(first->Held()) << first->Problem();
    EXPECT_TRUE(fs::is_regular_file(base_ / "device" / ".vesta.lock"));
    EXPECT_EQ((fs::status(base_ / "device").permissions() & fs::perms::all), fs::perms::owner_all);

    UseDevice(base_ / "device" / ".." / "device");  // another spelling of the same folder
    const ProgramGuard second;
    EXPECT_EQ(second.GetState(), ProgramGuard::State::HeldByAnother);
    EXPECT_NE(second.Problem().find("Vesta is running on this device"), std::string::npos) << second.Problem();

    UseDevice(base_ / "other");
    EXPECT_TRUE(ProgramGuard().Held());

    UseDevice(base_ / "device");
    std::string refusal;
    EXPECT_FALSE(WriterGuard().Allows(refusal));
    EXPECT_EQ(refusal, "Vesta is running on this device (" + (base_ / "device").string() + "); close it first");
    first.reset();
    EXPECT_TRUE(WriterGuard().Allows(refusal));
}

TEST_F(ProgramGuardTest, TheAddressRecordedIsReadBackWhole) {
    EXPECT_EQ(ProgramGuard::RecordedAddress(), "");
    ProgramGuard guard;
    ASSERT_TRUE(guard.Held());
    ASSERT_TRUE(guard.RecordAddress("/run/user/1000/heronway-0123.socket"));
    ASSERT_TRUE(guard.RecordAddress("/tmp/h.socket"));  // a shorter one replaces it whole
    EXPECT_EQ(ProgramGuard::RecordedAddress(), "/tmp/h.socket");
    // A line not finished yet is no address.
    std::ofstream(ProgramGuard::FilePath(), std::ios::trunc) << "/tmp/half";
    EXPECT_EQ(ProgramGuard::RecordedAddress(), "");
}

// A guard that cannot be made is refused with the reason, never taken for a free device.
TEST_F(ProgramGuardTest, AGuardThatCannotBeMadeSaysWhy) {
    fs::create_directories(base_ / "device" / ".vesta.lock");
    fs::create_directories(base_ / "linked");
    fs::create_symlink(base_ / "elsewhere", base_ / "linked" / ".vesta.lock");
    std::ofstream(base_ / "a file") << "x";
    struct Case {
        fs::path root;
        const char* says;
    };
    const Case cases[] = {
        {base_ / "device", "cannot make the device's guard"},
        {base_ / "linked", "cannot make the device's guard"},
        {base_ / "a file", "is not a folder"},
        {"/", "is the file system's root"},
    };
    for (const Case& c : cases) {
        UseDevice(c.root);
        const ProgramGuard guard;
        EXPECT_EQ(guard.GetState(), ProgramGuard::State::Unavailable) << c.root;
        EXPECT_NE(guard.Problem().find(c.says), std::string::npos) << c.root << ": " << guard.Problem();
    }
    EXPECT_FALSE(fs::exists(base_ / "elsewhere"));
    EXPECT_FALSE(fs::exists("/.vesta.lock"));
}
