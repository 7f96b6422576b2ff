#pragma once
// What a change to a table came to, for the shell to tell the person. The store never opens
// a message box: it returns this, and the shell decides what the person sees.

#include <string>

enum class SaveStatus {
    Saved,           // the table file holds the change
    NotWritten,      // the table could not be written; memory and file are as they were
    ReminderNotSet,  // the reminder could not be scheduled; nothing was changed or written
};

struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    // Set by the save that first rewrote a table that had been read damaged: the table's file
    // name and the host path of the copy of the file as it was.
    std::u16string damagedTable;
    std::string damagedCopy;

    bool Saved() const { return status == SaveStatus::Saved; }
};
