#pragma once
// The About box: the program's icon, its name and its version, on the plain button face, and
// a line about the edition: in the standard edition, that the full edition has the diary's
// commands; in the full edition, the version says so and the line names the desktop actions
// of the launcher. It has no button of its own; the navigation bar's ok closes it.

#include "device/shell/base/BackgroundDlg.h"

class CAboutDlg : public CBackgroundDlg {
public:
    explicit CAboutDlg(handheld::CWnd* parent = nullptr);

protected:
    handheld::BOOL OnInitDialog() override;
};
