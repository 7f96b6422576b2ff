#pragma once
// Notes the texts of the message boxes shown while it lives, and passes each on to be shown
// as usual. Lets a caller tell whether an operation already told the user about a failure.

#include <string>
#include <vector>

#include "platform/framework/base/MessageBox.h"

class MessageWatch {
public:
    MessageWatch();
    ~MessageWatch();
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    bool Saw(const std::u16string& text) const;

private:
    handheld::MessageBoxPresenter previous;
    std::vector<std::u16string> seen;
};
