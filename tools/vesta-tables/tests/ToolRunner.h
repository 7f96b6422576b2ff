#pragma once
// Runs the vesta-tables command as a user or a script would, with an environment of its own,
// and gives each test a fresh folder for the files it makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The whole content of a file; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct ToolResult {
    int status = -1;
    std::string out, err;
};

// `environment` goes before the command ("TZ=Europe/Berlin LANG=de_DE.UTF-8"); it may end
// in a program that runs the command ("timeout 60").
inline ToolResult RunTool(const std::string& arguments, const std::string& input = "",
                          const std::string& environment = "") {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string in = dir / ("vt-in-" + tag), out = dir / ("vt-out-" + tag), err = dir / ("vt-err-" + tag);
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") + VESTA_TABLES + " " +
                                arguments + " <" + in + " >" + out + " 2>" + err;
    ToolResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = FileBytes(out);
    r.err = FileBytes(err);
    fs::remove(in), fs::remove(out), fs::remove(err);
    return r;
}

// A fixture whose folder, named after the suite and the process, is made empty before each test
// and removed after it.
class ToolFolderTest : public ::testing::Test {
protected:
    explicit ToolFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / (prefix_ + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};
