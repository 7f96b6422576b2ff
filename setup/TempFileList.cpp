/*
 * Paths stay in the order they were added, and the destructor runs DeleteAll again so listed files
 * go even without an explicit call.
 */
#include "setup/TempFileList.h"

#include "platform/desktop/DesktopFiles.h"

TempFileList::~TempFileList() {
    DeleteAll();
}

void TempFileList::Add(std::string path) {
    paths_.push_back(std::move(path));
}

void TempFileList::DeleteAll() const {
    for (const auto& path : paths_)
        desktop::DeleteFile(path);
}
