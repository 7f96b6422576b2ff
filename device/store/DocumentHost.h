#pragma once
// The one document announces itself to the application object when it is constructed, and
// every dialog reaches it from there. The application object sits above the record store, so
// it installs itself here as the host.

class CVestaDoc;

class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual void AttachDocument(CVestaDoc* document) = 0;
};

void SetDocumentHost(DocumentHost* host);
DocumentHost* GetDocumentHost();
