#include "platform/framework/base/MessageBox.h"

#include <cstdio>

#include "platform/core/Text.h"

namespace handheld {
namespace {

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

StringLookup& Strings() {
    static StringLookup lookup;
    return lookup;
}

// Without a screen the message goes to stderr; a question is answered No, so that nothing
// is changed or deleted without a person saying so.
int PrintMessage(const std::u16string& text, unsigned style) {
    std::fprintf(stderr, "Heronway: %s\n", Utf16ToUtf8(text).c_str());
    return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    MessageBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

int AfxMessageBox(const std::u16string& text, unsigned style) {
    if (Presenter())
        return Presenter()(text, style);
    return PrintMessage(text, style);
}

int AfxMessageBox(unsigned stringId, unsigned style) {
    return AfxMessageBox(LoadString(stringId), style);
}

void SetStringTable(StringLookup lookup) { Strings() = std::move(lookup); }

std::u16string LoadString(unsigned id) {
    return Strings() ? Strings()(id) : std::u16string();
}

}  // namespace handheld
