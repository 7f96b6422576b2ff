#pragma once
// The installer's working folders and their owners. Each run holds an flock on "owner.lock" in
// its private folder for as long as the folder is in use; the manager it starts inherits the
// descriptor, so the folder stays owned while the manager reads the packages, even when the
// installer itself was killed. The system drops the lock when the last holder ends, however it
// ends: a folder whose lock can be taken has no live owner and is a leftover.
//
// At its next run the installer removes its own leftovers: folders in the temporary folder
// named with its prefix, belonging to this user, real folders (never a link), with no live
// owner. A folder of this prefix without an owner file (one killed before it made the file)
// is a leftover only once it has stood untouched for a while, so that a run that has just
// made its folder keeps it. Anything else there is left alone.

#include <chrono>
#include <string>

inline constexpr char kOwnerFileName[] = "owner.lock";

class WorkingFolderOwner {
public:
    // Takes the owner lock of the private folder; Held() is false when it could not.
    explicit WorkingFolderOwner(const std::string& privateFolder);
    ~WorkingFolderOwner();
    WorkingFolderOwner(const WorkingFolderOwner&) = delete;
    WorkingFolderOwner& operator=(const WorkingFolderOwner&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Deletes the owner file and lets go: the last step before the folder is removed.
    void Release();

private:
    std::string m_path;
    int m_fd = -1;
};

// How long a folder without an owner file is kept, for the run that has just made it.
inline constexpr std::chrono::minutes kOwnerlessGrace{10};

// Removes this user's leftover working folders named `prefix`* in `parent`; returns how many
// were removed.
int RemoveStaleWorkingFolders(const std::string& parent, const std::string& prefix);
