#include "device/shell/VestaApp.h"

#include "device/entry/ReminderRecovery.h"
#include "device/entry/ReminderService.h"
#include "device/resources/ResourceIds.h"
#include "device/resources/VestaResources.h"
#include "device/shell/AboutDlg.h"
#include "device/shell/MainFrm.h"
#include "device/shell/VestaView.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/qt/DesktopEntry.h"
#include "platform/framework/qt/DeviceInstance.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/ole/LocaleMemory.h"

using namespace handheld;

CVestaApp::CVestaApp() {
    AfxSetResources(&VestaResources());
    AfxAddImageFolder(VestaImageFolder());
    SetDocumentHost(this);
    MapCommand(ID_APP_ABOUT, &CVestaApp::OnAppAbout);
    MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    MapCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen);
}

CVestaApp::~CVestaApp() {
    ReleaseWindows();
    if (GetDocumentHost() == this)
        SetDocumentHost(nullptr);
}

BOOL CVestaApp::InitInstance() {
    AfxOleInit();
    // The installed desktop entry is heronway.desktop.
    NameDesktopEntry("heronway");

    SetRegistryKey(u"Nimbrel");
    LoadStdProfileSettings(0);

    // Reading the visits and intakes asks whether each row's reminder is still pending.
    // Before that check, reminders a recreated notification store lost are scheduled again;
    // after it, reminders no row holds any more are withdrawn.
    ReminderService::InstallLoadCheck();
    InstallReminderRecovery();
    // Moments saved as text are read later with every locale the program ran under.
    RememberUserLocale();

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVestaDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CVestaView)));

    // The load's reminder work (which may wait for a locked notification store, or withdraw
    // many reminders) runs once the window has painted; the visits and intakes are never
    // seen before it has run (CVestaDoc::LoadTables).
    defersReminderWork = AfxRunAfterShown([] {
        if (CVestaDoc* doc = CurrentDocument())
            doc->RunPendingReminderWork();
    });

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // A later start on this device brings this window to the front instead of a second one.
    AnswerLaterStarts();
    return TRUE;
}

void CVestaApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
