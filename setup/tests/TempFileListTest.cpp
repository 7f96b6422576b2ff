#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "setup/TempFileList.h"

namespace fs = std::filesystem;

namespace {

class TempFileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("heronway-templist-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Touch(const char* name) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "x";
        return path.string();
    }
    fs::path folder_;
};

// Delete-all removes what exists, shrugs at what is gone, and keeps the list for the second
// pass at exit, which catches a file that came back in between.
TEST_F(TempFileListTest, DeleteAllKeepsTheListForTheSecondPass) {
    const std::string a = Touch("a");
    const std::string missing = (folder_ / "never-written").string();
    {
        TempFileList list;
        list.Add(a);
        list.Add(missing);
        list.DeleteAll();
        EXPECT_FALSE(fs::exists(a));
        EXPECT_EQ(list.Paths(), (std::vector<std::string>{a, missing}));
        Touch("a");
        Touch("never-written");
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
