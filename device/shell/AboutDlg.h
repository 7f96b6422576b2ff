#pragma once
// The About box: the program's icon, its name and its version, on the plain button face.
// It has no button of its own; the navigation bar's ok closes it.

#include "device/shell/base/BackgroundDlg.h"

class CAboutDlg : public CBackgroundDlg {
public:
    explicit CAboutDlg(handheld::CWnd* parent = nullptr);

protected:
    handheld::BOOL OnInitDialog() override;
};
