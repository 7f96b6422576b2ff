// Several writers on one device: processes saving different tables at the same time, and a
// writer that cannot get the device's table lock.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceLock.h"
#include "FileFixtures.h"

namespace {

std::uint32_t KindOnDisk(const ScratchDevice& device, const char* fileName) {
    const Bytes bytes = ScratchDevice::ReadBytes(device.Table(fileName));
    if (bytes.size() < 4)
        return 0;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Saves one table again and again with a growing number of rows; after each save the file
// must still be headed by its own kind. Exits 0 when it always was, 1 at the first save that
// failed, 2 at the first file of another kind.
template <class T> [[noreturn]] void SaveRepeatedly(const ScratchDevice& device, int saves) {
    const std::u16string wide = T::kFileName;
    const std::string fileName(wide.begin(), wide.end());
    CRecordTable<T> table;
    for (int i = 0; i < saves; ++i) {
        T row;
        table.Append(row);
        if (!WriteTable(CVestaDoc::GetDataFilePath(T::kFileName), table))
            _exit(1);
        if (KindOnDisk(device, fileName.c_str()) != T::kKind)
            _exit(2);
    }
    _exit(0);
}

template <class T> pid_t StartWriter(const ScratchDevice& device, int saves) {
    const pid_t child = fork();
    if (child == 0)
        SaveRepeatedly<T>(device, saves);
    return child;
}

int ExitCode(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(WritersTest, ProcessesSavingDifferentTablesAtOnceKeepEveryTableItsKind) {
    ScratchDevice device("writers");
    constexpr int kSaves = 200;
    const pid_t doctors = StartWriter<TDoctor>(device, kSaves);
    const pid_t measures = StartWriter<TMeasure>(device, kSaves);
    const pid_t visits = StartWriter<TVisitDoctor>(device, kSaves);
    ASSERT_GT(doctors, 0);
    ASSERT_GT(measures, 0);
    ASSERT_GT(visits, 0);
    EXPECT_EQ(ExitCode(doctors), 0);
    EXPECT_EQ(ExitCode(measures), 0);
    EXPECT_EQ(ExitCode(visits), 0);

    CRecordTable<TDoctor> doctorRows;
    CRecordTable<TMeasure> measureRows;
    CRecordTable<TVisitDoctor> visitRows;
    EXPECT_EQ(ReadTable(CVestaDoc::GetDataFilePath(u"Doctors.dat"), doctorRows), kSaves);
    EXPECT_EQ(ReadTable(CVestaDoc::GetDataFilePath(u"Measures.dat"), measureRows), kSaves);
    EXPECT_EQ(ReadTable(CVestaDoc::GetDataFilePath(u"VisitDoctors.dat"), visitRows), kSaves);
    EXPECT_FALSE(std::filesystem::exists(device.root / "tmp.dat"));
}

TEST(WritersTest, AWriteThatCannotGetTheDeviceLockFailsAndLeavesTheTable) {
    ScratchDevice device("writers-locked");
    CRecordTable<TMeasure> table;
    TMeasure measure;
    measure.name = u"tablets";
    table.Append(measure);
    const std::u16string path = CVestaDoc::GetDataFilePath(u"Measures.dat");
    ASSERT_TRUE(WriteTable(path, table));
    const Bytes before = ScratchDevice::ReadBytes(device.Table("Measures.dat"));

    // Another process holds the lock until it is told to let go.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open((device.root / handheld::kTablesLockName).c_str(), O_RDONLY | O_CREAT, 0600);
        flock(fd, LOCK_EX);
        char c = 0;
        write(pipeFds[1], &c, 1);
        pause();
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);

    handheld::DeviceLock::SetDefaultWaitForTesting(std::chrono::milliseconds(100));
    table.Append(measure);
    const bool written = WriteTable(path, table);
    handheld::DeviceLock::SetDefaultWaitForTesting({});
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(pipeFds[0]);
    close(pipeFds[1]);

    EXPECT_FALSE(written);
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), before);
    // Once the holder is gone the lock is free again.
    EXPECT_TRUE(WriteTable(path, table));
}

TEST(WritersTest, TheLockNestsWithinOneProcess) {
    ScratchDevice device("writers-nested");
    handheld::DeviceLock outer(handheld::kTablesLockName, std::chrono::milliseconds(100));
    ASSERT_TRUE(outer.Held());
    CRecordTable<TMeasure> table;
    EXPECT_TRUE(WriteTable(CVestaDoc::GetDataFilePath(u"Measures.dat"), table));
}
