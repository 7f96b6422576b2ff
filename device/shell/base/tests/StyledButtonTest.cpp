// The styled button: binding and the default highlight, the drawing geometry of each state,
// icons at their asked size, taps, and where the focus goes when the button is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "DialogTestSupport.h"
#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"

using namespace handheld;
using namespace dlgtest;
namespace hht = handheld::testing;

namespace {

// The expected 3-D palette as RGB: the face grey 192, the shadow grey 128, the white highlight and
// the black frame and text. Pixels read back from drawings are compared with these exactly.
const QColor kFace(192, 192, 192), kShadow(128, 128, 128), kHighlight(255, 255, 255), kBlack(0, 0, 0);
const QColor kBlue(Qt::blue), kRed(Qt::red), kGreen(Qt::green);

// The fixture dialog binds the five styled buttons of the buttons template. Binding makes them
// owner-drawn, as the first test checks. Clicks of the first button are counted in firstClicks,
// which the tap test reads.
class ButtonsDlg : public CBackgroundDlg {
public:
    explicit ButtonsDlg(UINT templateId = kButtonsDialog) : CBackgroundDlg(templateId) {
        MapControl(BN_CLICKED, kFirstButton, &ButtonsDlg::OnFirst);
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kFirstButton, first);
        // Any other template, such as the lone-button one used in the focus test, binds only the
        // first button.
        if (GetTemplateId() != kButtonsDialog)
            return;
        DDX_Control(dx, kSecondButton, second);
        DDX_Control(dx, kThirdButton, third);
        DDX_Control(dx, kAppointmentButton, appointment);
        DDX_Control(dx, kIconOnlyButton, iconOnly);
    }
    CStyledButton first, second, third, appointment, iconOnly;
    int firstClicks = 0;

private:
    void OnFirst() { ++firstClicks; }
};

class StyledButtonTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }

    // Queues the script for the next modal dialog, then opens the dialog. The script runs inside
    // the modal loop after ui::Settle, so the controls exist and are laid out. If no modal dialog
    // ever came up, the script never ran, and the flag turns that into a failure rather than a
    // silent pass.
    static void Run(CDialog& dialog, hht::ModalScript script) {
        bool ran = false;
        hht::RunNextModal([&](CDialog& d) {
            ui::Settle();
            script(d);
            ran = true;
        });
        dialog.DoModal();
        EXPECT_TRUE(ran) << "the dialog opened";
    }
};

// Draws the button as the platform would in the given item state, into an image of its size.
QImage Draw(CStyledButton& button, UINT state) {
    // Builds a 32-bit bitmap the size of the client area. It then hands DrawItem a DRAWITEMSTRUCT
    // that targets that bitmap's DC with the given state, as the dialog manager would. Finally it
    // copies the result pixel by pixel into a QImage.
    CRect client;
    button.GetClientRect(&client);
    CBitmap bitmap;
    bitmap.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // Magenta matches none of the palette greys. A pixel the button leaves unpainted therefore
    // fails any colour check instead of passing by chance.
    dc.FillSolidRect(&client, RGB(255, 0, 255));
    DRAWITEMSTRUCT item;
    item.CtlID = UINT(button.GetDlgCtrlID());
    item.hwndItem = button.m_hWnd;
    item.hDC = dc.m_hDC;
    item.itemState = state;
    item.rcItem = client;
    button.DrawItem(&item);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            COLORREF c = dc.GetPixel(x, y);
            image.setPixelColor(x, y, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// Inside the frame and the 3-D border.
QRect Inside(const QImage& image) { return image.rect().adjusted(2, 2, -2, -2); }
// Darker takes neutral greys below 150: the shadow (128) and black, but not the face (192).
// Lighter takes only greys above 210, in effect the white highlight. Inked takes anything with red
// and green below 170: black, the shadow and blue.
bool Darker(QColor c) { return c.red() < 150 && c.red() == c.green() && c.green() == c.blue(); }
bool Lighter(QColor c) { return c.red() > 210 && c.red() == c.green() && c.green() == c.blue(); }
bool Inked(QColor c) { return c.red() < 170 && c.green() < 170; }

TEST_F(StyledButtonTest, BindingMakesButtonsOwnerDrawnAndKeepsTheDefaultHighlight) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        for (CStyledButton* b : {&dialog.first, &dialog.second, &dialog.appointment})
            EXPECT_EQ(b->GetButtonStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW)) << b->GetDlgCtrlID();
        EXPECT_TRUE(dialog.appointment.GetButtonStyle() & BS_MULTILINE) << "other style bits stay";
        EXPECT_TRUE(dialog.second.IsDefault());
        EXPECT_FALSE(dialog.first.IsDefault());
        // WM_GETDLGCODE is how the dialog manager tells the default push button from the others.
        // The answer must follow IsDefault, even though the type bits say owner-drawn.
        EXPECT_EQ(dialog.second.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
        EXPECT_EQ(dialog.first.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));

        // The dialog manager moves the highlight with the button-style message.
        dialog.second.SetButtonStyle(BS_PUSHBUTTON);
        // Setting BS_DEFPUSHBUTTON on an owner-drawn button must move only the default flag. The
        // type bits must stay BS_OWNERDRAW, as the checks that follow confirm.
        dialog.first.SetButtonStyle(BS_DEFPUSHBUTTON);
        EXPECT_FALSE(dialog.second.IsDefault());
        EXPECT_TRUE(dialog.first.IsDefault());
        EXPECT_EQ(dialog.second.GetButtonStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));
        EXPECT_EQ(dialog.first.GetButtonStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));
        EXPECT_EQ(dialog.second.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));
        EXPECT_EQ(dialog.first.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
        // Only a default (or focused) button gets the one-pixel black frame at 0,0. Without it,
        // 0,0 is the raised border's white top-left.
        EXPECT_EQ(Draw(dialog.first, 0).pixelColor(0, 0), kBlack) << "the new default has the frame";
        EXPECT_EQ(Draw(dialog.second, 0).pixelColor(0, 0), kHighlight);
    });
}

TEST_F(StyledButtonTest, FrameBorderAndFocusRectangleOfEachState) {
    // Each case names a state and the colours expected at three probe points. The last field says
    // whether a dotted focus rectangle must appear.
    struct Case {
        const char* name;
        UINT state;
        bool isDefault;
        QColor outer, inner, innerBottomRight;  // at 0,0; at 1,1; at width-2,height-2
        bool focusRectangle;
    } cases[] = {
        {"up", 0, false, kHighlight, kFace, kFace, false},
        {"default", 0, true, kBlack, kHighlight, kShadow, false},
        {"focused", ODS_FOCUS, false, kBlack, kHighlight, kShadow, true},
        {"pressed", ODS_SELECTED, false, kShadow, kFace, kFace, false},
        {"pressed and focused", ODS_SELECTED | ODS_FOCUS, false, kBlack, kShadow, kHighlight, true},
        {"disabled", ODS_DISABLED, false, kHighlight, kFace, kFace, false},
    };
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The default case uses the second button, because the template makes it the default;
            // every other case uses the first.
            CStyledButton& button = c.isDefault ? dialog.second : dialog.first;
            QImage image = Draw(button, c.state);
            int w = image.width(), h = image.height();
            EXPECT_EQ(image.pixelColor(0, 0), c.outer);
            EXPECT_EQ(image.pixelColor(1, 1), c.inner);
            EXPECT_EQ(image.pixelColor(w - 2, h - 2), c.innerBottomRight);
            // Raised: light top left, dark bottom right; sunken the other way round.
            bool framed = c.outer == kBlack;
            // A black frame takes the outermost pixel, so the 3-D border's bottom-right corner
            // moves one pixel inward. For example, with w = 60 it is read at x = 58 rather than
            // 59.
            QColor bottomRight = image.pixelColor(framed ? w - 2 : w - 1, framed ? h - 2 : h - 1);
            // A pressed button is sunken, so its bottom-right corner is the highlight; raised
            // buttons show the shadow there.
            EXPECT_EQ(bottomRight, (c.state & ODS_SELECTED) ? kHighlight : kShadow);
            // The focus rectangle lies 3 pixels inside the framed rectangle: 4 from the edge.
            int dotsOnFocusRow = 0, dotsAboveIt = 0;
            // Scans rows 4 and 3 between x = 5 and w - 6, which keeps clear of the corners. Row 4
            // is where the focus rectangle runs; row 3 must have no black dots at all.
            for (int x = 5; x < w - 5; ++x) {
                dotsOnFocusRow += image.pixelColor(x, 4) == kBlack;
                dotsAboveIt += image.pixelColor(x, 3) == kBlack;
            }
            // A dotted line inks about every other pixel, so more than a quarter of the scanned
            // width counts as a rectangle. With w = 60, 50 pixels are scanned, the bar is 12, and
            // a dotted line gives about 25.
            EXPECT_EQ(dotsOnFocusRow > (w - 10) / 4, c.focusRectangle) << dotsOnFocusRow;
            EXPECT_EQ(dotsAboveIt, 0);
            // The left side is dotted too, so at least one of two consecutive rows at x = 4 must
            // be black.
            EXPECT_EQ(image.pixelColor(4, 4 + 1) == kBlack || image.pixelColor(4, 4 + 2) == kBlack,
                      c.focusRectangle) << "left side of the focus rectangle";
        }
    });
}

TEST_F(StyledButtonTest, PressingShiftsTextAndIconOnePixelRightAndDown) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        for (bool withIcon : {false, true}) {
            SCOPED_TRACE(withIcon ? "with icon" : "text only");
            // The loop runs text-only first, so the icon set here affects only the second pass.
            if (withIcon)
                dialog.first.SetIcon(kBlueIcon, 16, 16);
            QImage up = Draw(dialog.first, 0);
            QImage down = Draw(dialog.first, ODS_SELECTED);
            // Searching only inside the 2-pixel border keeps the shadow-grey border out of the
            // Darker bounds.
            QRect upText = BoundsOf(up, Inside(up), Darker);
            QRect downText = BoundsOf(down, Inside(down), Darker);
            ASSERT_FALSE(upText.isNull());
            EXPECT_EQ(downText, upText.translated(1, 1));
            if (!withIcon)
                continue;
            QRect upIcon = BoundsOf(up, up.rect(), [](QColor c) { return c == kBlue; });
            QRect downIcon = BoundsOf(down, down.rect(), [](QColor c) { return c == kBlue; });
            // The icon sits 3 pixels from the left and is centred vertically; text follows after a
            // 3-pixel gap, so it starts at x >= 22.
            EXPECT_EQ(upIcon, QRect(3, (up.height() - 16) / 2, 16, 16));
            EXPECT_EQ(downIcon, upIcon.translated(1, 1));
            EXPECT_GE(upText.left(), 3 + 16 + 3) << "the text sits right of the icon";
        }
    });
}

TEST_F(StyledButtonTest, DisabledTextIsEmbossedInHighlightAndShadow) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        // The third button is drawn disabled and searched for its two emboss colours.
        QImage image = Draw(dialog.third, ODS_DISABLED);
        QRect shadow = BoundsOf(image, Inside(image), Darker);
        QRect highlight = BoundsOf(image, Inside(image), Lighter);
        ASSERT_FALSE(shadow.isNull());
        ASSERT_FALSE(highlight.isNull());
        // The highlight copy of the text is drawn one pixel right of and below the shadow copy, so
        // its bounds end one pixel further both ways.
        EXPECT_EQ(highlight.right(), shadow.right() + 1);
        EXPECT_EQ(highlight.bottom(), shadow.bottom() + 1);
        // The threshold 120 sits below the shadow's 128, so any black text left over would be
        // found.
        EXPECT_TRUE(BoundsOf(image, Inside(image), [](QColor c) { return c.red() < 120; }).isNull())
            << "no text darker than the shadow colour";
        QImage enabled = Draw(dialog.third, 0);
        EXPECT_TRUE(BoundsOf(enabled, Inside(enabled), Lighter).isNull()) << "enabled text is not embossed";
        EXPECT_FALSE(BoundsOf(enabled, Inside(enabled), [](QColor c) { return c.red() < 60; }).isNull())
            << "enabled text is black";
    });
}

// Each case gives the main, normal-state and disabled-state icon ids and the size to load them at.
// An id of 0 means no such icon, and an invalid colour means nothing may be drawn.
TEST_F(StyledButtonTest, IconForEachStateAtTheAskedSize) {
    struct Case {
        const char* name;
        UINT main, normal, disabled;
        int size;
        UINT state;
        QColor shown;  // invalid: no icon drawn
    } cases[] = {
        {"main icon only, up", kBlueIcon, 0, 0, 16, 0, kBlue},
        {"main icon only, disabled", kBlueIcon, 0, 0, 16, ODS_DISABLED, kBlue},
        {"normal-state icon while up", kBlueIcon, kGreenIcon, kRedIcon, 16, 0, kGreen},
        {"main icon while pressed", kBlueIcon, kGreenIcon, kRedIcon, 16, ODS_SELECTED, kBlue},
        {"disabled-state icon", kBlueIcon, kGreenIcon, kRedIcon, 16, ODS_DISABLED, kRed},
        {"another size", kBlueIcon, 0, 0, 22, 0, kBlue},
        {"an icon that cannot be loaded", kMissingIcon, 0, 0, 16, 0, QColor()},
    };
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // All three icons are set on every pass, which replaces the previous case's icons and
            // keeps the cases independent.
            dialog.iconOnly.SetIcon(c.main, c.size, c.size, c.normal, c.size, c.size, c.disabled, c.size, c.size);
            QImage image = Draw(dialog.iconOnly, c.state);
            // Saturation above 200 matches the pure blue, red and green icons but no grey. The
            // magenta fill from Draw is saturated as well, so a pixel left unpainted would widen
            // the bounds and fail the check.
            auto coloured = [](QColor col) { return col.saturation() > 200; };
            QRect icon = BoundsOf(image, image.rect(), coloured);
            if (!c.shown.isValid()) {
                EXPECT_TRUE(icon.isNull());
                continue;
            }
            // Pressed draws the icon one pixel right and down, as it does for text.
            int shift = (c.state & ODS_SELECTED) ? 1 : 0;
            // Without text the icon is centred both ways.
            EXPECT_EQ(icon, QRect((image.width() - c.size) / 2 + shift, (image.height() - c.size) / 2 + shift,
                                  c.size, c.size));
            // The centre pixel tells which of the three icons was chosen. For example, a 22-pixel
            // icon in a 60-pixel-wide button has its left edge at (60 - 22) / 2 = 19.
            EXPECT_EQ(image.pixelColor(icon.center()), c.shown);
        }
    });
}

TEST_F(StyledButtonTest, NewAppointmentShowsTheApplicationIconBesideItsTwoLines) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        dialog.appointment.SetIcon(kBlueIcon, 48, 48);
        // Taken from the live screen, so the check covers the button's real painting, not the Draw
        // helper.
        QImage shot = Screenshot();
        RECT r;
        dialog.appointment.GetWindowRect(&r);
        QRect button = ToQRect(r);
        QRect icon = BoundsOf(shot, button, [](QColor c) { return c == kBlue; });
        EXPECT_EQ(icon, QRect(button.left() + 3, button.top() + (button.height() - 48) / 2, 48, 48));
        // The caption area starts past the 3-pixel margin, the 48-pixel icon and a 3-pixel gap. It
        // stays 2 pixels inside the border on the other sides.
        QRect caption = button.adjusted(3 + 48 + 3, 2, -2, -2);
        QRect text = BoundsOf(shot, caption, Inked);
        ASSERT_FALSE(text.isNull());
        // Two lines: two bands of inked rows with blank rows between them.
        int bands = 0;
        bool inBand = false;
        // Each row is tested as a one-pixel-high strip of the caption area. Counting rising edges
        // from blank to inked gives the number of text lines.
        for (int y = text.top(); y <= text.bottom(); ++y) {
            bool inked = !BoundsOf(shot, QRect(caption.left(), y, caption.width(), 1), Inked).isNull();
            bands += inked && !inBand;
            inBand = inked;
        }
        EXPECT_EQ(bands, 2);
        // The gap left of the text and the gap right of it may differ by at most 2 pixels.
        EXPECT_LE(std::abs((text.left() - caption.left()) - (caption.right() - text.right())), 2)
            << "the text is centred in what the icon leaves";
    });
}

// The top-level widget of the emulated screen and the widget at a point of it.
QWidget* WidgetAt(const QRect& screenRect, QPoint& local) {
    // Finds the emulated screen as the visible top-level widget of 240 by 320. It returns the
    // child under the rectangle's centre, or nullptr, and sets local only when a child is found.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->size() != QSize(240, 320))
            continue;
        QWidget* target = top->childAt(screenRect.center());
        if (target)
            local = target->mapFrom(top, screenRect.center());
        return target;
    }
    return nullptr;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint local) {
    // The changed button is always the left one. A release reports no buttons held; a press or
    // double-click reports the left button as held.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(StyledButtonTest, TapDownPressesAtOnceAndADoubleTapClicksLikeATap) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        RECT r;
        dialog.first.GetWindowRect(&r);
        QPoint local;
        QWidget* target = WidgetAt(ToQRect(r), local);
        ASSERT_NE(target, nullptr);

        SendMouse(target, QEvent::MouseButtonPress, local);
        // Bit 4 of GetState is the pushed bit (BST_PUSHED in Win32).
        EXPECT_TRUE(dialog.first.GetState() & 4) << "pushed while the pen is down";
        QImage shot = Screenshot();
        // The tap also focuses the button, so the sunken corner is read where the
        // pressed-and-focused case of the state table has its highlight.
        EXPECT_EQ(shot.pixelColor(r.right - 2, r.bottom - 2), kHighlight) << "drawn sunken";
        SendMouse(target, QEvent::MouseButtonRelease, local);
        EXPECT_EQ(dialog.firstClicks, 1);
        EXPECT_FALSE(dialog.first.GetState() & 4);

        SendMouse(target, QEvent::MouseButtonPress, local);
        SendMouse(target, QEvent::MouseButtonRelease, local);
        // The emulated double-click arrives as press, release, double-click, release. The
        // double-click must act as a second press, making the third click on its release.
        SendMouse(target, QEvent::MouseButtonDblClick, local);
        EXPECT_TRUE(dialog.first.GetState() & 4) << "the second tap presses the button again";
        SendMouse(target, QEvent::MouseButtonRelease, local);
        EXPECT_EQ(dialog.firstClicks, 3);
    });
}

TEST_F(StyledButtonTest, DisablingPassesTheFocusOn) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        dialog.first.SetFocus();
        dialog.first.EnableWindow(FALSE);
        ASSERT_NE(CWnd::GetFocus(), nullptr);
        // Disabling the focused first button must hand the focus to the next control in tab order
        // rather than leave it nowhere.
        EXPECT_EQ(CWnd::GetFocus()->m_hWnd, dialog.second.m_hWnd) << "the next control in tab order";
        dialog.third.SetFocus();
        dialog.third.EnableWindow(FALSE);
        EXPECT_EQ(CWnd::GetFocus()->m_hWnd, dialog.appointment.m_hWnd) << "the static is no tab stop";
    });
    // This template binds only the first button, so after it is disabled the dialog itself must
    // take the focus.
    ButtonsDlg lone(kLoneButtonDialog);
    Run(lone, [&](CDialog&) {
        lone.first.SetFocus();
        lone.first.EnableWindow(FALSE);
        ASSERT_NE(CWnd::GetFocus(), nullptr);
        EXPECT_EQ(CWnd::GetFocus()->m_hWnd, lone.m_hWnd) << "no other control: the dialog";
    });
}

TEST_F(StyledButtonTest, FocusedButtonOnScreenHasTheFrameAndTheFocusRectangle) {
    ButtonsDlg dialog;
    Run(dialog, [&](CDialog&) {
        dialog.third.SetFocus();
        QImage shot = Screenshot();
        RECT r;
        dialog.third.GetWindowRect(&r);
        EXPECT_EQ(shot.pixelColor(r.left, r.top), kBlack);
        EXPECT_EQ(shot.pixelColor(r.left + 1, r.top + 1), kHighlight);
        int dots = 0;
        // Counts black dots along row 4 of the focused third button on screen, where the focus
        // rectangle runs.
        for (int x = r.left + 5; x < r.right - 5; ++x)
            dots += shot.pixelColor(x, r.top + 4) == kBlack;
        EXPECT_GT(dots, 5) << "focus rectangle";
        dialog.third.EnableWindow(FALSE);
        shot = Screenshot();
        // Once disabled, the button loses the black frame at its corner and shows the highlight
        // there.
        EXPECT_EQ(shot.pixelColor(r.left, r.top), kHighlight) << "disabled: no frame, no focus";
    });
}

}  // namespace
