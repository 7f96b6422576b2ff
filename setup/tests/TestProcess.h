#pragma once
// Runs a program as a child process with exactly the given environment and collects its
// exit status and output, for tests of whole programs.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // the exit status 0..255, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Writes an executable shell script.
void WriteScript(const std::filesystem::path& path, const std::string& body);

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
