/*
 * Sets up what the benchmarks share. A scratch device is chosen through the environment before any
 * table is touched, and made-up rows are appended to a document's tables in counts that grow with
 * the scale. Finished benchmarks' times are kept for ratios, and a bare write, sync and rename
 * gives the floor a table save is measured against.
 */
#include "bench/DiaryFixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "device/store/VestaDoc.h"
#include "platform/core/DeviceFiles.h"

namespace bench {

void UseDevice(const std::filesystem::path& root) {
    // The third argument replaces any root already set, so each benchmark can switch devices.
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    handheld::SetModuleFileNameForTesting(u"\\Program Files\\Heronway\\Vesta.exe");
}

// Copies each ASCII character of the decimal form into a char16_t, e.g. 42 gives u"42".
std::u16string Number(int n) {
    std::u16string s;
    for (char c : std::to_string(n))
        s += static_cast<char16_t>(c);
    return s;
}

void FillDiary(CVestaDoc& doc, int scale, RowOrder order) {
    const double start = 38000.0;  // 2004
    const int readings = 22000 * scale, intakes = 20000 * scale, visits = 5000 * scale;
    // Shuffled rows take position (i * 7919) % count, so with 22 000 readings row 1 gets position
    // 7919; by time, row i keeps i.
    auto when = [order](int i, int count) { return order == RowOrder::Shuffled ? (i * 7919) % count : i; };
    for (int i = 0; i < readings; ++i) {
        TBloodPressure r;
        // Readings fall a third of a day apart: position 3 lies one day after start.
        r.date = DateTime(start + when(i, readings) / 3.0).Format();
        r.systolic = Number(70 + i % 30);
        r.asystolic = Number(110 + i % 40);
        r.pulse = Number(60 + i % 25);
        r.notes = i % 10 == 0 ? u"after the morning walk" : u"";
        doc.m_bloodPressures.Append(r);
    }
    for (int i = 0; i < intakes; ++i) {
        TTakeMedicine t;
        t.date = DateTime(start + when(i, intakes) * 0.365);
        t.name = i % 2 ? u"Aspirin" : u"Metformin";
        t.quantity = u"1.00";
        t.remind = i % 3 == 0;
        t.before = i % 3;
        doc.m_takeMedicines.Append(t);
    }
    for (int i = 0; i < visits; ++i) {
        TVisitDoctor v;
        // Visits stay in time order, 1.46 days apart, and each temperature check shares its
        // visit's date.
        v.date = DateTime(start + i * 1.46);
        v.doctor = u"Dr. Doctor " + Number(i % 200);
        v.notes = u"bring the blood test results";
        v.remind = i % 2;
        v.before = i % 8;
        doc.m_visitDoctors.Append(v);
        TCheckTemperature c;
        c.checkdate = DateTime(start + i * 1.46).Format();
        c.value = u"36.60";
        c.type = u"oral";
        doc.m_checkTemperatures.Append(c);
    }
    for (int i = 0; i < 200 * scale; ++i) {
        TDoctor d;
        d.name = u"Dr. Doctor " + Number(i);
        d.address = u"1 Main Street\r\nSpringfield";
        d.phone = u"555-0100";
        d.type = u"General practice";
        doc.m_doctors.Append(d);
    }
}

void TimesReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // A later run with the same name replaces the earlier time.
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
}

bool WriteSyncReplace(const std::vector<char>& bytes, const std::filesystem::path& temporary,
                      const std::filesystem::path& target) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The result reports only whether this single write took every byte.
    const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
    // Syncing the folder makes the rename itself durable.
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
    return whole;
}

}  // namespace bench
