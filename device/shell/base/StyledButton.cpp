// The owner-drawn push button.
#include "device/shell/base/StyledButton.h"

using namespace handheld;

CStyledButton::CStyledButton() {
    colors[pressedBack] = colors[normalBack] = colors[focusedBack] = GetSysColor(COLOR_BTNFACE);
    colors[pressedText] = colors[normalText] = colors[focusedText] = GetSysColor(COLOR_BTNTEXT);
}

CStyledButton::~CStyledButton() { DestroyIcons(); }

void CStyledButton::DestroyIcons() {
    for (Icon& icon : icons) {
        if (icon.handle)
            DestroyIcon(icon.handle);
        icon = Icon{};
    }
}

void CStyledButton::SetIcon(UINT mainId, int mainWidth, int mainHeight, UINT normalId, int normalWidth,
                            int normalHeight, UINT disabledId, int disabledWidth, int disabledHeight) {
    DestroyIcons();
    auto load = [](UINT id, int width, int height) {
        Icon icon;
        if (id != 0) {
            icon.handle = LoadIconResource(id, width, height);
            icon.width = width;
            icon.height = height;
        }
        return icon;
    };
    icons[mainIcon] = load(mainId, mainWidth, mainHeight);
    icons[normalIcon] = load(normalId, normalWidth, normalHeight);
    icons[disabledIcon] = load(disabledId, disabledWidth, disabledHeight);
    Invalidate();
}

// Binding: a default push button is remembered, then the button draws itself.
void CStyledButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    UINT style = GetButtonStyle();
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        isDefault = true;
    // Through the button-style message, which changes the type and redraws the button.
    SetButtonStyle((style & ~UINT(BS_TYPEMASK)) | BS_OWNERDRAW);
}

LRESULT CStyledButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_SETSTYLE) {
        // The dialog manager moves the default highlight with this message; the button
        // remembers the highlight and stays owner-drawn.
        UINT type = UINT(wParam) & BS_TYPEMASK;
        if (type == BS_DEFPUSHBUTTON)
            isDefault = true;
        else if (type == BS_PUSHBUTTON)
            isDefault = false;
        WPARAM ownerDrawn = (wParam & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW;
        return CButton::WindowProc(message, ownerDrawn, lParam);
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// An owner-drawn button would answer as neither kind of push button; answering as the push
// button it stands for lets the dialog manager move the default highlight as usual.
UINT CStyledButton::OnGetDlgCode() {
    UINT code = CButton::OnGetDlgCode() & ~UINT(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return code | UINT(isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Shown pressed at once, before the platform's own handling of the tap.
void CStyledButton::OnLButtonDown(UINT flags, CPoint point) {
    SendMessage(BM_SETSTATE, 1);
    CButton::OnLButtonDown(flags, point);
}

// The platform's default handling of a double tap is a tap down, which comes back here as
// WM_LBUTTONDOWN: the second tap presses the button like the first.
void CStyledButton::OnLButtonDblClk(UINT flags, CPoint point) { CButton::OnLButtonDblClk(flags, point); }

// A disabled button cannot keep the focus: it goes to the next control in tab order, or to
// the parent when there is none.
void CStyledButton::OnEnable(BOOL enable) {
    CButton::OnEnable(enable);
    if (enable)
        return;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CWnd* next = parent->GetNextDlgTabItem(this);
    if (next && next->m_hWnd != m_hWnd)
        next->SetFocus();
    else
        parent->SetFocus();
}

void CStyledButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    UINT state = drawItem->itemState;
    isPressed = (state & ODS_SELECTED) != 0;
    isFocused = (state & ODS_FOCUS) != 0;
    isDisabled = (state & ODS_DISABLED) != 0;
    dc->SetBkMode(TRANSPARENT);

    const CRect item(drawItem->rcItem);
    CRect face = item;
    if (isFocused || isDefault) {
        CBrush black(RGB(0, 0, 0));
        dc->FrameRect(&face, &black);
        face.DeflateRect(1, 1);
    }
    DrawBackground(dc, &face);
    DrawBorder(dc, &face);

    char16_t buffer[257] = {};
    handheld::GetWindowText(m_hWnd, buffer, 257);
    std::u16string text(buffer);
    CRect caption = item;
    if (icons[mainIcon].handle)
        DrawIconAt(dc, item, caption, !text.empty());
    if (!text.empty())
        DrawCaption(dc, text, caption);

    if (isFocused) {
        CRect focus = face;
        focus.DeflateRect(3, 3);
        dc->DrawFocusRect(&focus);
    }
}

void CStyledButton::DrawBackground(CDC* dc, CRect* rect) {
    COLORREF back = isPressed ? colors[pressedBack] : isFocused ? colors[focusedBack] : colors[normalBack];
    dc->FillSolidRect(rect, back);
}

// Sunken while pressed, raised otherwise.
void CStyledButton::DrawBorder(CDC* dc, CRect* rect) {
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (isPressed)
        dc->Draw3dRect(rect, shadow, highlight);
    else
        dc->Draw3dRect(rect, highlight, shadow);
}

const CStyledButton::Icon* CStyledButton::CurrentIcon() const {
    if (isDisabled)
        return icons[disabledIcon].handle ? &icons[disabledIcon] : &icons[mainIcon];
    if (isPressed)
        return &icons[mainIcon];
    return icons[normalIcon].handle ? &icons[normalIcon] : &icons[mainIcon];
}

// Beside the text: 3 pixels from the left edge, the caption moved past it; alone: centred.
// Always centred vertically, and one pixel right and down while pressed.
void CStyledButton::DrawIconAt(CDC* dc, const CRect& item, CRect& caption, bool hasText) const {
    const Icon* icon = CurrentIcon();
    int x = 0;
    if (hasText) {
        x = item.left + 3;
        caption.left += icon->width + 3;
    } else {
        x = item.left + (item.Width() - icon->width) / 2;
    }
    int y = item.top + (item.Height() - icon->height) / 2;
    if (isPressed) {
        ++x;
        ++y;
    }
    dc->DrawIcon(x, y, icon->handle, icon->width, icon->height);
}

// Centred as a word-wrapped block; embossed while disabled.
void CStyledButton::DrawCaption(CDC* dc, const std::u16string& text, CRect caption) const {
    if (isPressed)
        caption.OffsetRect(1, 1);
    CRect block = caption;
    dc->DrawText(text, &block, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    block.OffsetRect((caption.Width() - block.Width()) / 2, (caption.Height() - block.Height()) / 2);
    if (isDisabled) {
        block.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, &block, DT_WORDBREAK | DT_CENTER);
        block.OffsetRect(-1, -1);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, &block, DT_WORDBREAK | DT_CENTER);
        return;
    }
    dc->SetTextColor(isPressed ? colors[pressedText] : colors[normalText]);
    dc->SetBkColor(isPressed ? colors[pressedBack] : colors[normalBack]);
    dc->DrawText(text, &block, DT_WORDBREAK | DT_CENTER);
}
