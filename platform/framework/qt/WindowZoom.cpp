#include "platform/framework/qt/WindowZoom.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>

#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/ScreenScale.h"

namespace handheld {
namespace {

// A window frame's share of the desktop, in device pixels: borders and a title bar.
constexpr int kFrameWidth = 16, kFrameHeight = 40;

QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/heronway/window.conf");
}

const QString kScaleKey = QStringLiteral("screen/scale");

// QHighDpiScaling::setScreenFactor(QScreen*, qreal), exported by QtGui for its own tests.
using SetScreenFactor = void (*)(QScreen*, double);
SetScreenFactor ScreenFactorSetter() {
    static const auto setter =
        reinterpret_cast<SetScreenFactor>(::dlsym(RTLD_DEFAULT, "_ZN15QHighDpiScaling15setScreenFactorEP7QScreend"));
    return setter;
}

double StartScale() {
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && scale > 0 ? scale : 1;
}

// The largest scale up to `wanted` at which the window fits the free area of its screen.
// Only real desktops have a size to fit: off-screen and VNC screens take any scale.
double Fitted(double wanted, const QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    QScreen* screen = window->screen();
    if (!screen || (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))))
        return wanted;
    const QRect available = screen->availableGeometry();  // in device pixels divided by the ratio
    const double ratio = screen->devicePixelRatio();
    return FittingScale(wanted, int(available.width() * ratio), int(available.height() * ratio), kFrameWidth,
                        kFrameHeight);
}

}  // namespace

double RememberedScale() {
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    const QString text = settings.value(kScaleKey).toString().trimmed();
    const ScaleSetting setting = ReadScale(text.toUtf8().constData());
    return text.isEmpty() || !setting.complaint.empty() ? 0 : setting.scale;
}

void RememberScale(double scale) {
    QDir().mkpath(QFileInfo(SettingsPath()).path());
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(kScaleKey, QString::number(scale));
    settings.sync();
}

WindowZoom::WindowZoom(QWidget* window) : m_window(window), m_startScale(StartScale()), m_scale(m_startScale) {}

bool WindowZoom::ZoomsLive() { return ScreenFactorSetter() != nullptr; }

void WindowZoom::ZoomBy(int steps) {
    const double zoomed = ZoomedScale(m_scale, steps);
    // Growing stops where the window would leave the screen; shrinking always works.
    SetScale(steps > 0 ? std::max(m_scale, Fitted(zoomed, m_window)) : zoomed);
}

bool WindowZoom::TakeKey(int key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomBy(1); return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: ZoomBy(-1); return true;
    case Qt::Key_0: ZoomToDefault(); return true;
    default: return false;
    }
}

void WindowZoom::ZoomToDefault() {
    const ScaleSetting asked = ReadScale(qgetenv("HANDHELD_SCALE").constData());
    SetScale(Fitted(asked.scale, m_window));
}

void WindowZoom::Resized(const QSize& size) {
    if (m_adjusting || size == QSize(Screen::kWidth, Screen::kHeight) || size.isEmpty())
        return;
    const double ratio = m_window->devicePixelRatioF();
    const double width = size.width() * ratio, height = size.height() * ratio;  // device pixels
    if (std::abs(width - m_leftWidth) <= 1 && std::abs(height - m_leftHeight) <= 1) {
        // A new factor applied to the desktop window's old size, not the person's doing.
        Restore();
        return;
    }
    // The side that was pulled less decides, so the whole screen stays inside the window.
    const double scale = std::clamp(std::round(std::min(width / Screen::kWidth, height / Screen::kHeight) * 100) / 100,
                                    1.0, kLargestScale);
    // A window manager that holds the window at its own size (a tiling one) gets the same
    // answer each time: nothing to change, and no round of resizes without end.
    if (std::abs(scale - m_scale) < 0.005)
        return;
    SetScale(scale);
}

void WindowZoom::SetScale(double scale) {
    RememberScale(scale);
    m_scale = scale;
    const SetScreenFactor setter = ScreenFactorSetter();
    QWindow* handle = m_window->windowHandle();
    if (!setter || !handle || !handle->screen()) {
        Restore();
        return;
    }
    m_leftWidth = m_window->width() * m_window->devicePixelRatioF();
    m_leftHeight = m_window->height() * m_window->devicePixelRatioF();
    setter(handle->screen(), scale / m_startScale);
    Restore();
}

void WindowZoom::Restore() {
    // The logical size stays 240x320 whatever the scale; the desktop window follows it.
    m_adjusting = true;
    m_window->resize(Screen::kWidth, Screen::kHeight);
    if (QWindow* handle = m_window->windowHandle())
        handle->resize(Screen::kWidth, Screen::kHeight);
    m_adjusting = false;
}

}  // namespace handheld
