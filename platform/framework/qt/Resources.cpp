// Look-up of the program's resources by id.
#include "platform/framework/qt/Resources.h"

#include <QFileInfo>
#include <QString>

#include "platform/framework/base/MessageBox.h"

namespace handheld {
namespace {

// The set passed to AfxSetResources. It stays null until then, and while it is null every Find
// function below returns null.
const ResourceSet* g_resources = nullptr;

// A function-local static, so the list exists on first use whatever the order of static
// initialisation. Folders are searched in the order they were added.
std::vector<std::string>& ImageFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// A linear search in span order: with duplicate ids the first entry wins, and an id that matches
// nothing gives null.
template <class T> const T* FindById(std::span<const T> items, UINT id) {
    for (const T& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

}  // namespace

void AfxSetResources(const ResourceSet* resources) {
    g_resources = resources;
    // The callback reads g_resources at each call rather than capturing it, so a later
    // AfxSetResources takes effect at once. No set or an unknown id gives an empty string.
    SetStringTable([](unsigned id) -> std::u16string {
        if (!g_resources)
            return {};
        const StringResource* entry = FindById(g_resources->strings, id);
        return entry ? entry->text : std::u16string();
    });
}

void AfxAddImageFolder(const std::string& folder) { ImageFolders().push_back(folder); }

const DialogTemplate* FindDialogTemplate(UINT id) {
    return g_resources ? FindById(g_resources->dialogs, id) : nullptr;
}
const MenuTemplate* FindMenu(UINT id) { return g_resources ? FindById(g_resources->menus, id) : nullptr; }
const AcceleratorTable* FindAccelerators(UINT id) {
    return g_resources ? FindById(g_resources->accelerators, id) : nullptr;
}
const ImageResource* FindBitmapResource(UINT id) {
    return g_resources ? FindById(g_resources->bitmaps, id) : nullptr;
}
const ImageResource* FindIconResource(UINT id) {
    return g_resources ? FindById(g_resources->icons, id) : nullptr;
}

std::string FindImageFile(const std::string& fileName) {
    if (fileName.empty())
        return {};
    // A name without an extension may be any of the formats the platform reads.
    for (const std::string& folder : ImageFolders()) {
        // The name is tried as given first, then with each extension, folder by folder. For "logo"
        // with folders A and B it checks A/logo, A/logo.png, A/logo.svg and A/logo.bmp before any
        // file in B.
        for (const char* extension : {"", ".png", ".svg", ".bmp"}) {
            // Folders may be Qt resource paths (":/..."), so Qt looks the file up.
            const std::string candidate = folder + "/" + fileName + extension;
            if (QFileInfo(QString::fromStdString(candidate)).isFile())
                return candidate;
        }
    }
    return {};
}

}  // namespace handheld
