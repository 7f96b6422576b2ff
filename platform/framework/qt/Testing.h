#pragma once
// Test seams: answer the next message boxes and record what they said; run the next modal
// dialog with a script instead of waiting for a person.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/qt/Types.h"

namespace handheld {
class CDialog;
}

namespace handheld::testing {

// Starts the platform inside a test program (once): Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise, unscaled.
void StartPlatformForTesting();

struct ShownMessage {
    std::u16string caption;
    std::u16string text;
    unsigned style = 0;
};

// From now on message boxes are not shown: each takes the next answer (IDOK, IDYES, IDNO),
// and when none is left the default (IDOK, or IDNO for a question).
void AnswerMessageBoxes(std::vector<int> answers);
// Shows message boxes on the screen again (they wait for an answer).
void ShowMessageBoxes();
const std::vector<ShownMessage>& ShownMessages();
void ClearShownMessages();

// The next modal dialog runs this script after its initialisation instead of waiting. If the
// script leaves the dialog open, it ends with IDCANCEL. Scripts queue up in order.
using ModalScript = std::function<void(CDialog& dialog)>;
void RunNextModal(ModalScript script);
// Whether a script is waiting (a test checks that its dialog really opened).
bool ModalScriptPending();

}  // namespace handheld::testing
