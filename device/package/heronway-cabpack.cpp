// Builds a Microsoft Cabinet file with reproducible bytes:
//   heronway-cabpack OUTPUT.CAB NAME=FILE [NAME=FILE ...]
// The files go into one MSZIP folder in the order given, each under NAME, with one fixed
// date and the archive attribute, so the same inputs always give the same cabinet whatever
// the files' times on disk.

#include <cstdio>
#include <cstring>
#include <string>

#include <libgcab.h>

namespace {

// 2001-01-01 00:00:00, the time every packaged file carries.
constexpr int kYear = 2001, kMonth = 1, kDay = 1;
constexpr guint32 kArchiveAttribute = 0x20;

int Fail(const char* what, GError* error) {
    std::fprintf(stderr, "heronway-cabpack: %s%s%s\n", what, error ? ": " : "", error ? error->message : "");
    if (error)
        g_error_free(error);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.CAB NAME=FILE [NAME=FILE ...]\n", argv[0]);
        return 2;
    }
    GError* error = nullptr;
    GCabCabinet* cabinet = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GDateTime* date = g_date_time_new_utc(kYear, kMonth, kDay, 0, 0, 0);

    for (int i = 2; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (!equals || equals == argv[i])
            return Fail((std::string("not NAME=FILE: ") + argv[i]).c_str(), nullptr);
        const std::string name(argv[i], static_cast<std::size_t>(equals - argv[i]));
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(equals + 1, &contents, &length, &error))
            return Fail(equals + 1, error);
        GBytes* bytes = g_bytes_new_take(contents, length);
        GCabFile* file = gcab_file_new_with_bytes(name.c_str(), bytes);
        g_bytes_unref(bytes);
        gcab_file_set_date_time(file, date);
        gcab_file_set_attributes(file, kArchiveAttribute);
        if (!gcab_folder_add_file(folder, file, FALSE, nullptr, &error))
            return Fail(name.c_str(), error);
        g_object_unref(file);
    }
    if (!gcab_cabinet_add_folder(cabinet, folder, &error))
        return Fail("cannot add the folder", error);

    // Write beside the target and rename, so a failed run leaves no half cabinet behind.
    const std::string output = argv[1];
    const std::string partial = output + ".partial";
    GFile* target = g_file_new_for_path(partial.c_str());
    GFileOutputStream* stream =
        g_file_replace(target, nullptr, FALSE, G_FILE_CREATE_REPLACE_DESTINATION, nullptr, &error);
    if (!stream)
        return Fail(partial.c_str(), error);
    if (!gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(stream), nullptr, nullptr, nullptr, &error))
        return Fail(partial.c_str(), error);
    if (!g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, &error))
        return Fail(partial.c_str(), error);
    if (std::rename(partial.c_str(), output.c_str()) != 0)
        return Fail(output.c_str(), nullptr);

    g_object_unref(stream);
    g_object_unref(target);
    g_date_time_unref(date);
    g_object_unref(folder);
    g_object_unref(cabinet);
    return 0;
}
