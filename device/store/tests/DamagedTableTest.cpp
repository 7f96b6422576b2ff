// Tables that are damaged or are not files at all: what can be read is kept, the first save
// keeps a copy of a damaged file beside it, and nothing that is not a regular file is ever
// waited on or written over.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/store/RowEdit.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "FileFixtures.h"

namespace fs = std::filesystem;

namespace {

// Builds a table file with any kind and count in its header, then one record per name with id 0.
// The count need not match the names, which lets a case claim more rows than it holds.
Bytes MeasureFile(std::uint32_t kind, std::uint32_t count, std::initializer_list<const char16_t*> names) {
    Bytes b;
    PutU32(b, kind);
    PutU32(b, count);
    for (const char16_t* name : names) {
        PutU32(b, 0);
        PutText(b, name);
    }
    return b;
}

// Lists the damaged copies of the measures table in the program folder, sorted by name so the
// first one is stable when there are several.
std::vector<fs::path> DamagedCopies(const ScratchDevice& device) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(device.programFolder))
        if (entry.path().filename().string().rfind("Measures.dat.damaged-", 0) == 0)
            copies.push_back(entry.path());
    std::sort(copies.begin(), copies.end());
    return copies;
}

TMeasure Measure(const char16_t* name) {
    TMeasure m;
    m.name = name;
    return m;
}

}  // namespace

class DamagedTableTest : public ::testing::Test {
protected:
    // Fixes through HANDHELD_NOW the time the store reads, so a damaged copy's name is
    // predictable; TearDown removes it so other tests see the real clock.
    void SetUp() override { setenv("HANDHELD_NOW", "2026-12-13T04:20:00", 1); }
    void TearDown() override { unsetenv("HANDHELD_NOW"); }
    ScratchDevice device{"damaged"};
};

TEST_F(DamagedTableTest, TheFirstSaveKeepsTheDamagedFileBesideItAndTellsOnce) {
    // Cutting 5 bytes ends the file inside the third record, so only two records can be read.
    Bytes cut = MeasureFile(1, 3, {u"tablets", u"drops", u"sachets"});
    cut.resize(cut.size() - 5);
    Bytes trailing = MeasureFile(1, 2, {u"tablets", u"drops"});
    trailing.insert(trailing.end(), {1, 2, 3});
    struct Case {
        const char* name;
        Bytes file;
        int readable;
    };
    const Case cases[] = {
        {"cut short", cut, 2},
        {"bytes after the last record", trailing, 2},
        {"counts more than it holds", MeasureFile(1, 5, {u"tablets", u"drops"}), 2},
        {"another table's kind", MeasureFile(2, 0, {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies from the previous case are removed, so each case finds exactly one copy after its
        // first save.
        for (const auto& copy : DamagedCopies(device))
            fs::remove(copy);
        ScratchDevice::WriteBytes(device.Table("Measures.dat"), c.file);

        CVestaDoc doc;
        doc.LoadTables();
        EXPECT_EQ(doc.m_measures.GetCount(), c.readable) << "what can be read is kept";
        EXPECT_TRUE(doc.WasReadDamaged(TMeasure::kKind));

        // kNewRow appends. The first save of a damaged table makes the copy before writing and
        // reports both the table's file name and the copy's path.
        const SaveResult first = PutRow(doc, doc.m_measures, kNewRow, Measure(u"gel"));
        ASSERT_TRUE(first.Saved());
        EXPECT_EQ(first.damagedTable, u"Measures.dat");
        const auto copies = DamagedCopies(device);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(first.damagedCopy, copies[0].string());
        // The name is the table's file name, then ".damaged-", then the time fixed in SetUp: year,
        // month and day, a dash, then hour and minute.
        EXPECT_EQ(copies[0].filename(), "Measures.dat.damaged-20261213-0420");
        EXPECT_EQ(ScratchDevice::ReadBytes(copies[0]), c.file) << "the copy holds the original bytes";
        struct stat info {};
        ASSERT_EQ(::stat(copies[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // The second save finds the table no longer marked damaged, so it makes no new copy and
        // reports no path.
        const SaveResult second = PutRow(doc, doc.m_measures, kNewRow, Measure(u"spray"));
        ASSERT_TRUE(second.Saved());
        EXPECT_TRUE(second.damagedCopy.empty()) << "told once";
        EXPECT_EQ(DamagedCopies(device).size(), 1u);
    }
}

TEST_F(DamagedTableTest, AnEarlierCopyIsNeverOverwrittenAndASoundTableNeedsNone) {
    // The file counts 2 records but holds one, so it reads damaged; a copy with the name this save
    // would choose already exists.
    ScratchDevice::WriteBytes(device.Table("Measures.dat"), MeasureFile(1, 2, {u"tablets"}));
    ScratchDevice::WriteBytes(device.programFolder / "Measures.dat.damaged-20261213-0420", Bytes{9, 9});
    {
        CVestaDoc doc;
        doc.LoadTables();
        const SaveResult result = PutRow(doc, doc.m_measures, kNewRow, Measure(u"gel"));
        ASSERT_TRUE(result.Saved());
        // The taken name gets "-2" appended, and the earlier copy keeps its bytes.
        EXPECT_EQ(fs::path(result.damagedCopy).filename(), "Measures.dat.damaged-20261213-0420-2");
        EXPECT_EQ(ScratchDevice::ReadBytes(device.programFolder / "Measures.dat.damaged-20261213-0420"),
                  (Bytes{9, 9}));
    }
    // The first document's save left a sound file, so this load is not damaged and its save adds
    // no copy; the planted copy and the "-2" copy make two.
    CVestaDoc sound;
    sound.LoadTables();
    EXPECT_FALSE(sound.WasReadDamaged(TMeasure::kKind));
    const SaveResult result = PutRow(sound, sound.m_measures, kNewRow, Measure(u"spray"));
    EXPECT_TRUE(result.Saved());
    EXPECT_TRUE(result.damagedCopy.empty());
    EXPECT_EQ(DamagedCopies(device).size(), 2u);
}

// A FIFO, a folder or a socket where a table should be: the load neither blocks nor reads it,
// and a save refuses to write over it. The load runs in a child that is given a few seconds:
// a load that waits for a FIFO's writer would never end.
TEST_F(DamagedTableTest, APathThatIsNotARegularFileIsNeitherWaitedOnNorWrittenOver) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path table = device.Table("Measures.dat");
        fs::remove_all(table);
        c.make(table);

        // The load runs in a forked child, so an open that blocks cannot hang the test runner.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action of SIGALRM ends the child by a signal, so WIFEXITED is false in
            // the parent.
            alarm(10);  // a load that blocks ends here, and the test fails
            CVestaDoc doc;
            doc.LoadTables();
            const bool refused = PutRow(doc, doc.m_measures, kNewRow, Measure(u"gel")).status == SaveStatus::NotWritten;
            // _exit leaves without running the exit handlers the child inherited from the parent.
            // Status 0 means nothing was read and the save reported NotWritten.
            _exit(doc.m_measures.GetCount() == 0 && refused ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the load blocked";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat info {};
        // lstat rather than stat, so the path itself is checked and not what it might point to.
        ASSERT_EQ(::lstat(table.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "nothing was written over it";
        // The refused save left no temporary file at the device root.
        EXPECT_FALSE(fs::exists(device.root / "tmp.dat"));
    }
}
