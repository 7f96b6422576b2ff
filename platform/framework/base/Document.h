#pragma once
// The framework's document base: what the single-document template needs of a document.

#include "platform/framework/base/Archive.h"

namespace handheld {

class CDocument {
public:
    virtual ~CDocument() = default;

    // The new-document step run by the template when the document is created.
    virtual bool OnNewDocument() { return true; }
    // The stream operation behind the framework's save and open commands.
    virtual void Serialize(CArchive& archive) {}
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

private:
    bool modified_ = false;
};

}  // namespace handheld
