#pragma once
// Ties the program's windows to its installed desktop entry (heronway.desktop), so that the
// desktop shows them under that entry's name and icon, also on Wayland, where windows are
// matched to entries by this name rather than by their X11 class.

namespace handheld {

// desktopFileName without ".desktop"; call once the application object exists.
void NameDesktopEntry(const char* desktopFileName);

}  // namespace handheld
