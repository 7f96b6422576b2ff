#pragma once
// The program's resources as plain data: dialog templates, menus, accelerators, the string
// table, and where the pictures and icons are found. The program hands its set to the
// framework once, before start-up (AfxSetResources); the framework looks everything up by id.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/framework/qt/Types.h"

namespace handheld {

// What a control of a dialog template is.
enum class ControlKind {
    Static,        // text static (SS_LEFT / SS_CENTER / SS_RIGHT) or icon static (SS_ICON)
    PushButton,    // push button, default push button (BS_DEFPUSHBUTTON)
    CheckBox,      // automatic check box
    Edit,          // single or multi-line edit (ES_MULTILINE)
    ComboBox,      // drop-down list (CBS_DROPDOWNLIST) or drop-down (CBS_DROPDOWN)
    ListBox,
    ListView,      // report list view
    DatePicker,    // short date, or time with DTS_TIMEFORMAT
};

struct ControlTemplate {
    UINT id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    DWORD style = 0;      // the kind's own style bits plus WS_* bits
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::u16string text;  // caption; for an icon static the icon id in decimal
    std::vector<std::u16string> initItems;  // combo boxes: the template's initialisation list
    // What assistive technology calls the control when neither a label beside or above it
    // nor its caption names it (the arrow buttons, a list without a label).
    std::u16string accessibleName;
};

struct DialogTemplate {
    UINT id = 0;
    std::u16string caption;
    DWORD style = 0;  // DS_CENTER centres the template on the client area
    int cx = 0, cy = 0;  // dialog units
    std::vector<ControlTemplate> controls;  // in template (z) order
};

struct MenuItemTemplate {
    std::u16string text;  // with '&' marks; empty for a separator
    UINT command = 0;
    bool IsSeparator() const { return text.empty() && command == 0; }
};

struct PopupMenuTemplate {
    std::u16string text;
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<PopupMenuTemplate> popups;
};

// An accelerator: a key with modifiers that sends a command.
struct AcceleratorTemplate {
    enum Modifier : unsigned { none = 0, control = 1, shift = 2, alt = 4 };
    char16_t key = 0;    // upper-case letter, or a virtual key code below 0x20 (0x08 back, 0x2D insert)
    unsigned modifiers = none;
    UINT command = 0;
};

struct AcceleratorTable {
    UINT id = 0;
    std::vector<AcceleratorTemplate> entries;
};

struct StringResource {
    UINT id = 0;
    std::u16string text;
};

// A picture or icon: a file name looked up in the program's image folders (see
// AfxAddImageFolder), in any format the platform reads (PNG, BMP, SVG).
struct ImageResource {
    UINT id = 0;
    std::string fileName;
};

struct ResourceSet {
    std::span<const DialogTemplate> dialogs;
    std::span<const MenuTemplate> menus;
    std::span<const AcceleratorTable> accelerators;
    std::span<const StringResource> strings;
    std::span<const ImageResource> bitmaps;
    std::span<const ImageResource> icons;
};

// Installs the program's resources (not copied: the set must outlive the program) and
// connects the string table to LoadString and AfxMessageBox.
void AfxSetResources(const ResourceSet* resources);
// A folder searched for the files of pictures and icons (the first match wins); a Qt resource
// path such as ":/images" works too.
void AfxAddImageFolder(const std::string& folder);

const DialogTemplate* FindDialogTemplate(UINT id);
const MenuTemplate* FindMenu(UINT id);
const AcceleratorTable* FindAccelerators(UINT id);
const ImageResource* FindBitmapResource(UINT id);
const ImageResource* FindIconResource(UINT id);
// The host path of an image file, or empty when it is not found.
std::string FindImageFile(const std::string& fileName);

// One dialog unit is 1.75 screen pixels across and down.
int DialogUnitsToPixels(int units);

}  // namespace handheld
