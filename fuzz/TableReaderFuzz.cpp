// Feeds arbitrary bytes to the table reader as a table file. The kind in the header picks the
// record type, so the fuzzer reaches all nine. Whatever the bytes, reading must neither crash
// nor allocate more than the file holds (ASan's allocation limit catches that), and writing
// the rows read must give the same file whether the unchanged rows are copied from the bytes
// they were read from or encoded again.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "device/store/TableFile.h"

namespace {

const std::u16string kPath = u"\\table.dat";

void UseScratchDevice() {
    static bool done = false;
    if (done)
        return;
    const std::string root = "/dev/shm/heronway-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(root);
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    done = true;
}

std::string ReadHostFile(const std::u16string& path) {
    std::ifstream in(handheld::ToHostPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class T> std::string WrittenFile(const CRecordTable<T>& table) {
    const std::u16string written = u"\\written.dat";
    if (!WriteTable(written, table))
        std::abort();
    return ReadHostFile(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UseScratchDevice();
    {
        std::ofstream out(handheld::ToHostPath(kPath), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::uint32_t kind = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        kind |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    WithRecordType(kind, [&]<class T>() {
        CRecordTable<T> table;
        ReadTable(kPath, table);
        // Forming a reminder text formats whatever date the file held.
        for (const T& row : table) {
            std::u16string text;
            row.GetReminderText(text);
        }
        const std::string kept = WrittenFile(table);
        const CRecordTable<T> copy(table);  // a copy keeps no read's bytes: every row is encoded
        if (kept != WrittenFile(copy))
            std::abort();
    });
    return 0;
}
