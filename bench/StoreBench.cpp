// The record store against its floors, measured in the same run:
//   loading a 20-year diary   vs  reading the same bytes raw;
//   saving one row into the 22k-row blood-pressure table
//                             vs  writing the same bytes + fsync + rename,
//                             and a SQLite single-row commit of a comparable row.
// The ratios are printed after the table of results.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/DiaryFixture.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceFiles.h"

namespace fs = std::filesystem;

namespace {

// The nine table files of the store. Both the raw-read floor and the size total in main skip any
// of them that does not exist.
const char* kTableFiles[] = {"BloodPressures.dat", "CheckTemperatures.dat", "Doctors.dat",
                             "DoctorTypes.dat",    "Measures.dat",          "Medicines.dat",
                             "TakeMedicines.dat",  "TemperatureTypes.dat",  "VisitDoctors.dat"};

fs::path ProgramFolder() { return handheld::ToHostPath(u"\\Program Files\\Heronway"); }

// Twenty years of a diary: ~22k readings, 20k intakes, 5k visits, 5k temperature checks and
// 200 doctors, written once through the store into a scratch device.
void WriteDiary() {
    // Only the five tables saved below are written, so other names in kTableFiles may be absent.
    CVestaDoc doc;
    bench::FillDiary(doc, 1, bench::RowOrder::ByTime);
    doc.SaveBloodPressures();
    doc.SaveTakeMedicines();
    doc.SaveVisitDoctors();
    doc.SaveCheckTemperatures();
    doc.SaveDoctors();
}

void SetUpDevice() {
    // The process id keeps concurrent runs apart. remove_all clears anything left in that folder,
    // so the diary is written into an empty root.
    const fs::path root = fs::temp_directory_path() / ("heronway-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Set before ProgramFolder and WriteDiary, which are only called after this point to place the
    // diary under this root.
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    fs::create_directories(ProgramFolder());
    handheld::SetModuleFileNameForTesting(u"\\Program Files\\Heronway\\Vesta.exe");
    WriteDiary();
}

// A fresh document each iteration, so no table read in one pass is reused in the next.
// DoNotOptimize keeps the load from being discarded.
void BM_LoadDiary(benchmark::State& state) {
    for (auto _ : state) {
        CVestaDoc doc;
        doc.OnNewDocument();
        doc.ReadEveryTable();  // each table is read on its first use; here all nine
        benchmark::DoNotOptimize(doc.m_bloodPressures.GetCount());
    }
}

// The floor for loading: every byte of each table file, read with no parsing into one reused 1 MiB
// buffer.
void BM_LoadDiaryFloor_ReadRawBytes(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const char* name : kTableFiles) {
            const int fd = ::open((ProgramFolder() / name).c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            // Stops at end of file (0) or on an error (-1).
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                total += static_cast<std::size_t>(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}

// The table is loaded once, outside the timed loop. Each pass sets row 0's notes to a new number,
// so every save writes a changed row.
void BM_SaveOneReading(benchmark::State& state) {
    CVestaDoc doc;
    doc.OnNewDocument();
    doc.ReadEveryTable();
    int i = 0;
    for (auto _ : state) {
        doc.m_bloodPressures.GetAt(0).notes = bench::Number(i++);
        if (!doc.SaveBloodPressures())
            state.SkipWithError("save failed");
    }
}

// The floor for a save: the whole BloodPressures.dat, read once, then rewritten each iteration
// through a temporary file that replaces floor.dat.
void BM_SaveOneReadingFloor_WriteSyncRename(benchmark::State& state) {
    const fs::path table = ProgramFolder() / "BloodPressures.dat";
    std::vector<char> bytes(fs::file_size(table));
    {
        const int fd = ::open(table.c_str(), O_RDONLY);
        if (::read(fd, bytes.data(), bytes.size()) < 0)
            state.SkipWithError("read failed");
        ::close(fd);
    }
    const fs::path temporary = handheld::ToHostPath(u"\\floor.tmp");
    const fs::path target = ProgramFolder() / "floor.dat";
    for (auto _ : state) {
        if (!bench::WriteSyncReplace(bytes, temporary, target))
            state.SkipWithError("write failed");
    }
}

// WAL with synchronous=FULL makes each commit durable. In the timed loop every step is its own
// autocommit, so each iteration is one single-row commit.
void BM_SaveOneReadingSqlite_SingleRowCommit(benchmark::State& state) {
    const fs::path path = handheld::ToHostPath(u"\\bench.sqlite");
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE readings(id INTEGER PRIMARY KEY, date TEXT, systolic TEXT,"
                     " asystolic TEXT, pulse TEXT, notes TEXT);", nullptr, nullptr, nullptr);
    // The 22 000 setup inserts share one transaction, so setup pays for a single commit.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO readings(date, systolic, asystolic, pulse, notes) "
                           "VALUES('3/1/2026 9:30:00 AM', '80', '120', '70', '')", -1, &insert, nullptr);
    for (int i = 0; i < 22000; ++i) {
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    // Row 1 exists because an INTEGER PRIMARY KEY in an empty table starts numbering at 1.
    sqlite3_prepare_v2(db, "UPDATE readings SET notes = ?1 WHERE id = 1", -1, &update, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(update, 1, i++);
        if (sqlite3_step(update) != SQLITE_DONE)
            state.SkipWithError("update failed");
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

BENCHMARK(BM_LoadDiary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDiaryFloor_ReadRawBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneReading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneReadingFloor_WriteSyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneReadingSqlite_SingleRowCommit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The diary is written after flags are parsed and before any benchmark runs, so every
    // benchmark reads the same files.
    SetUpDevice();
    std::uintmax_t diaryBytes = 0;
    for (const char* name : kTableFiles)
        if (fs::exists(ProgramFolder() / name))
            diaryBytes += fs::file_size(ProgramFolder() / name);
    std::printf("Diary: %ju bytes in the table files, %ju in BloodPressures.dat\n", diaryBytes,
                fs::file_size(ProgramFolder() / "BloodPressures.dat"));
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints only when both benchmarks ran and the second took time. For example, 12 ms against 3
    // ms prints 4.00x; a filter that skips either one prints nothing.
    auto ratio = [&](const char* a, const char* b) {
        if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0)
            std::printf("%-40s %6.2fx %s\n", a, reporter.times[a] / reporter.times[b], b);
    };
    std::printf("\nRatios (time of the first over time of the second):\n");
    ratio("BM_LoadDiary", "BM_LoadDiaryFloor_ReadRawBytes");
    ratio("BM_SaveOneReading", "BM_SaveOneReadingFloor_WriteSyncRename");
    ratio("BM_SaveOneReading", "BM_SaveOneReadingSqlite_SingleRowCommit");
    // Removes the scratch device root along with the diary and both floor files.
    fs::remove_all(handheld::DeviceRoot());
    return 0;
}
