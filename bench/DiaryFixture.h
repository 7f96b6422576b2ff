// What the benchmarks share: a made-up diary of a given size, the device it is written to, and
// a reporter that keeps each benchmark's times so that ratios can be printed after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CVestaDoc;

namespace bench {

// Points the program's file functions at a scratch device whose Vesta.exe lies in
// \Program Files\Heronway.
void UseDevice(const std::filesystem::path& root);

std::u16string Number(int n);

enum class RowOrder { ByTime, Shuffled };

// The twenty-year diary times scale: 22 000 readings, 20 000 intakes, 5 000 visits with as many
// temperature checks, and 200 doctors. Shuffled rows lie in no particular order of time, as
// years of edits leave them.
void FillDiary(CVestaDoc& doc, int scale, RowOrder order);

// The floor a table save is measured against: the bytes written to `temporary` in one call,
// synced, renamed over `target` and the folder synced. False when the write fell short.
bool WriteSyncReplace(const std::vector<char>& bytes, const std::filesystem::path& temporary,
                      const std::filesystem::path& target);

// Keeps the wall and CPU time per iteration of every benchmark that ran without error.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    std::map<std::string, double> times, cpuTimes;
};

}  // namespace bench
