// A message box or dialog on top owns the keyboard: its default button has the focus, Enter
// and Esc answer it, Tab stays inside it, and no key reaches the window behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// A key as the keyboard delivers it: to the focus of the screen's window (the one the desktop
// would activate).
void PressKey(int key) {
    // Prefers an open popup, then the screen's focus widget, then the screen itself, so a key
    // always has a receiver even when nothing has the focus.
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = Screen::Instance().focusWidget();
    if (!target)
        target = &Screen::Instance();
    // Keys that type a character carry that character as text, as a real key event would; for
    // example Return carries "\r". Any other key, such as Backtab, gets empty text.
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : key == Qt::Key_Return ? QStringLiteral("\r")
                         : key == Qt::Key_Escape ? QString(QChar(27)) : key == Qt::Key_Tab ? QStringLiteral("\t")
                                                                                          : QString();
    // sendEvent delivers at once, so the checks made after PressKey returns already see what the
    // key did.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// A message box on top that has not been answered yet (an answered one leaves the screen
// when its loop next runs).
bool TopIsMessageBox() {
    // The topmost layer is the last one. A layer with no dialog counts as a message box, and an
    // answer of 0 means it has not been answered yet.
    const auto& layers = Screen::Instance().Layers();
    return !layers.empty() && !layers.back().dialog && layers.back().answer == 0;
}

// A dialog that tells whether it has been closed (it leaves the screen when its loop next
// runs).
class WatchedDialog : public CDialog {
public:
    using CDialog::CDialog;
    // Set only after the base class has handled OK or Cancel, so the key loop stops pressing keys
    // into a dialog that is already closing.
    bool closed = false;
    void OnOK() override {
        CDialog::OnOK();
        closed = true;
    }
    void OnCancel() override {
        CDialog::OnCancel();
        closed = true;
    }
};

// What a person could see change behind the box: the check box that had the focus, the
// dialog's text and whether it is still open.
struct Behind {
    bool checked = false;
    std::u16string text;
    bool focused = false;
    // 0 when ui::ActiveWindow has no window, so a missing window and an id compare as different
    // snapshots.
    UINT activeId = 0;
    // Defaulted comparison, so EXPECT_EQ compares two snapshots field by field.
    friend bool operator==(const Behind&, const Behind&) = default;
};

// Always reads the bottom layer, the dialog under any box or dialog opened on top of it. This
// needs kCheck and kInteger to exist there, as they do in kReadingDialog.
Behind LookBehind() {
    Behind behind;
    HWND check = GetDlgItem(Screen::Instance().Layers().front().window, kCheck);
    // The static_cast holds only because kCheck is a CheckBox in the template.
    behind.checked = static_cast<QCheckBox*>(check->widget)->isChecked();
    behind.text = GetWidgetText(GetDlgItem(Screen::Instance().Layers().front().window, kInteger));
    behind.focused = Screen::Instance().focusWidget() == check->widget;
    behind.activeId = ui::ActiveWindow() ? ui::ActiveWindow()->id : 0;
    return behind;
}

// One scenario: the message box style, the keys pressed in order, and the value AfxMessageBox must
// return.
struct KeyCase {
    const char* name;
    unsigned style;
    std::vector<int> keys;
    int answer;
};

class ModalKeyboardTest : public ::testing::Test {
protected:
    // ShowMessageBoxes runs after StartTestPlatform, which turns on answering of message boxes, so
    // its setting is the one in force for these tests.
    void SetUp() override {
        StartTestPlatform();
        hht::ShowMessageBoxes();
    }
    // Restores the answering that StartTestPlatform sets up, for the tests that follow.
    void TearDown() override { hht::AnswerMessageBoxes({}); }
};

TEST_F(ModalKeyboardTest, AMessageBoxTakesEveryKeyAndNothingBehindItMoves) {
    // Yes starts with the focus. One Tab moves to No, so Space gives IDNO. A second Tab wraps back
    // to Yes, so Space gives IDYES.
    const KeyCase cases[] = {
        {"Space presses the default button", MB_YESNO, {Qt::Key_Space}, IDYES},
        {"Tab moves to No", MB_YESNO, {Qt::Key_Tab, Qt::Key_Space}, IDNO},
        {"Tab stays inside the box", MB_YESNO, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, IDYES},
        {"Shift+Tab too", MB_YESNO, {Qt::Key_Backtab, Qt::Key_Return}, IDNO},
        {"Enter answers the default button", MB_YESNO, {Qt::Key_Return}, IDYES},
        {"Enter answers the focused button", MB_YESNO, {Qt::Key_Tab, Qt::Key_Return}, IDNO},
        {"Esc answers No", MB_YESNO, {Qt::Key_Escape}, IDNO},
        {"the second button as default", MB_YESNO | MB_DEFBUTTON2, {Qt::Key_Return}, IDNO},
        {"Enter answers OK", MB_OK | MB_ICONEXCLAMATION, {Qt::Key_Return}, IDOK},
        {"Esc answers OK", MB_OK | MB_ICONEXCLAMATION, {Qt::Key_Escape}, IDOK},
        {"Space answers OK", MB_OK, {Qt::Key_Tab, Qt::Key_Space}, IDOK},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDialog dialog(kReadingDialog);
        Behind before, during, after;
        bool unanswered = false, focusInside = true;
        int answer = 0;
        // Everything below runs against the dialog that DoModal opens, passed in as d.
        hht::RunNextModal([&](CDialog& d) {
            ui::SetText(kInteger, u"120");
            d.GetDlgItem(kCheck)->SetFocus();  // Space would tick it
            // ASSERT_TRUE inside the callback returns only from the callback. The test then
            // reports the failure once DoModal comes back.
            before = LookBehind();
            ASSERT_TRUE(before.focused);
            // singleShot(0) queues the keys for the event loop that AfxMessageBox runs, so they
            // arrive while the box is on top. Pressed directly here, they would reach the dialog
            // before the box existed.
            QTimer::singleShot(0, [&] {
                // Taken after the box is shown but before any key, so it shows whether the box
                // took the focus by itself.
                during = LookBehind();
                for (int key : c.keys) {
                    // Keys left over after the box is answered are dropped, so they can never
                    // reach the dialog behind it.
                    if (!TopIsMessageBox())
                        break;
                    PressKey(key);
                    QWidget* focus = Screen::Instance().focusWidget();
                    // While the box stays open, the focus must be on a widget whose object name
                    // starts with "answer", which marks the box's buttons.
                    if (TopIsMessageBox() && !(focus && focus->objectName().startsWith(QStringLiteral("answer"))))
                        focusInside = false;
                }
                // If the keys left the box open, it is answered here so AfxMessageBox returns and
                // the case fails instead of hanging. The style is reduced to its low four bits
                // before it is compared with MB_YESNO.
                if (TopIsMessageBox()) {
                    unanswered = true;
                    Screen::Instance().AnswerTopMessageBox((c.style & 0x0F) == MB_YESNO ? IDYES : IDOK);
                }
            });
            answer = AfxMessageBox(u"Are you sure?", c.style);
            after = LookBehind();
        });
        // Checked after the dialog's loop has ended, so every value the callbacks captured is
        // final.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the dialog behind got no Enter and no Esc";
        EXPECT_FALSE(unanswered);
        EXPECT_TRUE(focusInside) << "the focus stays on the box's buttons";
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(during.focused) << "the box took the focus from the window behind";
        EXPECT_EQ(after, before) << "the check box, the text and the focus behind are as they were";
    }
}

TEST_F(ModalKeyboardTest, ADialogOnTopKeepsTheKeysFromTheDialogBehind) {
    struct DialogCase {
        const char* name;
        UINT templateId;
        std::vector<int> keys;
        std::intptr_t result;
    };
    // kBareDialog has nothing that takes the focus. Space and Tab change nothing there, and Enter
    // still answers IDOK.
    const DialogCase cases[] = {
        {"Space presses the dialog's own button", kPlainDialog, {Qt::Key_Tab, Qt::Key_Space}, IDOK},
        {"Esc cancels the dialog on top", kPlainDialog, {Qt::Key_Tab, Qt::Key_Escape}, IDCANCEL},
        {"a dialog without controls takes Enter", kBareDialog, {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Return}, IDOK},
        {"and Esc", kBareDialog, {Qt::Key_Tab, Qt::Key_Escape}, IDCANCEL},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDialog outer(kReadingDialog);
        Behind before, after;
        std::intptr_t result = 0;
        bool stillOpen = false;
        hht::RunNextModal([&](CDialog& d) {
            d.GetDlgItem(kCheck)->SetFocus();
            before = LookBehind();
            // inner lives on the callback's stack until its DoModal returns. The queued lambda
            // below takes it by reference and runs inside that DoModal's loop.
            WatchedDialog inner(c.templateId);
            QTimer::singleShot(0, [&] {
                // Once the dialog is closed, no more keys are pressed, so none of them fall
                // through to the outer dialog.
                for (int key : c.keys)
                    if (!inner.closed)
                        PressKey(key);
                // If the dialog is still open, OK closes it so DoModal returns and the case fails
                // instead of hanging.
                if (!inner.closed) {
                    stillOpen = true;
                    ui::PressOk();
                }
            });
            result = inner.DoModal();
            after = LookBehind();
        });
        EXPECT_EQ(outer.DoModal(), IDCANCEL);
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(after, before);
    }
}

}  // namespace
