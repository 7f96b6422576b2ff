/*
 * Installs a message-box presenter that records each text and hands it on, either to the presenter
 * it replaced or to the framework's fallback. The destructor puts the earlier presenter back, so
 * watches that overlap must end in the reverse order they began.
 */
#include "device/shell/MessageWatch.h"

#include <algorithm>

using namespace handheld;

MessageWatch::MessageWatch() {
    // Copying is deleted because this lambda holds the watch's own address.
    previous = SetMessageBoxPresenter([this](const std::u16string& text, unsigned style) {
        MessageWatch* watch = this;
        watch->seen.push_back(text);
        if (watch->previous)
            return watch->previous(text, style);
        // No presenter of the screen's: step aside so that the framework's own fallback runs.
        MessageBoxPresenter self = SetMessageBoxPresenter(nullptr);
        const int answer = AfxMessageBox(text, style);
        SetMessageBoxPresenter(std::move(self));
        return answer;
    });
}

MessageWatch::~MessageWatch() { SetMessageBoxPresenter(std::move(previous)); }

bool MessageWatch::Saw(const std::u16string& text) const {
    return std::find(seen.begin(), seen.end(), text) != seen.end();
}
