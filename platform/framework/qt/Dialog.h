#pragma once
// Modal dialogs on templates, and the data exchange that moves values between a dialog's
// members and its controls.

#include <cstdint>
#include <string>

#include "platform/framework/qt/Wnd.h"

namespace handheld {

class DateTime;

// Direction and state of one transfer. A transfer from the controls stops at the first
// control that fails: the prompt is shown, the focus moves to that control, and every
// later exchange call of the same transfer does nothing.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

    bool Failed() const { return failed_; }
    // The control the next checks refer to; returns its window, or null when the template
    // has no such control.
    HWND PrepareCtrl(int id);
    HWND LastControl() const { return last_; }
    // Shows the prompt, moves the focus to the last prepared control and stops the transfer.
    void Fail(const std::u16string& prompt);

private:
    bool failed_ = false;
    HWND last_ = nullptr;
};

void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
void DDX_Text(CDataExchange* dx, int id, std::int32_t& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDV_MinMaxInt(CDataExchange* dx, std::int32_t value, std::int32_t minimum, std::int32_t maximum);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum);
void DDX_DateTimeCtrl(CDataExchange* dx, int id, DateTime& value);
void DDX_Check(CDataExchange* dx, int id, std::int32_t& value);
void DDX_CBIndex(CDataExchange* dx, int id, std::int32_t& index);
// From the control: the text of the selected entry (the edit text of a drop-down). To the
// control: selects the first entry beginning with the text, ignoring case; when none does,
// the selection stays (a drop-down takes the text into its edit).
void DDX_CBString(CDataExchange* dx, int id, std::u16string& value);
void DDX_LBIndex(CDataExchange* dx, int id, std::int32_t& index);
// Binds the wrapper to the control the first time (when the wrapper has no window yet).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog over the client area, runs it until EndDialog and returns the
    // result: IDOK (1), IDCANCEL (2) or what EndDialog was given; -1 when the template
    // does not exist.
    virtual std::intptr_t DoModal();
    void EndDialog(int result);
    UINT GetTemplateId() const { return templateId_; }

    // Fills nothing of its own: the template's combo lists are in place; transfers the
    // member values to the controls. TRUE lets the framework set the focus.
    virtual BOOL OnInitDialog();
    // Transfers from the controls; closes with IDOK when the transfer succeeded.
    virtual void OnOK();
    virtual void OnCancel();

    bool OnCmdMsg(CmdMsg& msg) override;

    // The first member of the framework's dialog class: whether the dialog takes the whole
    // screen. Kept for the program's presentation steps; the emulated handheld always
    // shows dialogs over the client area.
    BOOL m_bFullScreen = TRUE;

private:
    UINT templateId_;
    CWnd* parent_;
    int result_ = -1;
    bool ended_ = false;
    void* loop_ = nullptr;  // the modal event loop while one runs
};

}  // namespace handheld
