// Drawing through device contexts: fills, frames, 3-D edges, text, copies, icons, system
// colours, and owner-drawn buttons.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dc.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// Colours compared against GetPixel results in the tests below.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

// A memory context with its own bitmap, filled with one colour.
struct Canvas {
    // Declared before `dc`, so the context is destroyed first and the bitmap outlives its
    // selection.
    CBitmap bitmap;
    CDC dc;
    Canvas(int width, int height, COLORREF fill) {
        dc.CreateCompatibleDC(nullptr);
        // One plane at 8 bits per pixel; the context comes from CreateCompatibleDC(nullptr) and
        // gets the bitmap selected before the fill.
        bitmap.CreateBitmap(width, height, 1, 8, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
};

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }
};

TEST_F(DrawingTest, SystemColoursOfButtons) {
    // The button colours are fixed values, and the edge test below relies on them.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
}

TEST_F(DrawingTest, FillFrameAndThreeDimensionalEdges) {
    Canvas canvas(20, 10, GetSysColor(COLOR_BTNFACE));
    BITMAP info;
    canvas.bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmBitsPixel, 8);
    CRect all(0, 0, 20, 10);
    // Highlight goes on the top and left edges and shadow on the bottom and right: (19,0) is
    // shadow and (18,0) highlight, so the top-right corner belongs to the right edge and the
    // bottom-left corner (0,9) to the bottom edge.
    canvas.dc.Draw3dRect(&all, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    struct Pixel {
        int x, y;
        COLORREF expected;
    } raised[] = {{0, 0, RGB(255, 255, 255)}, {18, 0, RGB(255, 255, 255)}, {0, 8, RGB(255, 255, 255)},
                  {19, 0, RGB(128, 128, 128)}, {0, 9, RGB(128, 128, 128)}, {19, 9, RGB(128, 128, 128)},
                  {5, 5, RGB(192, 192, 192)}};
    for (const Pixel& p : raised)
        EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;

    CBrush black(kBlack);
    CRect inner(2, 2, 8, 8);
    // A one-pixel frame inside the right edge: for the rectangle from 2 to 8 the frame columns are
    // x = 2 and x = 7.
    canvas.dc.FrameRect(&inner, &black);
    EXPECT_EQ(canvas.dc.GetPixel(2, 5), kBlack);
    EXPECT_EQ(canvas.dc.GetPixel(7, 5), kBlack);
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), RGB(192, 192, 192)) << "a frame leaves the inside";
}

TEST_F(DrawingTest, StretchCopyScalesTheWholeSourceOntoTheTarget) {
    Canvas source(2, 1, kRed);
    source.dc.FillSolidRect(1, 0, 1, 1, kBlue);
    Canvas target(8, 4, kBlack);
    // A 2x1 source onto 8x4 makes each source pixel a 4x4 block: x from 0 to 3 is red and x from 4
    // to 7 is blue.
    ASSERT_TRUE(target.dc.StretchBlt(0, 0, 8, 4, &source.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(target.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(target.dc.GetPixel(3, 3), kRed);
    EXPECT_EQ(target.dc.GetPixel(4, 0), kBlue);
    EXPECT_EQ(target.dc.GetPixel(7, 3), kBlue);

    Canvas copy(3, 3, kBlack);
    // An unscaled copy of the two source pixels to (1,1) and (2,1), leaving the rest of the target
    // black.
    copy.dc.BitBlt(1, 1, 2, 1, &source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(copy.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(copy.dc.GetPixel(2, 1), kBlue);
    EXPECT_EQ(copy.dc.GetPixel(0, 0), kBlack);
}

TEST_F(DrawingTest, TextIsMeasuredWrappedAndDrawnTransparently) {
    Canvas canvas(120, 60, kRed);
    CSize extent = canvas.dc.GetTextExtent(u"New Appointment");
    CRect single(0, 0, 120, 60);
    // DT_CALCRECT measures without drawing: it returns the line height and sets the rectangle's
    // width to the text width.
    int lineHeight = canvas.dc.DrawText(u"New Appointment", &single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(single.Width(), extent.cx);
    // Half the text width plus 4 leaves too little room for "New Appointment" on one line, so word
    // breaking needs at least two lines.
    CRect wrapped(0, 0, extent.cx / 2 + 4, 60);
    int height = canvas.dc.DrawText(u"New Appointment", &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    EXPECT_GE(height, 2 * lineHeight) << "word wrap breaks into two lines";
    EXPECT_EQ(wrapped.Height(), height);

    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kBlue);
    CRect box(0, 0, 120, 60);
    canvas.dc.DrawText(u"WWWW", &box, DT_LEFT | DT_WORDBREAK);
    bool sawText = false;
    // Looks for any non-red pixel in the top-left 40x14 area, where the first glyphs are drawn.
    for (int x = 0; x < 40 && !sawText; ++x)
        for (int y = 0; y < 14 && !sawText; ++y)
            sawText = canvas.dc.GetPixel(x, y) != kRed;
    EXPECT_TRUE(sawText);
    EXPECT_EQ(canvas.dc.GetPixel(100, 50), kRed) << "transparent mode leaves the background";
}

TEST_F(DrawingTest, IconsLoadAtExactlyTheRequestedSize) {
    // The folder and the PNG in it are removed when `folder` goes out of scope.
    QTemporaryDir folder;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The file name without its extension is the name the resource table gives to id 140.
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("icon-140.png"))));
    static const std::vector<ImageResource> icons = {{140, "icon-140"}};
    // Static, so the set whose address goes to AfxSetResources stays alive after the test returns.
    static const ResourceSet withIcon{TestResources().dialogs, {}, {}, {}, {}, icons};
    AfxSetResources(&withIcon);
    AfxAddImageFolder(folder.path().toStdString());

    // The 32x32 picture is asked for at 48x48: drawn at (4,4) it covers 4 to 51, and (52,52) stays
    // black.
    HICON icon = LoadIconResource(140, 48, 48);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(60, 60, kBlack);
    EXPECT_TRUE(canvas.dc.DrawIcon(4, 4, icon, 48, 48));
    EXPECT_EQ(canvas.dc.GetPixel(4, 4), kBlue);
    EXPECT_EQ(canvas.dc.GetPixel(51, 51), kBlue);
    EXPECT_EQ(canvas.dc.GetPixel(52, 52), kBlack);
    DestroyIcon(icon);
    // 141 is not in the image table.
    EXPECT_EQ(LoadIconResource(141, 16, 16), nullptr) << "an unknown icon loads as nothing";

    // Folders built into the program are searched like host folders.
    AfxAddImageFolder(":/qt-project.org/styles/commonstyle/images");
    EXPECT_NE(FindImageFile("standardbutton-yes-32"), "");
    // Puts the shared resources back so later tests do not see the icon table.
    AfxSetResources(&TestResources());
}

// An owner-drawn push button, bound like the program's styled buttons.
class OwnerButton : public CButton {
public:
    // A copy of every DRAWITEMSTRUCT received, in order.
    std::vector<DRAWITEMSTRUCT> drawn;
    // Replaces only the button type bits with BS_OWNERDRAW and keeps the other style bits.
    void PreSubclassWindow() override { SetButtonStyle((GetButtonStyle() & ~BS_TYPEMASK) | BS_OWNERDRAW); }
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        drawn.push_back(*item);
        // Wraps the handle in the structure so the CDC drawing calls can be used.
        CDC* dc = CDC::FromHandle(item->hDC);
        dc->FillSolidRect(&item->rcItem, kRed);
    }
};

TEST_F(DrawingTest, OwnerDrawnButtonsDrawThemselvesWithTheirState) {
    OwnerButton button;
    std::vector<DRAWITEMSTRUCT> drawn;
    hht::RunNextModal([&](CDialog& dialog) {
        ui::Settle();
        ASSERT_TRUE(button.SubclassDlgItem(IDOK, &dialog));
        EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, BS_OWNERDRAW);
        button.UpdateWindow();
        // The button is drawn once enabled and once disabled, so the first record has no
        // ODS_DISABLED and the last one has it.
        button.EnableWindow(FALSE);
        button.UpdateWindow();
        drawn = button.drawn;
    });
    CDialog dialog(kPlainDialog);
    dialog.DoModal();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front().CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(drawn.front().CtlID, UINT(IDOK));
    // At 1.75 pixels per dialog unit, 35 units come to 61.25, which gives 61.
    EXPECT_EQ(drawn.front().rcItem.right, 61) << "35 dialog units";
    EXPECT_FALSE(drawn.front().itemState & ODS_DISABLED);
    EXPECT_TRUE(drawn.back().itemState & ODS_DISABLED);
    // The modal run has ended and its window is gone, so the subclassed wrapper no longer holds a
    // handle.
    EXPECT_EQ(button.m_hWnd, nullptr) << "the wrapper lets go when its window is destroyed";
}

}  // namespace
