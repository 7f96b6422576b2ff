// What a report costs on the home view: twenty years of diary rows (22 000) put in the list
// and sorted, for the report whose keys are dearest (the blood-pressure date texts, parsed)
// and for the appointments by date and by name; beside them, the program's own share of the
// work (keys, the sorted order, cell texts) without the list.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "device/shell/MainFrm.h"
#include "device/shell/VestaApp.h"
#include "device/shell/VestaView.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceFiles.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

namespace fs = std::filesystem;
using handheld::DateTime;

namespace {

constexpr int kRows = 22000;

struct Program {
    fs::path root;
    std::unique_ptr<CVestaApp> app;
};

Program& TheProgram() {
    static Program program = [] {
        Program p;
        handheld::testing::StartPlatformForTesting();
        p.root = fs::temp_directory_path() / ("report-bench-" + std::to_string(::getpid()));
        fs::create_directories(p.root / "Program Files" / "Heronway");
        setenv("HANDHELD_ROOT", p.root.c_str(), 1);
        handheld::SetModuleFileNameForTesting(u"\\Program Files\\Heronway\\Vesta.exe");
        p.app = std::make_unique<CVestaApp>();
        p.app->InitInstance();
        CVestaDoc& doc = *p.app->GetDocument();
        const char16_t* doctors[] = {u"Dr Zed", u"Dr Adams", u"dr brown", u"Dr Carter", u"Dr Evans"};
        for (int i = 0; i < kRows; ++i) {
            // Rows in no particular order of time, as years of edits leave them.
            const DateTime moment(40000.0 + ((i * 7919) % kRows) * 0.33);
            TBloodPressure reading;
            reading.date = moment.Format();
            reading.asystolic = u"120";
            reading.systolic = u"80";
            reading.pulse = u"66";
            doc.m_bloodPressures.Append(reading);
            TVisitDoctor visit;
            visit.date = moment;
            visit.doctor = doctors[i % 5];
            doc.m_visitDoctors.Append(visit);
        }
        return p;
    }();
    return program;
}

CVestaView& View() {
    auto* frame = static_cast<CMainFrame*>(TheProgram().app->m_pMainWnd);
    return *static_cast<CVestaView*>(frame->GetActiveView());
}

// Sorts the list by the column, ascending, the way a person does: taps on the heading.
void SortBy(CVestaView& view, int mode, int column) {
    view.BuildReport(mode);
    for (int taps = 0; taps < 3; ++taps) {
        const auto& sort = view.GetSortState();
        if (sort.sortColumn == column && sort.sortAscending)
            return;
        handheld::ui::Tap(column == 0 ? 50 : 150, 34);
    }
    std::abort();  // the heading did not answer: the figures would be of another sort
}

void BuildReport(benchmark::State& state, int mode, int column) {
    CVestaView& view = View();
    SortBy(view, mode, column);
    for (auto _ : state)
        view.BuildReport(mode);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BloodPressureReportByDate(benchmark::State& state) { BuildReport(state, kBloodPressureReport, 0); }
void BM_AppointmentReportByDate(benchmark::State& state) { BuildReport(state, kAppointmentReport, 0); }
void BM_AppointmentReportByName(benchmark::State& state) { BuildReport(state, kAppointmentReport, 1); }

// A tap on a heading of a shown 22 000-row report: the list sorts itself with the report's
// comparison (the direction flips with every tap).
void BM_AppointmentReportHeadingTap(benchmark::State& state) {
    CVestaView& view = View();
    SortBy(view, kAppointmentReport, 0);
    for (auto _ : state)
        handheld::ui::Tap(50, 34);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The program's own share of a build: the cell texts of every row, and the keys and
// comparisons of the sort, without the list.
void BM_AppointmentReportOwnWork_CellsKeysAndSort(benchmark::State& state) {
    const CVestaDoc& doc = *TheProgram().app->GetDocument();
    ReportSortKeys keys;
    for (auto _ : state) {
        keys.Clear();
        keys.Prepare(doc, kAppointmentReport, 0);
        const std::vector<std::uintptr_t> order = keys.SortedPositions(true);
        for (std::uintptr_t position : order)
            for (int column = 0; column < 2; ++column)
                benchmark::DoNotOptimize(ReportCellText(doc, kAppointmentReport, static_cast<int>(position), column));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_BloodPressureReportByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentReportByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentReportByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentReportHeadingTap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentReportOwnWork_CellsKeysAndSort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
