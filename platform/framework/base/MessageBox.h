#pragma once
// The framework's message box, reachable from code that includes no user-interface header.
// The windowing part of the framework installs the real presenter at start-up; until then
// (and in tools) a message is written to stderr and answered with the default button.

#include <cstdint>
#include <functional>
#include <string>

namespace handheld {

// Style flags, as the platform spells them.
enum : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = MB_ICONSTOP,
    MB_ICONEXCLAMATION = 0x30,
    MB_DEFBUTTON2 = 0x100,
};
// Buttons a message box answers with.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxPresenter = std::function<int(const std::u16string& text, unsigned style)>;

// Installs a presenter and returns the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

int AfxMessageBox(const std::u16string& text, unsigned style = MB_OK);
// The text by its id in the string table (see SetStringTable).
int AfxMessageBox(unsigned stringId, unsigned style = MB_OK);

// The program's string table: id to text.
using StringLookup = std::function<std::u16string(unsigned id)>;
void SetStringTable(StringLookup lookup);
std::u16string LoadString(unsigned id);

}  // namespace handheld
