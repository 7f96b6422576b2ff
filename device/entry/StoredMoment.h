#pragma once
// A reading's or check's moment, kept as text in the locale of the day it was saved, as the
// dialog's date and time pickers show it and as it is stored again on OK.
//
// A text written under an earlier locale is read with the locales the program ran under.
// One that none of them reads is kept byte for byte on OK unless the person changed the date
// or the time: the pickers then show the moment the dialog opened at, which was never the
// record's moment.

#include <optional>
#include <string>

#include "platform/ole/DateTime.h"

class StoredMoment {
public:
    // Shows the stored text in the pickers; when no known locale reads it, they keep what
    // they show.
    void Load(const std::u16string& text, handheld::DateTime& date, handheld::DateTime& time);

    // The text to store for what the pickers show now.
    std::u16string Text(const handheld::DateTime& date, const handheld::DateTime& time) const;

private:
    std::optional<std::u16string> unread_;
    handheld::DateTime shownDate_, shownTime_;
};
