#pragma once
// Keeping a table file that was read damaged, before a save replaces it.

#include <string>
#include <string_view>

// Copies the file at the device path, byte for byte, to a new file beside it named
// "<file>.damaged-YYYYMMDD-HHMM" by the device clock (with "-2", "-3" ... when that name is
// taken: an earlier copy is never overwritten), readable by the owner only, and synced.
// `copyHostPath` receives the copy's host path. False when no copy could be made; a file that
// is gone meanwhile needs none and counts as kept.
bool KeepDamagedCopy(std::u16string_view tableDevicePath, std::string& copyHostPath);
