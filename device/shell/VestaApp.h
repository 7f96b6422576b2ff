#pragma once
// The application object: registers the single-document template that ties the document,
// the main frame and the home view together, and knows the one document once it announced
// itself (dialogs and commands reach it through the store's TheDocument()).

#include "device/store/DocumentHost.h"
#include "platform/framework/qt/DocView.h"

class CVestaDoc;

class CVestaApp : public handheld::CWinApp, public DocumentHost {
public:
    CVestaApp();
    ~CVestaApp() override;

    handheld::BOOL InitInstance() override;
    // The one document; null until the document's constructor announced itself.
    CVestaDoc* GetDocument() const { return document; }
    void AttachDocument(CVestaDoc* doc) override { document = doc; }
    // The load's reminder work runs once the window is shown (see InitInstance).
    bool DefersLoadReminderWork() const override { return defersReminderWork; }

    void OnAppAbout();

private:
    CVestaDoc* document = nullptr;  // not owned
    bool defersReminderWork = false;
};

// The global application object.
inline CVestaApp& VestaApp() { return *static_cast<CVestaApp*>(handheld::AfxGetApp()); }
