#pragma once
// CStyledButton: the owner-drawn push button of the dialogs and the home view.
//
// Bind it to a push button of the template (DDX_Control in DoDataExchange, or
// SubclassDlgItem); the button turns owner-drawn and draws a three-dimensional face with its
// text centred and word-wrapped, an optional icon at its left, a black frame while it is
// focused or the default button, and embossed text while disabled. A default push button stays
// the default for the dialog manager.
//
//     DDX_Control(dx, 1014, newAppointmentButton);
//     newAppointmentButton.SetIcon(140, 48, 48);   // icon at the left of the text
//
// Disabling the button hands the focus on to the next control in tab order.

#include <array>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dc.h"

class CStyledButton : public handheld::CButton {
public:
    CStyledButton();
    ~CStyledButton() override;

    // Loads each icon at exactly the given size (id 0: no icon there), replacing the icons
    // held before, and has the button redrawn. The normal-state icon replaces the main icon
    // while the button is up, the disabled-state icon while it is disabled.
    void SetIcon(handheld::UINT mainId, int mainWidth, int mainHeight,
                 handheld::UINT normalId = 0, int normalWidth = 0, int normalHeight = 0,
                 handheld::UINT disabledId = 0, int disabledWidth = 0, int disabledHeight = 0);

    bool IsDefault() const { return isDefault; }

    void DrawItem(handheld::LPDRAWITEMSTRUCT drawItem) override;
    virtual void DrawBorder(handheld::CDC* dc, handheld::CRect* rect);
    virtual void DrawBackground(handheld::CDC* dc, handheld::CRect* rect);

protected:
    void PreSubclassWindow() override;
    handheld::LRESULT WindowProc(handheld::UINT message, handheld::WPARAM wParam,
                                 handheld::LPARAM lParam) override;
    handheld::UINT OnGetDlgCode() override;
    void OnLButtonDown(handheld::UINT flags, handheld::CPoint point) override;
    void OnLButtonDblClk(handheld::UINT flags, handheld::CPoint point) override;
    void OnEnable(handheld::BOOL enable) override;

private:
    enum Color { pressedBack, pressedText, normalBack, normalText, focusedBack, focusedText };
    enum IconSlot { mainIcon, normalIcon, disabledIcon };
    struct Icon {
        handheld::HICON handle = nullptr;
        int width = 0;
        int height = 0;
    };

    void DestroyIcons();
    // The icon to show in the current state, or null.
    const Icon* CurrentIcon() const;
    void DrawIconAt(handheld::CDC* dc, const handheld::CRect& item, handheld::CRect& caption,
                    bool hasText) const;
    void DrawCaption(handheld::CDC* dc, const std::u16string& text, handheld::CRect caption) const;

    bool isPressed = false;
    bool isFocused = false;
    bool isDisabled = false;
    bool isDefault = false;
    std::array<handheld::COLORREF, 6> colors{};
    std::array<Icon, 3> icons{};
};
