// The dialog base on the offscreen screen: the picture behind the controls, static texts that
// show exactly what lies beneath them, icon and bitmap statics left alone, and the static-text
// procedure's life.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "device/shell/base/BackgroundDlg.h"
#include "platform/framework/qt/Controls.h"

using namespace handheld;
using namespace dlgtest;
namespace hht = handheld::testing;

namespace {

// The button-face colour the tests expect wherever a dialog has no picture, and on the surface of
// the cover dialog.
const QColor kFace(192, 192, 192);

// A dialog base whose picture id each test chooses: 0 for none, kMissingPicture for one that
// cannot be loaded, kGradientPicture for the gradient.
class PictureDlg : public CBackgroundDlg {
public:
    explicit PictureDlg(UINT bitmapId, UINT templateId = kTextsDialog)
        : CBackgroundDlg(templateId), bitmapId_(bitmapId) {}
    UINT GetBackgroundBitmapId() override { return bitmapId_; }

private:
    UINT bitmapId_;
};

class BackgroundDlgTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }

    // Runs the dialog with the script and checks that the script really ran.
    static void Run(CDialog& dialog, hht::ModalScript script) {
        // DoModal does not return until the dialog ends, so the script is queued before it; `ran`
        // stays false when the dialog closes without the script having run.
        bool ran = false;
        hht::RunNextModal([&](CDialog& d) {
            script(d);
            ran = true;
        });
        dialog.DoModal();
        EXPECT_TRUE(ran) << "the dialog opened";
    }

    // In screen coordinates, which match the screenshot's pixels because the shot covers the whole
    // screen.
    static QRect WindowRect(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return ToQRect(r);
    }

    static QRect ControlRect(CWnd& dialog, UINT id) { return WindowRect(GetDlgItem(dialog.m_hWnd, int(id))); }
};

// The empty static is included: it is subclassed like the others and must show only background.
constexpr UINT kTextStatics[] = {kLeftText, kCentredText, kRightText, kEmptyText};

// What the screen should show behind the controls of a dialog with the gradient picture.
QColor PictureAt(const QRect& dialog, int x, int y) {
    // Each picture pixel covers 2x2 screen pixels; for example, (left+5, top+9) reads picture
    // pixel (2,4), which gives red 4, green 4*255/133 = 7 and blue 200.
    return PictureColour((x - dialog.left()) / 2, (y - dialog.top()) / 2);
}

// The pixels of `area` that differ from the expected background: the ink of the text.
QRect InkOf(const QImage& shot, const QRect& area, const std::function<QColor(int, int)>& background) {
    // A null rectangle united with each single differing pixel grows into their bounding box, and
    // stays null when the whole area matches the background.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y) != background(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(BackgroundDlgTest, PictureIsStretchedOnceOverTheWholeClientArea) {
    PictureDlg dialog(kGradientPicture);
    Run(dialog, [&](CDialog&) {
        CDC* picture = dialog.BackgroundDC();
        ASSERT_NE(picture, nullptr);
        CRect client;
        dialog.GetClientRect(&client);
        // The client area must be exactly twice the picture, 240x268, for the expected colours
        // below to hold.
        ASSERT_EQ(client.Width(), 2 * kPictureWidth);
        ASSERT_EQ(client.Height(), 2 * kPictureHeight);
        // (1,1) must still show picture pixel (0,0) while (2,0) already shows (1,0), which pins
        // the exact doubling; (239,267) is the last client pixel.
        struct {
            int x, y;
        } points[] = {{0, 0}, {1, 1}, {2, 0}, {239, 0}, {0, 267}, {239, 267}, {120, 134}, {77, 201}};
        for (auto p : points) {
            QColor expected = PictureColour(p.x / 2, p.y / 2);
            EXPECT_EQ(picture->GetPixel(p.x, p.y), RGB(expected.red(), expected.green(), expected.blue()))
                << p.x << "," << p.y;
        }
    });
    // DoModal has returned, so the window is gone and the stretched picture must have been
    // released with it.
    EXPECT_EQ(dialog.BackgroundDC(), nullptr) << "the picture goes with the window";
}

TEST_F(BackgroundDlgTest, StaticTextsShowExactlyThePictureBeneathThem) {
    PictureDlg dialog(kGradientPicture);
    Run(dialog, [&](CDialog&) {
        QImage shot = Screenshot();
        ASSERT_FALSE(shot.isNull());
        // The picture is anchored at the window's top-left, so the window rectangle serves as the
        // picture's area.
        QRect area = WindowRect(dialog.m_hWnd);
        auto background = [&](int x, int y) { return PictureAt(area, x, y); };

        // Everywhere outside the controls the dialog shows its picture.
        std::vector<QRect> controls;
        // Every child's rectangle is left out here; the statics are checked one by one further
        // down.
        for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            controls.push_back(WindowRect(child));
        int wrong = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                bool underControl = std::any_of(controls.begin(), controls.end(),
                                                [&](const QRect& r) { return r.contains(x, y); });
                if (!underControl && shot.pixelColor(x, y) != background(x, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the dialog that are not its picture";

        // A static without text may not draw anything of its own over the picture.
        QRect empty = ControlRect(dialog, kEmptyText);
        EXPECT_TRUE(InkOf(shot, empty, background).isNull()) << "a static without text is all picture";

        // Text statics: the picture with the text on it, in one line at the top, aligned as
        // their style says.
        for (UINT id : {kLeftText, kCentredText, kRightText}) {
            QRect r = ControlRect(dialog, id);
            QRect ink = InkOf(shot, r, background);
            ASSERT_FALSE(ink.isNull()) << id << " shows its text";
            // Ink must end within the first 16 pixels of the static: one line of text, with the
            // picture below it.
            EXPECT_LT(ink.bottom(), r.top() + 16) << id << ": one line at the top, the rest is picture";
            // A tolerance of 2 pixels allows for the side bearing of the glyphs.
            int leftGap = ink.left() - r.left(), rightGap = r.right() - ink.right();
            if (id == kLeftText) {
                EXPECT_LE(leftGap, 2);
            }
            if (id == kRightText) {
                EXPECT_LE(rightGap, 2);
            }
            if (id == kCentredText) {
                EXPECT_LE(std::abs(leftGap - rightGap), 2);
            }
        }

        // Covered by another dialog, then uncovered: the same picture, the same texts.
        QImage covered;
        // The screenshot is taken while the cover dialog is open over this one.
        hht::RunNextModal([&](CDialog&) { covered = Screenshot(); });
        CDialog cover(kCoverDialog);
        cover.DoModal();
        QRect left = ControlRect(dialog, kLeftText);
        // The left text's bottom-right corner shows the button face, proving that the cover really
        // hid the texts.
        EXPECT_EQ(covered.pixelColor(left.bottomRight()), kFace) << "the cover hid the dialog";
        QImage uncovered = Screenshot();
        // After the cover closes, the repainted area must match the first shot pixel for pixel.
        EXPECT_EQ(uncovered.copy(area), shot.copy(area));
    });
}

TEST_F(BackgroundDlgTest, WithoutAPictureDialogAndTextsShowTheButtonFace) {
    struct Case {
        const char* name;
        UINT bitmapId;
    } cases[] = {{"no picture", 0}, {"a picture that cannot be loaded", kMissingPicture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDlg dialog(c.bitmapId);
        Run(dialog, [&](CDialog&) {
            QImage shot = Screenshot();
            QRect area = WindowRect(dialog.m_hWnd);
            QRect button = ControlRect(dialog, IDOK);
            QRect icon = ControlRect(dialog, kIconStatic);
            int wrong = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (!button.contains(x, y) && !icon.contains(x, y) && shot.pixelColor(x, y) != kFace) {
                        bool text = false;
                        for (UINT id : kTextStatics)
                            text = text || ControlRect(dialog, id).adjusted(0, 0, 0, -8).contains(x, y);
                        wrong += text ? 0 : 1;
                    }
            EXPECT_EQ(wrong, 0) << "pixels that are neither button face nor text";
            QRect left = ControlRect(dialog, kLeftText);
            EXPECT_FALSE(InkOf(shot, left, [](int, int) { return kFace; }).isNull()) << "the text shows";
        });
    }
}

TEST_F(BackgroundDlgTest, OnlyTextStaticsAreSubclassedAndIconsDrawAsThePlatformDraws) {
    PictureDlg dialog(kGradientPicture);
    std::vector<LPARAM> proceduresBefore;
    Run(dialog, [&](CDialog&) {
        // The dialog carries the marker by which the static-text procedure finds its parent.
        EXPECT_EQ(GetWindowLong(dialog.m_hWnd, GWL_USERDATA), CBackgroundDlg::kMarker);
        HWND button = GetDlgItem(dialog.m_hWnd, IDOK);
        HWND icon = GetDlgItem(dialog.m_hWnd, kIconStatic);
        HWND bitmap = GetDlgItem(dialog.m_hWnd, kBitmapStatic);
        // The button is never subclassed, so its procedure serves as the reference for a procedure
        // the framework alone installed.
        LPARAM frameworkProcedure = GetWindowLong(button, GWL_WNDPROC);
        for (UINT id : kTextStatics) {
            HWND text = GetDlgItem(dialog.m_hWnd, int(id));
            // A nonzero user-data value is the record the static-text procedure keeps for that
            // static.
            EXPECT_NE(GetWindowLong(text, GWL_USERDATA), 0) << id;
            EXPECT_NE(GetWindowLong(text, GWL_WNDPROC), frameworkProcedure) << id;
        }
        for (HWND untouched : {icon, bitmap, button}) {
            EXPECT_EQ(GetWindowLong(untouched, GWL_USERDATA), 0);
            EXPECT_EQ(GetWindowLong(untouched, GWL_WNDPROC), frameworkProcedure);
        }
        QImage shot = Screenshot();
        QRect iconArea = WindowRect(icon);
        // The icon static's text "900" names the blue 32x32 icon, which must appear whole and
        // unscaled.
        QRect blue = BoundsOf(shot, iconArea, [](QColor c) { return c == QColor(Qt::blue); });
        EXPECT_EQ(blue.size(), QSize(32, 32)) << "the icon static shows its icon";
    });
}

// A procedure put on a static before the dialog base subclasses it: it sees what the
// static-text procedure hands on.
std::vector<UINT> g_seen;
// The procedure that WatchingProc forwards to; it is taken from the static before WatchingProc
// replaces it.
WNDPROC g_frameworkProcedure = nullptr;
bool g_restoredBeforeDestruction = false;

// Records every message that reaches it. On WM_DESTROY it checks that the static-text procedure
// has already removed itself and cleared the user data.
LRESULT WatchingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_DESTROY)
        g_restoredBeforeDestruction = GetWindowLong(hwnd, GWL_WNDPROC) == reinterpret_cast<LPARAM>(&WatchingProc)
                                      && GetWindowLong(hwnd, GWL_USERDATA) == 0;
    return CallWindowProc(g_frameworkProcedure, hwnd, message, wParam, lParam);
}

// WatchingProc is installed before the base's OnInitDialog runs, so the base subclasses on top of
// it and WatchingProc becomes the previous procedure.
class WatchedDlg : public CBackgroundDlg {
public:
    WatchedDlg() : CBackgroundDlg(kTextsDialog) {}
    BOOL OnInitDialog() override {
        HWND text = handheld::GetDlgItem(m_hWnd, kLeftText);
        g_frameworkProcedure = reinterpret_cast<WNDPROC>(GetWindowLong(text, GWL_WNDPROC));
        SetWindowLong(text, GWL_WNDPROC, reinterpret_cast<LPARAM>(&WatchingProc));
        return CBackgroundDlg::OnInitDialog();
    }
};

TEST_F(BackgroundDlgTest, StaticTextProcedureHandsOnWhatItDoesNotHandleAndLeavesOnDestruction) {
    g_seen.clear();
    g_restoredBeforeDestruction = false;
    WatchedDlg dialog;
    Run(dialog, [&](CDialog&) {
        // The screenshot lets the screen settle first, so painting has happened before the counts
        // are taken.
        Screenshot();
        // No WM_PAINT or WM_ERASEBKGND reached the watcher, so the static-text procedure handles
        // both itself.
        EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), UINT(WM_PAINT)), 0) << "painting is the base's";
        EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), UINT(WM_ERASEBKGND)), 0);

        HWND text = GetDlgItem(dialog.m_hWnd, kLeftText);
        // WM_SETTEXT is handed on, and the text really changes.
        SendMessage(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Diastolic:"));
        EXPECT_EQ(g_seen.back(), UINT(WM_SETTEXT));
        EXPECT_EQ(dialog.GetDlgItemText(kLeftText), u"Diastolic:");

        // Without its record the procedure answers 0 and hands nothing on.
        LPARAM record = SetWindowLong(text, GWL_USERDATA, 0);
        // With the record cleared, the static-text procedure neither answers nonzero nor passes
        // anything on.
        std::size_t seen = g_seen.size();
        EXPECT_EQ(SendMessage(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Pulse:")), 0);
        EXPECT_EQ(g_seen.size(), seen);
        // The record is put back so that the procedure still works for the rest of the dialog's
        // life, including its destruction.
        SetWindowLong(text, GWL_USERDATA, record);
    });
    ASSERT_FALSE(g_seen.empty());
    // The last message to reach the watcher is WM_DESTROY, and by then the earlier procedure had
    // been put back.
    EXPECT_EQ(g_seen.back(), UINT(WM_DESTROY));
    EXPECT_TRUE(g_restoredBeforeDestruction) << "the previous procedure is back and the record gone";
}

}  // namespace
