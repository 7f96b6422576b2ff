// The doctor's report's model over arbitrary table files. The bytes become one table of a
// device's program folder (the kind in their header picks which, so every diary table and
// the medications and doctors beside them are reached); the report reads the diary from the
// folder and makes its content for a period that holds every date a table can name.
// Whatever the tables hold, that must end without a crash or an allocation larger than the
// bytes, and its output must be one the pages can draw in bounded time:
//   - every reading's and check's value is either one a chart shows or named as not drawn;
//   - the figures are of values the charts show, so they are finite and in range;
//   - visits in the period have passed, planned ones have not, at most five of them;
//   - every chart axis, of the values drawn or of any values at all, has a bounded grid.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/report/ChartScale.h"
#include "tools/report/Diary.h"
#include "tools/report/ReportModel.h"

namespace fs = std::filesystem;

namespace {

// The widest period: every day from 100-01-01 to 9999-12-31.
const ReportPeriod kEveryDay{-657434, 2958465};

const fs::path& ProgramFolder() {
    static const fs::path folder = [] {
        const fs::path root = "/dev/shm/heronway-fuzz-" + std::to_string(::getpid());
        const fs::path program = root / "Program Files" / "Heronway";
        fs::create_directories(program);
        setenv("HANDHELD_ROOT", root.c_str(), 1);
        // Readings keep their moment as the locale's text.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        return program;
    }();
    return folder;
}

void Check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// A chart of these values, as the pages make it: the grid must be bounded and not empty.
void CheckAxis(const std::vector<double>& values, double step) {
    const std::vector<double> grid = GridValues(AxisFor(values, step));
    Check(!grid.empty() && grid.size() <= static_cast<std::size_t>(kMaxGridLines));
}

void CheckFigures(const Figures& f, double low, double high) {
    if (f.count == 0)
        return;
    Check(f.minimum >= low && f.maximum <= high && f.minimum <= f.maximum);
    Check(f.average >= f.minimum - 1e-9 && f.average <= f.maximum + 1e-9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = ProgramFolder();
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    std::uint32_t kind = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        kind |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    std::u16string name = u"Other.dat";
    WithRecordType(kind, [&]<class T>() { name = T::kFileName; });
    {
        std::ofstream out(folder / std::string(name.begin(), name.end()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    const Diary diary = ReadDiary(folder);
    const DateTime now = DateTime::FromParts(2026, 2, 28, 12, 0, 0);
    const ReportContent c = BuildReportContent(diary, kEveryDay, now);

    std::size_t offChart = 0;
    std::vector<double> any;
    for (const DiaryReading& r : c.readings) {
        offChart += !OnChart(Charted::systolic, r.systolic) + !OnChart(Charted::diastolic, r.diastolic)
                    + !OnChart(Charted::pulse, r.pulse);
        any.insert(any.end(), {double(r.systolic), double(r.diastolic), double(r.pulse)});
    }
    for (const DiaryTemperature& t : c.temperatures) {
        offChart += !OnChart(Charted::temperature, t.value);
        any.push_back(t.celsiusValue);
    }
    Check(offChart == c.notDrawn.size());
    for (std::size_t i = 0; i < c.notDrawn.size(); ++i) {
        Check(!OnChart(c.notDrawn[i].what, c.notDrawn[i].value));
        Check(i == 0 || c.notDrawn[i - 1].moment.TimelineDays() <= c.notDrawn[i].moment.TimelineDays());
    }

    CheckFigures(c.systolic, kSystolicRange.low, kSystolicRange.high);
    CheckFigures(c.diastolic, kDiastolicRange.low, kDiastolicRange.high);
    CheckFigures(c.pulse, kPulseRange.low, kPulseRange.high);
    CheckFigures(c.celsius, kCelsiusRange.low, (kFahrenheitRange.high - 32) * 5 / 9);
    Check(c.readingsHigh <= c.readingsCompared && c.readingsCompared <= static_cast<int>(c.readings.size()));

    for (const DiaryVisit& v : c.visits)
        Check(v.moment.TimelineDays() < now.TimelineDays() && kEveryDay.Holds(v.moment));
    Check(c.nextVisits.size() <= static_cast<std::size_t>(kNextVisitsShown));
    for (std::size_t i = 0; i < c.nextVisits.size(); ++i) {
        Check(c.nextVisits[i].moment.TimelineDays() >= now.TimelineDays());
        Check(i == 0 || c.nextVisits[i - 1].moment.TimelineDays() <= c.nextVisits[i].moment.TimelineDays());
    }

    // The charts' axes, as the pages make them from the figures; and from every value read.
    CheckAxis({c.systolic.minimum, c.systolic.maximum, 100, 160}, 20);
    CheckAxis({c.diastolic.minimum, c.diastolic.maximum, 60, 100}, 10);
    CheckAxis({c.pulse.minimum, c.pulse.maximum, 50, 100}, 20);
    CheckAxis({c.celsius.minimum, c.celsius.maximum, 36, 38.5}, 0.5);
    CheckAxis(any, 0.5);
    return 0;
}
