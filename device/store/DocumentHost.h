#pragma once
// The one document announces itself to the application object when it is constructed, so
// that CVestaApp::GetDocument answers. The application object sits above the record store, so
// it installs itself here as the host. Dialogs and views reach the document through the
// store's own TheDocument() (VestaDoc.h) and need nothing of the application.

class CVestaDoc;

class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual void AttachDocument(CVestaDoc* document) = 0;
    // True when the host runs the load's reminder work itself once its window is shown
    // (CVestaDoc::RunPendingReminderWork), so that the window paints before that work.
    virtual bool DefersLoadReminderWork() const { return false; }
};

void SetDocumentHost(DocumentHost* host);
DocumentHost* GetDocumentHost();
