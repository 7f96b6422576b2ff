/*
 * Sets up the About box for the edition the program was built as. In the full edition the version
 * line gains its edition's name, and in both editions the note line is filled with a text about
 * what the other edition or the desktop adds, then shown.
 */
#include "device/shell/AboutDlg.h"

#include <string>

#include "device/resources/ResourceIds.h"
#include "device/shell/Edition.h"

using namespace handheld;

CAboutDlg::CAboutDlg(CWnd* parent) : CBackgroundDlg(IDD_ABOUTBOX, parent) {}

namespace {

// The edition's line: what the other edition or the desktop adds.
std::u16string EditionNote(bool fullEdition) {
    if (fullEdition)
        return u"On the desktop, right-click Heronway in the menu for \"Report for the doctor\" and "
               u"\"Export diary (CSV)\".";
    return u"Blood pressure, temperature and medication are in the full edition (heronway-full).";
}

}  // namespace

BOOL CAboutDlg::OnInitDialog() {
    // Set before the base class runs its setup, so that the setup sees it.
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);
    if (IsFullEdition()) {
        // The version line says which edition this is.
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            // rfind at position 0 tests for a prefix, so only a text that starts with "Version "
            // gets the suffix.
            if (child->GetWindowText().rfind(u"Version ", 0) == 0)
                child->SetWindowText(child->GetWindowText() + u", full edition");
        }
    }
    if (CWnd* note = GetDlgItem(IDC_ABOUTNOTE)) {
        note->SetWindowText(EditionNote(IsFullEdition()));
        note->ShowWindow(SW_SHOW);
    }
    return TRUE;
}
