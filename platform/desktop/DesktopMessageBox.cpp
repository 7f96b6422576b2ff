#include "platform/desktop/DesktopMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace desktop {
namespace {

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The installer has no window of its own; the application object exists only for the boxes.
QApplication* Application() {
    if (QApplication::instance())
        return qobject_cast<QApplication*>(QApplication::instance());
    // A display that cannot be reached must not end the program: Qt falls back to the
    // offscreen platform, which the caller then treats as no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
    static int argc = 1;
    static char name[] = "VestaSetup";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app(new QApplication(argc, argv));
    return app.get();
}

}  // namespace

void MessageBox(std::string_view text, std::string_view caption, MessageIcon) {
    QApplication* app = HasDisplay() ? Application() : nullptr;
    if (!app || app->platformName() == QLatin1String("offscreen") || app->platformName() == QLatin1String("minimal")) {
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
        std::fflush(stderr);
        return;
    }
    // Texts are the desktop code page's single-byte text.
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(caption.data(), qsizetype(caption.size())),
                    QString::fromLatin1(text.data(), qsizetype(text.size())), QMessageBox::Ok);
    box.exec();
}

}  // namespace desktop
