#pragma once
// The six buttons of a list dialog that shows one row at a time: New, Edit, and the moves to
// the first, previous, next and last row, each a styled button with its 16×16 icon.

#include "device/resources/ResourceIds.h"
#include "device/shell/base/StyledButton.h"
#include "platform/framework/qt/Dialog.h"

struct BrowseButtons {
    CStyledButton first, previous, next, last, edit, add;

    // Binds the buttons to their controls (the dialog's data exchange).
    void Bind(handheld::CDataExchange* dx) {
        handheld::DDX_Control(dx, IDC_FIRST, first);
        handheld::DDX_Control(dx, IDC_PREVIOUS, previous);
        handheld::DDX_Control(dx, IDC_NEXT, next);
        handheld::DDX_Control(dx, IDC_LAST, last);
        handheld::DDX_Control(dx, IDC_EDIT, edit);
        handheld::DDX_Control(dx, IDC_NEW, add);
    }

    // Gives each button its icon, once the dialog is initialised.
    void SetIcons() {
        first.SetIcon(IDI_FIRST, 16, 16);
        previous.SetIcon(IDI_PREVIOUS, 16, 16);
        next.SetIcon(IDI_NEXT, 16, 16);
        last.SetIcon(IDI_LAST, 16, 16);
        add.SetIcon(IDI_NEW, 16, 16);
        edit.SetIcon(IDI_EDIT, 16, 16);
    }
};
