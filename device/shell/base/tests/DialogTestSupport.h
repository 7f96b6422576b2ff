#pragma once
// What the dialog base's tests share: small templates, generated pictures and icons, and
// screenshots of the emulated screen as images.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Testing.h"

// Templates list only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace dlgtest {

using namespace handheld;

enum : UINT {
    kTextsDialog = 700, kButtonsDialog = 701, kCoverDialog = 702, kLoneButtonDialog = 703,
    kGradientPicture = 800, kMissingPicture = 801,
    kBlueIcon = 900, kRedIcon = 901, kGreenIcon = 902, kMissingIcon = 903,
    kLeftText = 1000, kCentredText = 1001, kRightText = 1002, kIconStatic = 1003,
    kBitmapStatic = 1004, kEmptyText = 1005,
    kFirstButton = 1010, kSecondButton = 1011, kThirdButton = 1012, kAppointmentButton = 1013,
    kIconOnlyButton = 1014,
};

inline constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kTabStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The gradient picture: half the size of a full-screen dialog (240x268), so that every pixel
// of the picture covers exactly 2x2 pixels of the dialog. Red follows x, green follows y.
inline constexpr int kPictureWidth = 120, kPictureHeight = 134;
inline QColor PictureColour(int x, int y) { return QColor(2 * x, (y * 255) / (kPictureHeight - 1), 200); }

inline const ResourceSet& TestResources() {
    static const std::vector<DialogTemplate> dialogs = {
        // 137x153 dialog units fill the 240x268 client area.
        {kTextsDialog, u"Texts", DS_MODALFRAME, 137, 153, {
            {kLeftText, ControlKind::Static, kShown | SS_LEFT, 5, 7, 60, 20, u"Systolic:"},
            {kCentredText, ControlKind::Static, kShown | SS_CENTER, 5, 31, 60, 20, u"Mid"},
            {kRightText, ControlKind::Static, kShown | SS_RIGHT, 5, 55, 60, 20, u"Pulse"},
            {kIconStatic, ControlKind::Static, kShown | SS_ICON, 80, 7, 20, 20, u"900"},
            {kBitmapStatic, ControlKind::Static, kShown | SS_BITMAP, 80, 31, 20, 20, u""},
            {kEmptyText, ControlKind::Static, kShown, 70, 80, 40, 23, u""},
            {IDOK, ControlKind::PushButton, kTabStop | BS_DEFPUSHBUTTON, 5, 135, 35, 12, u"Save"},
        }},
        {kButtonsDialog, u"Buttons", DS_MODALFRAME, 137, 153, {
            {kFirstButton, ControlKind::PushButton, kTabStop, 5, 5, 60, 16, u"Edit"},
            {kSecondButton, ControlKind::PushButton, kTabStop | BS_DEFPUSHBUTTON, 5, 25, 60, 16, u"Save"},
            {kLeftText, ControlKind::Static, kShown, 70, 5, 40, 10, u"Label"},
            {kThirdButton, ControlKind::PushButton, kTabStop, 5, 45, 60, 16, u"Delete"},
            // The home view's New Appointment button.
            {kAppointmentButton, ControlKind::PushButton, kTabStop | BS_MULTILINE, 64, 113, 73, 33,
             u"New\nAppointment"},
            {kIconOnlyButton, ControlKind::PushButton, kTabStop, 5, 70, 18, 14, u""},
        }},
        {kCoverDialog, u"Cover", DS_MODALFRAME, 137, 153, {
            {IDOK, ControlKind::PushButton, kTabStop, 5, 135, 35, 12, u"OK"},
        }},
        {kLoneButtonDialog, u"Lone", DS_MODALFRAME, 137, 153, {
            {kFirstButton, ControlKind::PushButton, kTabStop, 5, 5, 60, 16, u"Only"},
            {kLeftText, ControlKind::Static, kShown, 70, 5, 40, 10, u"Label"},
        }},
    };
    static const std::vector<ImageResource> bitmaps = {
        {kGradientPicture, "gradient.bmp"}, {kMissingPicture, "no-such-picture.bmp"},
    };
    static const std::vector<ImageResource> icons = {
        {kBlueIcon, "blue.png"}, {kRedIcon, "red.png"}, {kGreenIcon, "green.png"},
        {kMissingIcon, "no-such-icon.png"},
    };
    static const ResourceSet set{dialogs, {}, {}, {}, bitmaps, icons};
    return set;
}

// Writes the generated pictures and icons into a folder of their own, once per test program.
inline void WriteTestImages() {
    static QTemporaryDir folder;
    static bool written = false;
    if (written)
        return;
    written = true;
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture.setPixelColor(x, y, PictureColour(x, y));
    picture.save(folder.filePath(QStringLiteral("gradient.bmp")), "BMP");
    struct {
        const char* name;
        QColor colour;
    } icons[] = {{"blue.png", Qt::blue}, {"red.png", Qt::red}, {"green.png", Qt::green}};
    for (const auto& icon : icons) {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(icon.colour);
        image.save(folder.filePath(QString::fromLatin1(icon.name)), "PNG");
    }
    AfxAddImageFolder(folder.path().toStdString());
}

inline void StartTestPlatform() {
    handheld::testing::StartPlatformForTesting();
    AfxSetResources(&TestResources());
    WriteTestImages();
    handheld::testing::AnswerMessageBoxes({});
}

// The whole 240x320 screen as it would show now.
inline QImage Screenshot() {
    ui::Settle();
    static QTemporaryDir folder;
    std::string file = folder.filePath(QStringLiteral("shot.png")).toStdString();
    if (!ui::SaveScreenshot(file).empty())
        return {};
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The smallest rectangle holding every pixel of `area` that passes the test; null when none.
inline QRect BoundsOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace dlgtest
