// Modal dialogs and data exchange.
#include "platform/framework/qt/Dialog.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPalette>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>

#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/Testing.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/DateTime.h"

namespace handheld {
namespace {

// A function-local static, built on first use: scripts queued by RunNextModal wait here, and each
// DoModal takes the oldest one, so scripts run first in, first out.
std::deque<testing::ModalScript>& ModalScripts() {
    static std::deque<testing::ModalScript> scripts;
    return scripts;
}

// Output longer than the 160-byte buffer (159 characters plus the terminator) is cut off by
// snprintf before it is converted from UTF-8 to UTF-16.
std::u16string Format(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return Utf8ToUtf16(buffer);
}

// The text between leading and trailing blanks.
std::string Trimmed(const std::u16string& text) {
    // Works on UTF-8 bytes and strips only ASCII blanks, so multi-byte characters are never split;
    // u"  42\n" gives "42".
    std::string utf8 = Utf16ToUtf8(text);
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0, end = utf8.size();
    while (begin < end && blank(utf8[begin]))
        ++begin;
    while (end > begin && blank(utf8[end - 1]))
        --end;
    return utf8.substr(begin, end - begin);
}

// A whole text that is a 32-bit integer: optional sign, digits, nothing else.
bool ParseInt(const std::u16string& text, std::int32_t& value) {
    std::string s = Trimmed(text);
    // i skips an optional sign; a text that is empty or only a sign (for example "-") reaches i >=
    // size and is rejected.
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i >= s.size())
        return false;
    long long result = 0;
    for (std::size_t j = i; j < s.size(); ++j) {
        if (s[j] < '0' || s[j] > '9')
            return false;
        result = result * 10 + (s[j] - '0');
        // The magnitude is checked after every digit, so it never passes 2147483648 and the long
        // long cannot overflow; "2147483649" stops here.
        if (result > 2147483648LL)
            return false;
    }
    // s cannot be empty here: the check above returned for an empty text.
    if (s[0] == '-')
        result = -result;
    // 2147483648 is allowed through the loop only for the negative case: "-2147483648" becomes
    // INT32_MIN, while "2147483648" or "+2147483648" fails here.
    if (result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(result);
    return true;
}

// A whole text that is a finite decimal number.
bool ParseDouble(const std::u16string& text, double& value) {
    std::string s = Trimmed(text);
    if (s.empty())
        return false;
    for (char c : s)  // decimal notation only: no hexadecimal, infinity or NaN
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    // strtod must consume the whole text: "1.5e" stops before the 'e' and is rejected, and "1e400"
    // overflows to infinity and fails the isfinite test.
    double result = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

}  // namespace

// --- CDataExchange ---------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    // The control is kept in last_ for LastControl and for Fail's focus; it is null when there is
    // no dialog window or no control with this id, and the DDX functions then skip the field.
    last_ = m_pDlgWnd ? GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    return last_;
}

void CDataExchange::Fail(const std::u16string& prompt) {
    // Only the first failure of an exchange shows a message; every later DDX and DDV call checks
    // Failed and does nothing, so one bad field gives one message.
    if (failed_)
        return;
    failed_ = true;
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    // Focus goes to the control prepared last, so a DDV call must follow the DDX of its own field
    // to point the user at the right control.
    if (CWnd* control = CWnd::FromHandle(last_)) {
        control->SetFocus();
        if (auto* line = qobject_cast<QLineEdit*>(last_->widget))
            line->selectAll();
    }
}

void DDX_Text(CDataExchange* dx, int id, std::u16string& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    if (dx->m_bSaveAndValidate)
        value = GetWidgetText(dx->LastControl());
    else
        SetWidgetText(dx->LastControl(), value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, std::int32_t& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        SetWidgetText(dx->LastControl(), Format("%d", value).c_str());
        return;
    }
    std::int32_t parsed = 0;
    // On a bad text `value` keeps its old content.
    if (!ParseInt(GetWidgetText(dx->LastControl()), parsed))
        return dx->Fail(u"Enter an integer.");
    value = parsed;
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        // %.15g writes at most 15 significant digits, for example 0.1 as "0.1" and 1e20 as
        // "1e+20"; ParseDouble accepts both forms when the text is read back.
        SetWidgetText(dx->LastControl(), Format("%.15g", value).c_str());
        return;
    }
    double parsed = 0;
    if (!ParseDouble(GetWidgetText(dx->LastControl()), parsed))
        return dx->Fail(u"Enter a number.");
    value = parsed;
}

void DDV_MinMaxInt(CDataExchange* dx, std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    // Range checks act only when saving, and only if no earlier field has failed.
    if (dx->Failed() || !dx->m_bSaveAndValidate)
        return;
    // Both bounds are inclusive: with minimum 1 and maximum 10, 11 gives "Enter an integer between
    // 1 and 10."
    if (value < minimum || value > maximum)
        dx->Fail(Format("Enter an integer between %d and %d.", minimum, maximum));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum) {
    if (dx->Failed() || !dx->m_bSaveAndValidate)
        return;
    // Written as a negated range test so that a NaN value, which fails every comparison, also
    // counts as out of range.
    if (!(value >= minimum && value <= maximum))
        dx->Fail(Format("Enter a number between %.15g and %.15g.", minimum, maximum));
}

void DDX_DateTimeCtrl(CDataExchange* dx, int id, DateTime& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    CDateTimeCtrl picker;
    // The wrapper borrows the control's handle for the exchange only; the handle is cleared again
    // before the wrapper goes out of scope.
    picker.m_hWnd = dx->LastControl();
    if (dx->m_bSaveAndValidate)
        picker.GetTime(value);
    else
        picker.SetTime(value);
    picker.m_hWnd = nullptr;
}

void DDX_Check(CDataExchange* dx, int id, std::int32_t& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    CButton button;
    button.m_hWnd = dx->LastControl();
    // Saving stores GetCheck's result unchanged; loading checks the box only for exactly 1, so any
    // other value, such as 2, unchecks it.
    if (dx->m_bSaveAndValidate)
        value = button.GetCheck();
    else
        button.SetCheck(value == 1 ? BST_CHECKED : BST_UNCHECKED);
    button.m_hWnd = nullptr;
}

void DDX_CBIndex(CDataExchange* dx, int id, std::int32_t& index) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    CComboBox combo;
    combo.m_hWnd = dx->LastControl();
    if (dx->m_bSaveAndValidate)
        index = combo.GetCurSel();
    else
        combo.SetCurSel(index);
    combo.m_hWnd = nullptr;
}

void DDX_CBString(CDataExchange* dx, int id, std::u16string& value) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    HWND hwnd = dx->LastControl();
    CComboBox combo;
    combo.m_hWnd = hwnd;
    // The low two style bits tell an editable drop-down, whose text is read from its edit field,
    // from a list-only combo box, which gives the selected entry's text or an empty text when
    // nothing is selected.
    bool editable = (hwnd->style & 3) == CBS_DROPDOWN;
    if (dx->m_bSaveAndValidate) {
        int selection = combo.GetCurSel();
        value = editable ? GetWidgetText(hwnd) : (selection >= 0 ? combo.GetLBText(selection) : std::u16string());
    } else {
        // The search selects the first entry that begins with the text; an entry already
        // selected under exactly this text stays, so that "Aspirin" does not turn into an
        // "Aspirin Forte" listed above it in an unsorted list.
        const int selection = combo.GetCurSel();
        const bool kept = selection >= 0 && combo.GetLBText(selection) == value;
        // SelectString(-1, ...) searches from the first entry; when nothing matches, only an
        // editable combo box takes the text directly into its edit field.
        if (!kept && combo.SelectString(-1, value) < 0 && editable)
            SetWidgetText(hwnd, value.c_str());
    }
    combo.m_hWnd = nullptr;
}

void DDX_LBIndex(CDataExchange* dx, int id, std::int32_t& index) {
    if (dx->Failed() || !dx->PrepareCtrl(id))
        return;
    CListBox list;
    list.m_hWnd = dx->LastControl();
    if (dx->m_bSaveAndValidate)
        index = list.GetCurSel();
    else
        list.SetCurSel(index);
    list.m_hWnd = nullptr;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control already bound is left alone, so repeated UpdateData calls do not subclass it
    // again; this runs even after a failed field.
    if (control.m_hWnd)
        return;
    if (HWND hwnd = GetDlgItem(dx->m_pDlgWnd ? dx->m_pDlgWnd->m_hWnd : nullptr, id))
        control.SubclassWindow(hwnd);
}

// --- CDialog ---------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() {
    // DoModal destroys its window when it ends; this covers a window still attached when the
    // object goes.
    if (m_hWnd)
        DestroyWindow();
}

std::intptr_t CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId_);
    // Returns -1 without showing anything when the template is unknown or this dialog already has
    // a window.
    if (!dialogTemplate || m_hWnd)
        return -1;
    Screen& screen = Screen::Instance();
    QWidget* client = screen.ClientArea();
    auto* widget = new Hooked<QWidget>(client);
    widget->setGeometry(0, 0, client->width(), client->height());
    widget->setFont(SystemFont());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setWindowTitle(ToQString(dialogTemplate->caption));
    HWND hwnd = HWND__::Attach(widget, WindowKind::Dialog, templateId_, u"dialog", dialogTemplate->style);

    // A centred template sits in the middle of the client area; others at its top left.
    QSize size = TemplatePixelSize(*dialogTemplate);
    // For example, a 200 x 100 template in a 240 x 268 client area is placed at (20, 84); a
    // template larger than the area stays at 0 because of the max.
    int dx = 0, dy = 0;
    if (dialogTemplate->style & DS_CENTER) {
        dx = std::max(0, (client->width() - size.width()) / 2);
        dy = std::max(0, (client->height() - size.height()) / 2);
    }
    CreateTemplateControls(widget, *dialogTemplate, dx, dy);
    // Subclassed only after the controls exist, so the dialog's window is bound once the controls
    // are in place.
    SubclassWindow(hwnd);

    // Reset for each run so that a dialog shown again does not see the previous run's result or
    // end flag.
    result_ = -1;
    ended_ = false;
    screen.PushDialog(this, hwnd);
    widget->show();
    widget->raise();
    // The first tab item gets focus only when OnInitDialog returns TRUE and did not already end
    // the dialog; a FALSE result leaves focus where OnInitDialog put it.
    if (OnInitDialog() && !ended_) {
        if (CWnd* first = GetNextDlgTabItem(nullptr))
            first->SetFocus();
    }
    screen.RefreshBars();
    // A dialog ended inside OnInitDialog never enters the script or the loop.
    if (!ended_) {
        if (!ModalScripts().empty()) {
            testing::ModalScript script = std::move(ModalScripts().front());
            ModalScripts().pop_front();
            // The script runs synchronously with the dialog shown; if it does not end the dialog,
            // the dialog is cancelled, so a test never waits in an event loop.
            script(*this);
            if (!ended_)
                EndDialog(IDCANCEL);
        } else {
            QEventLoop loop;
            // loop_ lets EndDialog leave this nested loop; it is cleared afterwards so a later
            // EndDialog never touches a finished loop.
            loop_ = &loop;
            loop.exec();
            loop_ = nullptr;
        }
    }
    // The dialog is removed from the screen's list before its window is destroyed; the result set
    // by EndDialog, or -1, is returned.
    screen.PopDialog(this);
    DestroyWindow();
    return result_;
}

void CDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    // Outside the loop (during OnInitDialog or a script) the ended_ flag alone keeps DoModal from
    // waiting.
    if (loop_)
        static_cast<QEventLoop*>(loop_)->exit(0);
}

BOOL CDialog::OnInitDialog() {
    // The default moves member values into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation keeps the dialog open; Fail has already shown the message and focused
    // the field.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCmdMsg(CmdMsg& msg) {
    // The base class's handling comes first, so a handler it finds for IDOK or IDCANCEL replaces
    // the OnOK and OnCancel defaults below.
    if (CCmdTarget::OnCmdMsg(msg))
        return true;
    if (msg.kind == CmdKind::command && msg.code == BN_CLICKED) {
        if (msg.id == IDOK) {
            OnOK();
            return true;
        }
        if (msg.id == IDCANCEL) {
            OnCancel();
            return true;
        }
    }
    return false;
}

namespace testing {

// Each queued script answers exactly one later DoModal; ModalScriptPending reports whether any
// queued script has not yet been used.
void RunNextModal(ModalScript script) { ModalScripts().push_back(std::move(script)); }
bool ModalScriptPending() { return !ModalScripts().empty(); }

}  // namespace testing
}  // namespace handheld
