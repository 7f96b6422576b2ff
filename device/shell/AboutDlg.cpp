#include "device/shell/AboutDlg.h"

#include "device/resources/ResourceIds.h"
#include "device/shell/Edition.h"

using namespace handheld;

CAboutDlg::CAboutDlg(CWnd* parent) : CBackgroundDlg(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);
    if (IsFullEdition()) {
        // The version line says which edition this is; the standard edition's box is unchanged.
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            if (child->GetWindowText().rfind(u"Version ", 0) == 0)
                child->SetWindowText(child->GetWindowText() + u", full edition");
        }
    }
    return TRUE;
}
