#pragma once
// Reading and writing one table file.
//
// A file is the u32 kind, the u32 count, then `count` records back to back. Writing goes
// through "\tmp.dat" at the device root and ends in one atomic, durable replace of the table
// file, so a crash leaves either the old or the new table, never a torn one.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"
#include "platform/core/DeviceFiles.h"
#include "platform/framework/base/Archive.h"

// Full device path of a table file: the running program's folder plus the file name.
std::u16string GetDataFilePath(std::u16string_view fileName);

// The temporary file every table write goes through.
inline constexpr const char16_t* kTemporaryTablePath = u"\\tmp.dat";

// A table file of at most this many bytes is read into memory whole and kept by its table,
// so that the table's next write copies its unchanged rows (twenty years of readings take
// under 2 MB). A larger file is read piece by piece and written by encoding every row.
inline constexpr std::size_t kKeptTableFileLimit = 64 * 1024 * 1024;

// The fewest bytes a record of type T takes in a file: every number whole, every text as
// its shortest form (an untagged empty text is one byte).
template <class T> std::uint64_t MinimumRecordBytes() {
    static const std::uint64_t bytes = [] {
        std::uint64_t sum = 0;
        T record;
        T::Fields(record, [&](const char*, const auto& field) {
            using Field = std::decay_t<decltype(field)>;
            sum += std::is_same_v<Field, std::u16string> ? 1 : sizeof(std::int32_t) * (std::is_same_v<Field, DateTime> ? 3 : 1);
        });
        return sum;
    }();
    return bytes;
}

// Reads the file at path into the table, appending after the rows it holds. A missing file, or
// anything but a regular file in its place, leaves the table as it was, and so does one
// headed by another kind. A file that ends early, or whose count or a text length claims more
// bytes than remain, keeps the records read so far. Returns the number of records appended.
//
// `damaged`, when given, becomes true when the file exists but was not read whole: another
// kind, cut short, fewer records than it counts, or bytes after the last counted record.
template <class T> int ReadTable(handheld::DeviceFile& file, CRecordTable<T>& table, bool* damaged = nullptr);

template <class T> int ReadTable(std::u16string_view path, CRecordTable<T>& table, bool* damaged = nullptr) {
    if (damaged)
        *damaged = false;
    handheld::DeviceFile file;
    if (!file.OpenForReading(path))
        return 0;
    return ReadTable(file, table, damaged);
}

// The same from a table file already open for reading, from its start.
template <class T> int ReadTable(handheld::DeviceFile& file, CRecordTable<T>& table, bool* damaged) {
    if (damaged)
        *damaged = false;
    const bool empty = file.Size() == 0;
    handheld::CArchive archive(file, handheld::CArchive::load);
    const bool held = archive.HoldWholeFile(kKeptTableFileLimit);
    std::uint32_t kind = 0, count = 0;
    archive >> kind;
    if (archive.Failed() || kind != T::kKind) {
        if (damaged)
            *damaged = !empty;
        return 0;
    }
    const bool keep = held && table.KeepReadBytes(archive.WholeFile());
    archive >> count;
    // Room for the records at once, but never for more than the file can hold: a damaged
    // count allocates nothing it claims beyond the file's bytes.
    const std::uint64_t possible = std::min<std::uint64_t>(count, archive.BytesLeft() / MinimumRecordBytes<T>());
    table.Reserve(table.GetCount() + static_cast<int>(std::min<std::uint64_t>(possible, INT_MAX - table.GetCount())));
    int appended = 0;
    for (std::uint32_t i = 0; i < count && !archive.Failed(); ++i) {
        T record;
        const std::size_t start = archive.Offset();
        archive.ResetCanonical();
        record.Serialize(archive);
        if (archive.Failed())
            break;  // a record cut short is not a record
        // The row keeps its bytes when storing it would write them again: every value in the
        // form a store writes, and no `id` (a table row's is always 0).
        if (keep && archive.Canonical() && record.id == 0)
            table.AppendAsRead(std::move(record), start, archive.Offset() - start);
        else
            table.Append(std::move(record));
        ++appended;
    }
    if (damaged)
        *damaged = archive.Failed() || !archive.AtEnd();
    return appended;
}

// Writes the whole table: the rows go to the temporary file, which is flushed, synced and
// renamed over the table file, all under the device's table lock. Returns false when any
// step failed (the lock not had in time, the temporary file not written, the replace
// refused); the table file then keeps its former contents and no temporary file of this
// write is left. Nothing is shown here: callers turn the result into what the person sees.
bool WriteTableFile(std::uint32_t kind, std::u16string_view path, int count,
                    const std::function<void(handheld::CArchive&)>& writeRows);

// Rows unchanged since the table read them go down as the bytes they were read from, a run
// at a time; every other row is encoded.
template <class T> bool WriteTable(std::u16string_view path, const CRecordTable<T>& table) {
    return WriteTableFile(T::kKind, path, table.GetCount(), [&](handheld::CArchive& archive) {
        const int count = table.GetCount();
        for (int i = 0; i < count;) {
            std::span<const unsigned char> unchanged;
            if (const int run = table.UnchangedRun(i, unchanged); run > 0) {
                archive.WriteStoredBytes(unchanged.data(), unchanged.size());
                i += run;
                continue;
            }
            // Storing only reads the record; Serialize is one function for both directions.
            const_cast<T&>(table.GetAt(i)).Serialize(archive);
            ++i;
        }
    });
}
