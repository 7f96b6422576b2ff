#pragma once
// What a person does on the handheld's screen, and what the screen shows, as calls: the
// automation channel and the in-process tests both drive the device through these.
// Every action reports a failure as a non-empty error text.

#include <string>
#include <vector>

#include "platform/framework/qt/Types.h"

namespace handheld::ui {

struct ControlState {
    UINT id = 0;
    std::u16string className;  // "static", "button", "edit", "combobox", "listbox", ...
    std::u16string text;
    bool visible = false;
    bool enabled = false;
    RECT rect;                 // screen pixels
    int checked = -1;          // check boxes: 0 or 1
    bool hasItems = false;     // combo boxes and list boxes
    std::vector<std::u16string> items;
    int selection = -1;
    bool isReport = false;     // report list views
    std::vector<std::u16string> columns;
    std::vector<int> columnWidths;  // pixels, one per column
    std::vector<std::vector<std::u16string>> rows;
};

struct WindowState {
    std::string kind;  // "view", "dialog", "messagebox" or "none"
    UINT id = 0;       // template id (0 for a message box)
    std::u16string caption;
    std::u16string text;  // message boxes
    UINT style = 0;       // message boxes
    std::vector<ControlState> controls;
};

// The window on top: a message box, else the innermost dialog, else the main view.
HWND ActiveWindow();
WindowState DescribeActiveWindow();
ControlState DescribeControl(HWND control);
// A control of the active window by id, or null.
HWND FindControl(UINT id);

// Menu texts as shown, without '&'. A greyed item does nothing and is not an error.
std::string ChooseMenu(const std::u16string& menu, const std::u16string& item);
// Sends a command through the routing, available or not.
std::string SendCommand(UINT id);
std::string Click(UINT controlId);
// Screen pixels of the 240x320 screen.
std::string Tap(int x, int y);
std::string SetText(UINT controlId, const std::u16string& text);
std::string Select(UINT controlId, int index);
std::string SelectText(UINT controlId, const std::u16string& text);
std::string Check(UINT controlId, int checked);
std::string SetDate(UINT controlId, int year, int month, int day);
std::string SetTime(UINT controlId, int hour, int minute, int second);
// Keys as the keyboard delivers them to the focus of the screen's window (or an open popup):
// one or more combinations in Qt's portable notation, separated by commas ("Return",
// "Escape", "Ctrl++", "Ctrl+A, 9"). A printable key without Ctrl or Alt also types its text.
std::string PressKeys(const std::u16string& keys);
// The navigation bar's ok control.
std::string PressOk();
// Answers the message box on screen with IDOK, IDYES or IDNO.
std::string AnswerMessageBox(int button);
std::string SaveScreenshot(const std::string& file);
std::string DumpActiveWindow(const std::string& file);
std::string DumpJson();

// Lets the event loop run until nothing is pending (and at least `ms` milliseconds).
void Settle(int ms = 0);

}  // namespace handheld::ui
