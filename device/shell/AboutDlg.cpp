#include "device/shell/AboutDlg.h"

#include "device/resources/ResourceIds.h"

using namespace handheld;

CAboutDlg::CAboutDlg(CWnd* parent) : CBackgroundDlg(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);
    return TRUE;
}
