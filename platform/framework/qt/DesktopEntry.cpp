/*
 * Passes the desktop entry name, given as UTF-8 text, to the running Qt GUI application.
 */
#include "platform/framework/qt/DesktopEntry.h"

#include <QGuiApplication>

namespace handheld {

void NameDesktopEntry(const char* desktopFileName) {
    QGuiApplication::setDesktopFileName(QString::fromUtf8(desktopFileName));
}

}  // namespace handheld
