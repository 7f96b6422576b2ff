#pragma once
// Inside the framework: what assistive technology hears for the program and its drop-down
// lists. Qt names the application after its executable ("Vesta.exe") and, on Linux, names a
// combo box by its current value; here the application is named after the program's title
// and a combo box by its label (its accessible name), with the value told as its value.

namespace handheld {

// Installs the accessibility factory; once is enough, later calls do nothing.
void InstallAccessibleNames();

}  // namespace handheld
