/*
 * Tests the document against a scratch device: which tables a load fills from the seed files, what
 * missing or foreign files do, registration with the document host, rows read after the load, and
 * whether memory matches the file after saves, deletions, edits and injected failures. Doctor rows
 * are compared through Names, which joins names with semicolons so that both order and count show.
 * The other side of the comparison is DoctorsOnDisk, which reads the file afresh.
 */
#include <gtest/gtest.h>

#include "device/store/DocumentHost.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "FileFixtures.h"

namespace fs = std::filesystem;
using handheld::faults::Operation;

namespace {

// Copies the three shipped tables from the directory that HERONWAY_SEED_DIR names into the scratch
// device; the other six table files stay absent.
void InstallSeedTables(const ScratchDevice& device) {
    for (const char* name : {"Measures.dat", "TemperatureTypes.dat", "DoctorTypes.dat"})
        fs::copy_file(fs::path(HERONWAY_SEED_DIR) / name, device.Table(name));
}

TDoctor Doctor(const char16_t* name) {
    TDoctor d;
    d.name = name;
    d.type = u"Other";
    return d;
}

std::u16string Names(const CRecordTable<TDoctor>& table) {
    std::u16string names;
    for (const auto& row : table)
        names += row.name + u";";
    return names;
}

// Reads into a fresh table, so the result reflects only the file and not the document's memory.
std::u16string DoctorsOnDisk() {
    CRecordTable<TDoctor> table;
    ReadTable(CVestaDoc::GetDataFilePath(u"Doctors.dat"), table);
    return Names(table);
}

}  // namespace

class DocumentTest : public ::testing::Test {
protected:
    ScratchDevice device;
};

TEST_F(DocumentTest, FreshInstallationHoldsTheShippedTables) {
    InstallSeedTables(device);
    CVestaDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The seed counts are 35 doctor types, 15 measures and 5 temperature types; every table
    // without a seed file loads empty.
    EXPECT_EQ(doc.m_doctorTypes.GetCount(), 35);
    EXPECT_EQ(doc.m_measures.GetCount(), 15);
    EXPECT_EQ(doc.m_temperatureTypes.GetCount(), 5);
    EXPECT_EQ(doc.m_measures.GetAt(0).name, u"tablets");
    EXPECT_EQ(doc.m_measures.GetAt(14).name, u"sachets");
    EXPECT_EQ(doc.m_doctorTypes.GetAt(0).name, u"Other");
    for (int count : {doc.m_medicines.GetCount(), doc.m_bloodPressures.GetCount(),
                      doc.m_checkTemperatures.GetCount(), doc.m_doctors.GetCount(),
                      doc.m_takeMedicines.GetCount(), doc.m_visitDoctors.GetCount()})
        EXPECT_EQ(count, 0);
    // Loading leaves the framework's modified flag clear.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, NoTableFilesAtAllStillLoads) {
    CVestaDoc doc;
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_measures.GetCount(), 0);
}

TEST_F(DocumentTest, AMissingOrForeignFileLeavesOnlyThatTableEmpty) {
    InstallSeedTables(device);
    // "Measures.dat" headed by kind 2.
    Bytes foreign = ScratchDevice::ReadBytes(device.Table("Measures.dat"));
    // Overwrites the low byte of the header's kind, so the file no longer matches the measures
    // table and reads empty while the other seed tables still load.
    foreign[0] = 2;
    ScratchDevice::WriteBytes(device.Table("Measures.dat"), foreign);
    CVestaDoc doc;
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_measures.GetCount(), 0);
    EXPECT_EQ(doc.m_doctors.GetCount(), 0);
    EXPECT_EQ(doc.m_doctorTypes.GetCount(), 35);
    EXPECT_EQ(doc.m_temperatureTypes.GetCount(), 5);
}

TEST_F(DocumentTest, RegistersWithTheApplication) {
    struct Host : DocumentHost {
        void AttachDocument(CVestaDoc* d) override { document = d; }
        CVestaDoc* document = nullptr;
    } host;
    // The host is set before construction because the constructor attaches the document then;
    // resetting it afterwards keeps later tests from reaching this stack object.
    SetDocumentHost(&host);
    CVestaDoc doc;
    SetDocumentHost(nullptr);
    EXPECT_EQ(host.document, &doc);
}

// The tables are read on their first use, not at load: whatever another writer does to a
// table file in between (every writer replaces the file whole), the table holds what the
// device held when the document was loaded, and its own next save starts from those rows.
TEST_F(DocumentTest, ATableReadAfterTheLoadHoldsWhatTheFileHeldAtTheLoad) {
    struct Case {
        const char* what;
        void (*change)(const std::u16string& path);
    };
    const Case cases[] = {
        {"replaced by another writer",
         [](const std::u16string& path) {
             CRecordTable<TDoctor> other;
             other.Append(Doctor(u"Other"));
             ASSERT_TRUE(WriteTable(path, other));
         }},
        {"deleted", [](const std::u16string& path) { ASSERT_TRUE(handheld::DeleteFile(path)); }},
    };
    for (const Case& c : cases) {
        const std::u16string path = CVestaDoc::GetDataFilePath(u"Doctors.dat");
        {
            CRecordTable<TDoctor> atLoad;
            atLoad.Append(Doctor(u"A"));
            atLoad.Append(Doctor(u"B"));
            ASSERT_TRUE(WriteTable(path, atLoad));
        }
        CVestaDoc doc;
        doc.OnNewDocument();
        // The file changes after the load but before any use of m_doctors, so the rows come from
        // the file as it was at the load.
        c.change(path);
        EXPECT_EQ(Names(doc.m_doctors), u"A;B;") << c.what;
        doc.m_doctors.Append(Doctor(u"C"));
        ASSERT_TRUE(doc.SaveDoctors()) << c.what;
        EXPECT_EQ(DoctorsOnDisk(), u"A;B;C;") << c.what;
    }
}

TEST_F(DocumentTest, DeletingARowWritesTheRestInOrder) {
    CVestaDoc doc;
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"})
        doc.m_doctors.Append(Doctor(name));
    // Removing index 2 drops "C", and the later rows move down before the save writes them.
    doc.m_doctors.RemoveAt(2);
    ASSERT_TRUE(doc.SaveDoctors());
    EXPECT_EQ(DoctorsOnDisk(), u"A;B;D;E;");
}

TEST_F(DocumentTest, EditingInPlaceKeepsTheRowsPosition) {
    CVestaDoc doc;
    for (const char16_t* name : {u"A", u"B", u"C"})
        doc.m_doctors.Append(Doctor(name));
    doc.m_doctors.GetAt(1) = Doctor(u"Z");
    ASSERT_TRUE(doc.SaveDoctors());
    EXPECT_EQ(DoctorsOnDisk(), u"A;Z;C;");
}

// The change protocol of every caller: change, write, undo when the write fails. Whichever
// write, sync or rename fails, the table in memory and the file on disk must agree afterwards.
TEST_F(DocumentTest, UndoAfterAFailedWriteKeepsMemoryAndDiskTogether) {
    CVestaDoc doc;
    // 400 rows with a long name make the file large enough to need several buffer flushes, so each
    // operation is called more than once and each call can be made to fail.
    for (int i = 0; i < 400; ++i)  // a table that needs several buffer flushes
        doc.m_doctors.Append(Doctor(u"Doctor with a rather long name to fill the buffer"));
    ASSERT_TRUE(doc.SaveDoctors());

    for (Operation op : {Operation::Write, Operation::Sync, Operation::Rename}) {
        for (bool edit : {false, true}) {
            // FailNth makes only the n-th call of the operation fail; n grows until the save
            // succeeds, which means every call of that operation in one save has been failed once.
            for (int n = 1; n < 100; ++n) {
                const std::u16string memoryBefore = Names(doc.m_doctors);
                const int last = doc.m_doctors.GetCount() - 1;
                // Kept so that row 0 can be put back if the save of an edit fails.
                const TDoctor workingCopy = doc.m_doctors.GetAt(0);
                if (edit)
                    doc.m_doctors.GetAt(0) = Doctor(u"Changed");
                else
                    doc.m_doctors.Append(Doctor(u"New"));

                handheld::faults::FailNth(op, n);
                const bool saved = doc.SaveDoctors();
                handheld::faults::Reset();
                // A failed save leaves the file as it was, so undoing in memory must bring the
                // names back to both the earlier memory and the file; for an append, last + 1 is
                // the index Append gave the new row, because last was taken before it.
                if (!saved) {
                    if (edit)
                        doc.m_doctors.GetAt(0) = workingCopy;
                    else
                        doc.m_doctors.RemoveAt(last + 1);
                    EXPECT_EQ(Names(doc.m_doctors), memoryBefore);
                }
                EXPECT_EQ(Names(doc.m_doctors), DoctorsOnDisk()) << static_cast<int>(op) << " " << n;
                if (saved)
                    break;
            }
            // A successful edit saved "Changed" as row 0, so restoring and saving gives the next
            // round the starting row it copies. Appended rows stay, so the table grows by one for
            // each successful append round.
            if (edit) {  // put row 0 back for the next round
                doc.m_doctors.GetAt(0) = Doctor(u"Doctor with a rather long name to fill the buffer");
                ASSERT_TRUE(doc.SaveDoctors());
            }
        }
    }
}
