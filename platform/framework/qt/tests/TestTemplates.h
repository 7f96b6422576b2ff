/*
 * Gives the framework's tests shared ids for dialogs, controls, a menu, strings and commands, with
 * one set of resources built from them. It also gives StartTestPlatform, which each test's SetUp
 * calls. That function starts the platform first and then installs these resources. It then sets
 * message boxes to be answered and clears the messages already shown, so each test begins the same
 * way.
 */
#pragma once
// Small dialog templates for the framework's tests.
#include <vector>

// Templates list only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Testing.h"

namespace fwtest {

using namespace handheld;

// Dialog ids use the 500s, control ids the 1000s and command ids the 40000s. kMenu and
// kTemplateString share 600 but go into separate tables, menus and strings.
enum : UINT {
    kReadingDialog = 500, kListsDialog = 501, kFormTemplate = 502, kPlainDialog = 503, kBareDialog = 504,
    kMenu = 600,
    kTemplateString = 600,
    kDate = 1000, kTime = 1001, kInteger = 1002, kNumber = 1003, kText = 1004, kCheck = 1005,
    kSortedCombo = 1006, kLeadCombo = 1007, kDropDown = 1008, kSortedList = 1009, kReport = 1010,
    kUnsortedCombo = 1011, kLabel = 1012, kIconLabel = 1013, kButton = 1014,
    kCmdViewOnly = 40001, kCmdFrameOnly = 40002, kCmdAppOnly = 40003, kCmdNobody = 40004,
    kCmdViewAndFrame = 40005, kCmdGreyed = 40006,
};

// The usual style for a control that Tab can reach. kInteger in kFormTemplate lists WS_CHILD |
// WS_TABSTOP | WS_BORDER without WS_VISIBLE.
inline constexpr DWORD kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

inline const ResourceSet& TestResources() {
    // Function-local statics are built once, on the first call. The set they form outlives every
    // caller, which matters because AfxSetResources is given its address.
    static const std::vector<DialogTemplate> dialogs = {
        {kReadingDialog, u"Reading", DS_MODALFRAME, 137, 153, {
            {kDate, ControlKind::DatePicker, kShown | DTS_SHORTDATEFORMAT, 41, 6, 68, 13},
            {kTime, ControlKind::DatePicker, kShown | DTS_TIMEFORMAT, 41, 22, 68, 13},
            {kInteger, ControlKind::Edit, kShown | WS_BORDER | ES_AUTOHSCROLL, 41, 38, 40, 12},
            {kNumber, ControlKind::Edit, kShown | WS_BORDER | ES_AUTOHSCROLL, 41, 53, 40, 12},
            {kText, ControlKind::Edit, kShown | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, 41, 66, 90, 30},
            {kCheck, ControlKind::CheckBox, kShown | BS_AUTOCHECKBOX, 4, 100, 50, 10, u"Remind me "},
            {kSortedCombo, ControlKind::ComboBox, kShown | CBS_DROPDOWNLIST | CBS_SORT, 60, 100, 68, 60},
            {kLeadCombo, ControlKind::ComboBox, kShown | CBS_DROPDOWNLIST, 60, 115, 68, 60, {},
             {u"0 minutes", u"15 minutes", u"30 minutes"}},
            {IDOK, ControlKind::PushButton, kShown | BS_DEFPUSHBUTTON, 4, 137, 35, 12, u"Save"},
            {IDCANCEL, ControlKind::PushButton, kShown, 98, 137, 35, 12, u"Cancel"},
            {IDC_STATIC, ControlKind::Static, WS_CHILD | WS_VISIBLE, 4, 38, 36, 8, u"Systolic:"},
        }},
        {kListsDialog, u"Lists", DS_MODALFRAME | DS_CENTER, 120, 120, {
            {kSortedCombo, ControlKind::ComboBox, kShown | CBS_DROPDOWNLIST | CBS_SORT, 4, 4, 68, 60},
            {kUnsortedCombo, ControlKind::ComboBox, kShown | CBS_DROPDOWNLIST, 4, 20, 68, 60},
            {kDropDown, ControlKind::ComboBox, kShown | CBS_DROPDOWN, 4, 36, 68, 60},
            {kSortedList, ControlKind::ListBox, kShown | WS_BORDER | LBS_SORT | LBS_NOTIFY, 4, 52, 100, 30},
            {kReport, ControlKind::ListView, kShown | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 4, 84, 110, 30},
        }},
        {kFormTemplate, u"", WS_CHILD, 137, 152, {
            {kButton, ControlKind::PushButton, kShown, 4, 4, 60, 14, u"Press"},
            {kLabel, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_CENTER, 4, 30, 60, 8, u"Label"},
            {kIconLabel, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_ICON, 4, 40, 20, 20, u"140"},
            {kText, ControlKind::Edit, kShown | WS_BORDER, 4, 70, 60, 12},
            {kInteger, ControlKind::Edit, WS_CHILD | WS_TABSTOP | WS_BORDER, 4, 90, 60, 12},
        }},
        {kPlainDialog, u"Plain", DS_MODALFRAME, 100, 60, {
            {IDOK, ControlKind::PushButton, kShown, 4, 40, 35, 12, u"OK"},
        }},
        // Like the About box: nothing in it takes the focus.
        {kBareDialog, u"Bare", DS_MODALFRAME, 137, 153, {
            {IDC_STATIC, ControlKind::Static, WS_CHILD | WS_VISIBLE | SS_CENTER, 36, 10, 90, 8, u"Version 1.0"},
        }},
    };
    // The Tools entries use the kCmd ids above.
    static const std::vector<MenuTemplate> menus = {
        {kMenu, {
            {u"&File", {{u"E&xit", ID_APP_EXIT}}},
            {u"Tools", {{u"View only", kCmdViewOnly}, {u"", 0}, {u"Frame only", kCmdFrameOnly},
                        {u"Greyed", kCmdGreyed}, {u"Nobody", kCmdNobody}}},
        }},
    };
    static const std::vector<StringResource> strings = {
        {kTemplateString, u"Test Title\n\nTest\n\n\nTest.Document\nTest Document"},
        {61204, u"Are you sure?"},
    };
    // Holds the dialog, menu and string tables in its first, second and fourth places; the other
    // three are left empty.
    static const ResourceSet set{dialogs, menus, {}, strings, {}, {}};
    return set;
}

// Starts the platform and installs the test resources; message boxes are answered.
inline void StartTestPlatform() {
    // The platform is started before the resources are installed. Answering is then set and shown
    // messages cleared, so nothing carries over from an earlier test.
    handheld::testing::StartPlatformForTesting();
    AfxSetResources(&TestResources());
    handheld::testing::AnswerMessageBoxes({});
    handheld::testing::ClearShownMessages();
}

}  // namespace fwtest
