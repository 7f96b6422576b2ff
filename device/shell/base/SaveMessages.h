#pragma once
// The one place that turns what a save came to into what the person sees. Every dialog and
// the home view pass the store's result here; the store itself never shows anything.

#include "device/store/SaveResult.h"

// What the person is told when a table could not be written.
inline constexpr const char16_t* kDataCannotBeSaved = u"Data cannot be saved.";
// What the person is told when a reminder could not be handed to the platform.
inline constexpr const char16_t* kReminderCannotBeSet = u"The reminder cannot be set.";

// Shows, in this order: once, where the copy of a table that was read damaged is kept; then
// "Data cannot be saved." or "The reminder cannot be set." when the save did not go through.
// Returns result.Saved().
bool TellSaveOutcome(const SaveResult& result);
