#pragma once
// The files the installer writes into its working folder. Each path is listed before its file
// is created, so a file that was only half written is still removed. Delete-all leaves the list
// as it is; the list runs it once more when it is destroyed at exit.

#include <string>
#include <vector>

class TempFileList {
public:
    TempFileList() = default;
    ~TempFileList();
    TempFileList(const TempFileList&) = delete;
    TempFileList& operator=(const TempFileList&) = delete;

    void Add(std::string path);
    // Deletes every listed file in list order; failures (a file already gone) are ignored.
    void DeleteAll() const;
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};
