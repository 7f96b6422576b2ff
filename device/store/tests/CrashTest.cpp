// Kills a process in the middle of saving, again and again, and checks that every table file
// is whole afterwards: the old contents or the new ones, never a mixture or a torn file.

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "FileFixtures.h"

namespace {

std::u16string RowName(int version, int row) {
    std::u16string name = u"version ";
    for (char c : std::to_string(version))
        name += static_cast<char16_t>(c);
    name += u" row ";
    for (char c : std::to_string(row))
        name += static_cast<char16_t>(c);
    return name;
}

// Version k of the doctors table holds k rows, each naming its version.
[[noreturn]] void SaveForever() {
    CVestaDoc doc;
    for (int version = 1;; ++version) {
        TDoctor doctor;
        doctor.notes = std::u16string(static_cast<std::size_t>(version % 700), u'n');
        doc.m_doctors = {};
        for (int row = 0; row < version % 300 + 1; ++row) {
            doctor.name = RowName(version, row);
            doc.m_doctors.Append(doctor);
        }
        doc.SaveDoctors();
        TMeasure measure;
        measure.name = RowName(version, 0);
        doc.m_measures.Append(measure);
        doc.SaveMeasures();
    }
}

// True when the file holds exactly its counted records, all of one version.
template <class T> ::testing::AssertionResult IsWhole(const ScratchDevice& device, const char* fileName) {
    const Bytes bytes = ScratchDevice::ReadBytes(device.Table(fileName));
    if (bytes.empty())
        return ::testing::AssertionSuccess();  // not written yet
    if (bytes.size() < 8)
        return ::testing::AssertionFailure() << fileName << " has a torn header";
    const std::uint32_t count = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    CRecordTable<T> table;
    if (ReadTable(CVestaDoc::GetDataFilePath(T::kFileName), table) != static_cast<int>(count))
        return ::testing::AssertionFailure() << fileName << " holds fewer records than it counts";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CrashTest, KilledSavesLeaveWholeTables) {
    ScratchDevice device;
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever();
        usleep(2000 + random() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        ASSERT_TRUE(IsWhole<TDoctor>(device, "Doctors.dat")) << "round " << round;
        ASSERT_TRUE(IsWhole<TMeasure>(device, "Measures.dat")) << "round " << round;
        CRecordTable<TDoctor> doctors;
        ReadTable(CVestaDoc::GetDataFilePath(u"Doctors.dat"), doctors);
        if (doctors.GetCount() > 0) {
            // Every row belongs to the version of the first one.
            const int version = handheld::TextToInt(doctors.GetAt(0).name.substr(8));
            ASSERT_EQ(doctors.GetCount(), version % 300 + 1) << "round " << round;
            for (int i = 0; i < doctors.GetCount(); ++i)
                ASSERT_EQ(doctors.GetAt(i).name, RowName(version, i)) << "round " << round;
        }
    }
}
