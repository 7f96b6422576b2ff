/*
 * Reads a cabinet file into memory with libgcab and looks up its files by name without regard to
 * case. LoadCabPackage opens the file as a GIO stream, loads and extracts the cabinet, then copies
 * each file's name and bytes, folder by folder, into a CabPackage. Find then returns the first
 * file matching a name.
 */
#include "platform/appmgr/CabPackage.h"

#include <libgcab.h>

#include "platform/appmgr/IniText.h"

namespace appmgr {
namespace {

// Returns the GError's message and frees the error. A null error, from a call that failed without
// setting one, gives "unknown error".
std::string TakeMessage(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

}  // namespace

// When two entries differ only in case, the first one in cabinet order is returned.
const PackagedFile* CabPackage::Find(std::string_view name) const {
    for (const auto& file : files) {
        if (EqualsIgnoringCase(file.name, name))
            return &file;
    }
    return nullptr;
}

std::optional<CabPackage> LoadCabPackage(const std::filesystem::path& path, std::string& error) {
    GError* gerror = nullptr;
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInputStream* stream = g_file_read(file, nullptr, &gerror);
    g_object_unref(file);
    if (!stream) {
        error = TakeMessage(gerror);
        return std::nullopt;
    }
    GCabCabinet* cabinet = gcab_cabinet_new();
    std::optional<CabPackage> package;
    // Without a folder to extract to, libgcab keeps every file's bytes in memory.
    if (!gcab_cabinet_load(cabinet, G_INPUT_STREAM(stream), nullptr, &gerror) ||
        !gcab_cabinet_extract_simple(cabinet, nullptr, nullptr, nullptr, nullptr, &gerror)) {
        error = TakeMessage(gerror);
    } else {
        package.emplace();
        GPtrArray* folders = gcab_cabinet_get_folders(cabinet);
        for (guint i = 0; i < folders->len; ++i) {
            auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
            GSList* files = gcab_folder_get_files(folder);
            for (GSList* item = files; item; item = item->next) {
                auto* cabFile = static_cast<GCabFile*>(item->data);
                GBytes* bytes = gcab_file_get_bytes(cabFile);
                gsize size = 0;
                // A file without bytes becomes an empty string, because size stays 0.
                const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
                package->files.push_back({gcab_file_get_name(cabFile), std::string(data ? data : "", size)});
            }
            // Only the list cells are freed, not the file objects they point to.
            g_slist_free(files);
        }
    }
    // Both objects are released on the success path and the failure path alike. The package holds
    // its own copies of the bytes.
    g_object_unref(cabinet);
    g_object_unref(stream);
    return package;
}

}  // namespace appmgr
