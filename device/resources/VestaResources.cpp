// The handheld program's menu, accelerators, string table, dialog templates, pictures and
// icons. Positions and sizes are dialog units.
#include "device/resources/VestaResources.h"

#include <initializer_list>
#include <vector>

#include "device/resources/ResourceIds.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

namespace {

// Every control starts from these two styles, so a template is shown as a child at creation unless
// Hidden clears WS_VISIBLE again.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHidden = WS_VISIBLE;  // removed from a control's style to hide it at start

// All the helpers below end here. The text and item list are moved into the template, and the
// accessible name starts empty; only Named sets it.
ControlTemplate Control(UINT id, ControlKind kind, DWORD style, int x, int y, int cx, int cy,
                        std::u16string text = {}, std::vector<std::u16string> items = {}) {
    return ControlTemplate{id, kind, style, x, y, cx, cy, std::move(text), std::move(items), {}};
}

// A control that neither a label nor a caption names, with the name assistive technology
// gives it.
ControlTemplate Named(ControlTemplate control, const char16_t* name) {
    // Takes and returns the template by value, so it can wrap any other helper, as in the home
    // view's Named(Hidden(Control(...)), u"Report"). The icon static and the caption-less arrow
    // buttons get their names this way.
    control.accessibleName = name;
    return control;
}

// Labels all carry IDC_STATIC. The default height of 8 is one text line, and align lets the About
// box center its lines.
ControlTemplate Label(const char16_t* text, int x, int y, int cx, int cy = 8, DWORD align = SS_LEFT) {
    return Control(IDC_STATIC, ControlKind::Static, kChild | align, x, y, cx, cy, text);
}

// Unlike Label it takes a real id, so the dialog can change the text later. The measure line
// starts as five spaces and the About note as empty.
ControlTemplate Static(UINT id, const char16_t* text, int x, int y, int cx, int cy) {
    return Control(id, ControlKind::Static, kChild | SS_LEFT, x, y, cx, cy, text);
}

// extra adds styles such as BS_MULTILINE, which lets the home view's large buttons break their
// captions at the \n.
ControlTemplate Button(UINT id, const char16_t* text, int x, int y, int cx, int cy, DWORD extra = 0) {
    return Control(id, ControlKind::PushButton, kChild | WS_TABSTOP | BS_PUSHBUTTON | extra, x, y, cx, cy, text);
}

// BS_DEFPUSHBUTTON in place of BS_PUSHBUTTON makes this the button that Enter presses. Every call
// here gives it IDOK.
ControlTemplate DefaultButton(UINT id, const char16_t* text, int x, int y, int cx, int cy) {
    return Control(id, ControlKind::PushButton, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, x, y, cx, cy, text);
}

// BS_AUTOCHECKBOX flips its own check on each tap. The dialogs use it for Remind me and Until.
ControlTemplate CheckBox(UINT id, const char16_t* text, int x, int y, int cx, int cy) {
    return Control(id, ControlKind::CheckBox, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, cx, cy, text);
}

// extra picks the kind of edit. Input fields use the two presets below, while the list dialogs'
// displays pass ES_READONLY without WS_BORDER.
ControlTemplate Edit(UINT id, int x, int y, int cx, int cy, DWORD extra) {
    return Control(id, ControlKind::Edit, kChild | WS_TABSTOP | extra, x, y, cx, cy);
}

// Single-line inputs are bordered and scroll sideways when the text is longer than the field.
constexpr DWORD kLineEdit = WS_BORDER | ES_AUTOHSCROLL;
// Notes edits take several lines and scroll vertically. ES_WANTRETURN makes Return insert a line
// break instead of pressing the default button.
constexpr DWORD kNotesEdit = WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;

// cy covers the dropped list as well as the closed box, hence heights of 57 to 71 units. items
// fill the list at creation, as the lead-time choices do; a combo given no items starts empty.
ControlTemplate Combo(UINT id, int x, int y, int cx, int cy, DWORD extra,
                      std::vector<std::u16string> items = {}) {
    return Control(id, ControlKind::ComboBox, kChild | WS_TABSTOP | WS_VSCROLL | extra, x, y, cx, cy, {},
                   std::move(items));
}

// Date and time pickers share one control kind and differ by style and by fixed id, so these
// helpers give a dialog one of each. The Plan dialog's second date is built directly with
// IDC_UNTILDATE.
ControlTemplate DatePicker(int x, int y, int cx, int cy) {
    return Control(IDC_DATE, ControlKind::DatePicker, kChild | WS_TABSTOP | DTS_SHORTDATEFORMAT, x, y, cx, cy);
}

ControlTemplate TimePicker(int x, int y, int cx, int cy) {
    return Control(IDC_TIME, ControlKind::DatePicker, kChild | WS_TABSTOP | DTS_TIMEFORMAT, x, y, cx, cy);
}

// Clearing WS_VISIBLE creates the control unseen. This applies to the About note, the home view's
// report list with its Edit, Delete and Close buttons, and the Measure List's prompt, entry field
// and Save.
ControlTemplate Hidden(ControlTemplate control) {
    control.style &= ~kHidden;
    return control;
}

// WS_DISABLED makes the control ignore input until it is enabled. On the home view it marks three
// of the four feature buttons, leaving New Appointment usable.
ControlTemplate Disabled(ControlTemplate control) {
    control.style |= WS_DISABLED;
    return control;
}

// This is the style of every popup dialog. The home form is instead a plain WS_CHILD page, without
// frame or caption.
constexpr DWORD kDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION;

// Built once, on the first call, as a function-local static, and returned by reference. Each entry
// gives id, caption, style, width, height and controls. Every id that ResourceIds.h defines twice,
// such as IDC_TYPE and IDC_QUANTITY at 1007, falls in different dialogs here. A lookup by id
// inside one dialog therefore finds one control.
const std::vector<DialogTemplate>& Dialogs() {
    // Take Medication and Plan Medication list the same three leads in the same order, so a chosen
    // index means the same lead in both. Visit Doctor offers eight choices, up to 2 days. The Plan
    // dialog reuses the intake dialog's medication, quantity, measure, date, remind and lead ids,
    // and adds Times, Days, Until and Withdraw.
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_ABOUTBOX, u"Heronway", kDialog, 137, 153, {
            Named(Control(IDC_STATIC, ControlKind::Static, kChild | SS_ICON, 8, 8, 21, 20, u"140"), u"Heronway"),
            Label(u"Heronway", 36, 10, 90, 8, SS_CENTER),
            Label(u"Version 1.0", 36, 22, 90, 8, SS_CENTER),
            // The edition's own line, filled in by the About box.
            Hidden(Static(IDC_ABOUTNOTE, u"", 8, 40, 121, 40)),
        }},
        {IDD_VESTA_FORM, u"", WS_CHILD, 137, 152, {
            Named(Hidden(Control(IDC_REPORTLIST, ControlKind::ListView,
                                 kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                 0, 128, 137, 11)),
                  u"Report"),
            Hidden(Button(IDC_EDIT, u"Edit", 1, 140, 34, 11)),
            Hidden(Button(IDC_DELETE, u"Delete", 37, 140, 34, 11)),
            Hidden(Button(IDC_CLOSE, u"Close", 101, 140, 34, 11)),
            Disabled(Button(IDC_CHECKBLOODPRESSURE, u"Check Blood Pressure", 0, 0, 73, 33, BS_MULTILINE)),
            Disabled(Button(IDC_CHECKTEMPERATURE, u"Check Temperature", 64, 38, 73, 33, BS_MULTILINE)),
            Disabled(Button(IDC_TAKEMEDICATION, u"Take\nMedication", 1, 76, 73, 33, BS_MULTILINE)),
            Button(IDC_NEWAPPOINTMENT, u"New\nAppointment", 64, 113, 73, 33, BS_MULTILINE),
        }},
        {IDD_BLOODPRESSURE, u"Check Blood Pressure", kDialog, 137, 153, {
            DatePicker(41, 6, 68, 13),
            TimePicker(41, 22, 68, 13),
            Edit(IDC_SYSTOLIC, 41, 38, 40, 12, kLineEdit),
            Edit(IDC_DIASTOLIC, 41, 53, 40, 12, kLineEdit),
            Edit(IDC_PULSE, 41, 66, 40, 12, kLineEdit),
            Edit(IDC_NOTES, 41, 80, 93, 54, kNotesEdit),
            Button(IDCANCEL, u"Cancel", 98, 137, 35, 12),
            Label(u"Date:", 4, 8, 36),
            Label(u"Time:", 4, 24, 36),
            Label(u"Systolic:", 4, 40, 36),
            Label(u"Diastolic:", 4, 55, 36),
            Label(u"Pulse:", 4, 68, 36),
            Label(u"Notes:", 4, 82, 36),
        }},
        {IDD_CHECKTEMPERATURE, u"Check Temperature", kDialog, 145, 150, {
            DatePicker(45, 7, 68, 13),
            TimePicker(45, 22, 68, 13),
            Edit(IDC_VALUE, 45, 38, 40, 12, kLineEdit),
            Combo(IDC_TYPE, 45, 54, 68, 66, CBS_DROPDOWNLIST | CBS_SORT),
            Edit(IDC_NOTES, 45, 70, 86, 64, kNotesEdit),
            Button(IDCANCEL, u"Cancel", 94, 136, 38, 11),
            Label(u"Date:", 7, 9, 36),
            Label(u"Time:", 7, 24, 36),
            Label(u"Value:", 7, 40, 36),
            Label(u"Type:", 7, 56, 36),
            Label(u"Notes:", 7, 72, 36),
        }},
        {IDD_VISITDOCTOR, u"Visit Doctor", kDialog | DS_CENTER, 129, 135, {
            DatePicker(45, 7, 68, 13),
            TimePicker(45, 21, 68, 13),
            Combo(IDC_DOCTOR, 45, 36, 68, 66, CBS_DROPDOWNLIST),
            CheckBox(IDC_REMIND, u"Remind me ", 1, 52, 49, 10),
            Named(Combo(IDC_BEFORE, 54, 51, 50, 57, CBS_DROPDOWNLIST,
                        {u"0 minutes", u"15 minutes", u"30 minutes", u"1 hour", u"2 hours", u"8 hours", u"1 day",
                         u"2 days"}),
                  u"Remind me before"),
            Edit(IDC_NOTES, 24, 66, 102, 52, kNotesEdit),
            DefaultButton(IDOK, u"Save", 1, 121, 37, 11),
            Button(IDCANCEL, u"Cancel", 90, 121, 37, 11),
            Label(u"Date:", 1, 8, 22),
            Label(u"Time:", 1, 22, 22),
            Label(u"Name:", 1, 36, 22),
            Label(u"Notes:", 1, 66, 22),
            Label(u"before", 105, 53, 24),
        }},
        {IDD_TAKEMEDICINE, u"Take Medication", kDialog | DS_CENTER, 120, 129, {
            DatePicker(45, 7, 68, 13),
            TimePicker(45, 22, 68, 13),
            Combo(IDC_MEDICATION, 45, 37, 68, 66, CBS_DROPDOWNLIST),
            Edit(IDC_QUANTITY, 45, 53, 68, 12, kLineEdit),
            Static(IDC_MEASURE, u"     ", 45, 69, 68, 8),
            CheckBox(IDC_REMIND, u"Remind me ", 7, 81, 51, 10),
            Named(Combo(IDC_BEFORE, 7, 92, 61, 57, CBS_DROPDOWNLIST, {u"0 (exact time)", u"15 minutes", u"30 minutes"}),
                  u"Remind me before"),
            DefaultButton(IDOK, u"Save", 7, 111, 37, 11),
            Button(IDCANCEL, u"Cancel", 76, 111, 37, 11),
            Label(u"Date:", 7, 8, 36),
            Label(u"Time:", 7, 23, 36),
            Label(u"Name:", 7, 40, 36),
            Label(u"Quantity:", 7, 55, 36),
            Label(u"Measure:", 7, 68, 36),
            Label(u"before", 71, 95, 28),
        }},
        // Full edition only: a medication planned once becomes its intakes.
        {IDD_PLANMEDICATION, u"Plan Medication", kDialog, 137, 153, {
            Combo(IDC_MEDICATION, 45, 5, 86, 66, CBS_DROPDOWNLIST),
            Edit(IDC_QUANTITY, 45, 20, 40, 12, kLineEdit),
            Static(IDC_MEASURE, u"     ", 89, 22, 44, 8),
            Edit(IDC_TIMES, 45, 35, 86, 12, kLineEdit),
            DatePicker(45, 50, 68, 13),
            Edit(IDC_DAYS, 45, 66, 30, 12, kLineEdit),
            CheckBox(IDC_UNTIL, u"Until", 4, 82, 38, 10),
            Named(Control(IDC_UNTILDATE, ControlKind::DatePicker, kChild | WS_TABSTOP | DTS_SHORTDATEFORMAT, 45, 81,
                          68, 13),
                  u"Until"),
            CheckBox(IDC_REMIND, u"Remind me ", 4, 99, 51, 10),
            Named(Combo(IDC_BEFORE, 52, 98, 56, 57, CBS_DROPDOWNLIST, {u"0 (exact time)", u"15 minutes", u"30 minutes"}),
                  u"Remind me before"),
            Label(u"before", 110, 100, 26),
            DefaultButton(IDOK, u"Plan", 4, 137, 37, 12),
            Button(IDC_WITHDRAW, u"Withdraw", 48, 137, 40, 12),
            Button(IDCANCEL, u"Cancel", 95, 137, 37, 12),
            Label(u"Name:", 4, 7, 38),
            Label(u"Quantity:", 4, 22, 38),
            Label(u"Times:", 4, 37, 38),
            Label(u"From:", 4, 52, 38),
            Label(u"Days:", 4, 68, 38),
        }},
        {IDD_DOCTORLIST, u"Doctor List", kDialog, 137, 151, {
            Edit(IDC_NAME, 33, 3, 97, 12, ES_AUTOHSCROLL | ES_READONLY),
            Edit(IDC_DOCTORTYPE, 33, 16, 97, 12, ES_READONLY),
            Edit(IDC_ADDRESS, 33, 32, 96, 25, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
            Edit(IDC_PHONE, 33, 61, 97, 12, ES_READONLY),
            Edit(IDC_CELLULAR, 33, 75, 97, 12, ES_READONLY),
            Edit(IDC_NOTES, 33, 88, 96, 33, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
            Button(IDC_NEW, u"New", 0, 131, 30, 14),
            Button(IDC_EDIT, u"Edit", 31, 131, 30, 14),
            Named(Button(IDC_FIRST, u"", 65, 131, 18, 14), u"First"),
            Named(Button(IDC_PREVIOUS, u"", 83, 131, 18, 14), u"Previous"),
            Named(Button(IDC_NEXT, u"", 101, 131, 18, 14), u"Next"),
            Named(Button(IDC_LAST, u"", 119, 131, 18, 14), u"Last"),
            Label(u"Name:", 3, 5, 30),
            Label(u"Type:", 3, 18, 30),
            Label(u"Address:", 3, 34, 30),
            Label(u"Phone:", 3, 63, 30),
            Label(u"Cellular:", 3, 77, 30),
            Label(u"Notes:", 3, 90, 30),
        }},
        {IDD_MODIFYDOCTOR, u"Modify Doctor", kDialog, 138, 150, {
            Edit(IDC_NAME, 34, 3, 99, 12, kLineEdit),
            Combo(IDC_TYPE, 34, 17, 99, 71, CBS_DROPDOWNLIST | CBS_SORT),
            Edit(IDC_ADDRESS, 34, 32, 99, 20, WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
            Edit(IDC_PHONE, 34, 54, 99, 12, WS_BORDER),
            Edit(IDC_CELLULAR, 34, 68, 99, 12, WS_BORDER),
            Edit(IDC_NOTES, 34, 82, 99, 33, kNotesEdit),
            Button(IDCANCEL, u"Cancel", 102, 118, 32, 11),
            Label(u"Name:", 3, 5, 30),
            Label(u"Type:", 3, 19, 30),
            Label(u"Address:", 3, 34, 30),
            Label(u"Phone:", 3, 56, 30),
            Label(u"Cellular:", 3, 70, 30),
            Label(u"Notes:", 3, 84, 30),
        }},
        {IDD_MEDICATIONLIST, u"Medication List", kDialog, 137, 121, {
            Edit(IDC_NAME, 35, 3, 92, 12, ES_READONLY | ES_AUTOHSCROLL),
            Disabled(Combo(IDC_MEASURECOMBO, 35, 17, 92, 57, CBS_DROPDOWN)),
            Edit(IDC_NOTES, 3, 43, 128, 33, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
            Button(IDC_NEW, u"&New", 3, 86, 35, 14),
            Button(IDC_EDIT, u"Edit", 44, 86, 35, 14),
            Named(Button(IDC_FIRST, u"", 3, 104, 24, 14), u"First"),
            Named(Button(IDC_PREVIOUS, u"", 29, 104, 24, 14), u"Previous"),
            Named(Button(IDC_NEXT, u"", 56, 104, 24, 14), u"Next"),
            Named(Button(IDC_LAST, u"", 82, 104, 24, 14), u"Last"),
            Label(u"Name:", 3, 4, 31),
            Label(u"Measure:", 3, 20, 31),
            Label(u"Notes:", 3, 34, 31),
        }},
        {IDD_MEASURELIST, u"Measure List", kDialog, 116, 135, {
            Button(IDC_ADD, u"Add", 4, 4, 32, 14),
            Button(IDC_DELETE, u"&Delete", 38, 4, 29, 14),
            Hidden(Static(IDC_ENTERMEASURE, u"Enter measure here:", 4, 20, 67, 8)),
            Hidden(Edit(IDC_NAME, 4, 29, 71, 12, kLineEdit)),
            Hidden(Button(IDC_SAVEMEASURE, u"Save", 77, 28, 32, 14)),
            Named(Control(IDC_MEASURES, ControlKind::ListBox,
                          kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          4, 44, 109, 88),
                  u"Measures"),
        }},
        {IDD_MODIFYMEDICATION, u"Modify Medication", kDialog, 137, 92, {
            Edit(IDC_NAME, 35, 3, 92, 12, kLineEdit),
            Combo(IDC_MEASURECOMBO, 35, 17, 92, 57, CBS_DROPDOWNLIST | CBS_SORT),
            Edit(IDC_NOTES, 3, 43, 128, 33, kNotesEdit),
            DefaultButton(IDOK, u"Save", 3, 78, 39, 11),
            Button(IDCANCEL, u"Cancel", 92, 78, 39, 11),
            Label(u"Name:", 3, 4, 31),
            Label(u"Measure:", 3, 20, 31),
            Label(u"Notes:", 3, 34, 31),
        }},
    };
    return dialogs;
}

// Menu 128, and for the full edition the same with its own commands added to Features.
MenuTemplate MainMenu(UINT id, std::vector<MenuItemTemplate> moreFeatures) {
    // Both menus come from here, so they differ only in moreFeatures, which is appended after the
    // four shared Features items. File, Reports and Database are the same in both.
    std::vector<MenuItemTemplate> features = {{u"Check Blood Pressure ...", ID_FEATURES_CHECKBLOODPRESSURE},
                                              {u"Check Temperature ...", ID_FEATURES_CHECKTEMPERATURE},
                                              {u"Visit Doctor ...", ID_FEATURES_VISITDOCTOR},
                                              {u"Take Medication ...", ID_FEATURES_TAKEMEDICATION}};
    features.insert(features.end(), moreFeatures.begin(), moreFeatures.end());
    return {id, {
            {u"&File", {{u"&About ...", ID_APP_ABOUT}, {u"", 0}, {u"E&xit", ID_APP_EXIT}}},
            {u"Features", std::move(features)},
            {u"Reports", {{u"View Blood Pressure", ID_REPORTS_VIEWBLOODPRESSURE},
                          {u"View Temperature", ID_REPORTS_VIEWTEMPERATURE},
                          {u"View Appointments", ID_REPORTS_VIEWAPPOINTMENTS},
                          {u"Medication Schedule", ID_REPORTS_MEDICATIONSCHEDULE}}},
            {u"Database", {{u"Doctors ...", ID_DATABASE_DOCTORS},
                           {u"Medications ...", ID_DATABASE_MEDICATIONS},
                           {u"Measures ...", ID_DATABASE_MEASURES}}},
        }};
}

// The basic menu sits under IDR_MAINFRAME and the full edition's under IDR_MAINFRAME_FULL, which
// adds only Plan Medication. Both are built once.
const std::vector<MenuTemplate>& Menus() {
    static const std::vector<MenuTemplate> menus = {
        MainMenu(IDR_MAINFRAME, {}),
        MainMenu(IDR_MAINFRAME_FULL, {{u"Plan Medication ...", ID_FEATURES_PLANMEDICATION}}),
    };
    return menus;
}

// Only the framework's editing keys; the program defines no shortcut of its own.
const std::vector<AcceleratorTable>& Accelerators() {
    using A = AcceleratorTemplate;
    // The only table is keyed by IDR_MAINFRAME; no table here carries the full menu's id 129. Each
    // entry is a Control-key chord for copy, paste, cut or undo.
    static const std::vector<AcceleratorTable> tables = {
        {IDR_MAINFRAME, {{u'C', A::control, ID_EDIT_COPY}, {u'V', A::control, ID_EDIT_PASTE},
                         {u'X', A::control, ID_EDIT_CUT}, {u'Z', A::control, ID_EDIT_UNDO}}},
    };
    return tables;
}

const std::vector<StringResource>& Strings() {
    // IDR_MAINFRAME's entry is seven fields split by \n, some of them empty, naming the program
    // and its document type. The other entries are one message each, keyed by their IDS_ ids.
    static const std::vector<StringResource> strings = {
        {IDR_MAINFRAME, u"Heronway\n\nHeronway\n\n\nVesta.Document\nVesta Document"},
        {IDS_ARE_YOU_SURE, u"Are you sure?"},
        {IDS_INVALID_TEMPERATURE, u"Invalid temperature"},
        {IDS_DEFINE_DOCTORS_FIRST, u"Please define doctors first."},
        {IDS_DEFINE_MEDICATIONS_FIRST, u"Please define medications first."},
        {IDS_NO_APPOINTMENTS, u"There are no appointnments defined."},
        {IDS_NO_BLOOD_PRESSURE, u"There are no blood pressure entered."},
        {IDS_NO_MEDICATIONS_TO_TAKE, u"There are no medications to take. Please define first."},
        {IDS_NO_TEMPERATURE, u"There are no temperature measure entered."},
        {IDS_TAP_NEW_DOCTOR, u"Please tap New to input a doctor."},
        {IDS_ENTER_DOCTOR_NAME, u"Please enter doctor's name"},
        {IDS_SPECIFY_MEDICATION_NAME, u"Please specify medication name."},
    };
    return strings;
}

// The pictures and icons, built into the program (see CMakeLists.txt) under VestaImageFolder.
const std::vector<ImageResource>& Bitmaps() {
    // Paths are relative to VestaImageFolder, and each file is named by its resource number, so
    // IDB_TAKEMEDICINE, 141, reads bitmaps/141.bmp.
    static const std::vector<ImageResource> bitmaps = {
        {IDB_TAKEMEDICINE, "bitmaps/141.bmp"},  {IDB_VISITDOCTOR, "bitmaps/150.bmp"},
        {IDB_MEASURELIST, "bitmaps/152.bmp"},   {IDB_MEDICATIONLIST, "bitmaps/153.bmp"},
        {IDB_BLOODPRESSURE, "bitmaps/154.bmp"}, {IDB_CHECKTEMPERATURE, "bitmaps/155.bmp"},
    };
    return bitmaps;
}

const std::vector<ImageResource>& Icons() {
    // IDR_MAINFRAME's icon shares number 128 with the menu. The About box's icon static names
    // IDI_HERONWAY by its number, as the text "140".
    static const std::vector<ImageResource> icons = {
        {IDR_MAINFRAME, "icons/128.ico"}, {IDI_HERONWAY, "icons/140.ico"}, {IDI_PREVIOUS, "icons/144.ico"},
        {IDI_FIRST, "icons/145.ico"},     {IDI_LAST, "icons/146.ico"},     {IDI_NEXT, "icons/147.ico"},
        {IDI_EDIT, "icons/148.ico"},      {IDI_NEW, "icons/149.ico"},
    };
    return icons;
}

}  // namespace

// Gathers the six tables, in a fixed order, into one set built on the first call. Later calls
// return that same set.
const ResourceSet& VestaResources() {
    static const ResourceSet set{Dialogs(), Menus(), Accelerators(), Strings(), Bitmaps(), Icons()};
    return set;
}

// Returns a string literal, valid for the program's whole life. The image paths above are relative
// to it.
const char* VestaImageFolder() { return ":/vesta"; }
