// Each figure of the diary against its floor, measured side by side in the same run, at 1x,
// 2x, 4x and 8x the twenty-year diary (22 000 readings, 20 000 intakes, 5 000 visits,
// 5 000 temperature checks, 200 doctors), so that the ratios show whether the work grows
// linearly with the diary:
//
//   load of all nine tables         vs  a tight whole-file decoder into the same records;
//   save one reading                vs  writing the same bytes + fsync + rename + folder fsync;
//   save an intake with its         vs  the same save without the reminder steps;
//     reminder
//   the reminder check at load      vs  the same load with no check
//     (an empty notification store);
//   a report, command to painted    vs  the same rows in a virtual list (a model over the
//     list                              sorted positions, cells made when shown);
//   start-up of Vesta.exe to the    vs  the same start-up on an empty device;
//     painted home screen
//   the same start-up with a pending reminder (the visits and intakes are then read and checked
//     at start), and a start-up that opens the four reports before it quits (every table
//     read: the work the first use of each table pays), beside the same floor.
//
// The ratios are printed after the table of results. The machine is shared: compare the
// ratios of one run, not absolute times across runs.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/DiaryFixture.h"
#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderService.h"
#include "device/entry/ReminderSwap.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/MainFrm.h"
#include "device/shell/Reports.h"
#include "device/shell/VestaApp.h"
#include "device/shell/VestaView.h"
#include "device/store/DocumentHost.h"
#include "device/store/ReminderCheck.h"
#include "device/store/RowEdit.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/Text.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

extern char** environ;

namespace fs = std::filesystem;

using namespace bench;

namespace {

const int kScales[] = {1, 2, 4, 8};

fs::path g_base;            // every device of the run lies under it
fs::path g_vesta;           // the program, for the start-up figures

fs::path DeviceRoot(int scale) { return g_base / ("diary-x" + std::to_string(scale)); }
fs::path EmptyDeviceRoot() { return g_base / "empty"; }
// The diary with one more visit, still ahead, whose reminder is pending.
fs::path PendingReminderRoot(int scale) { return g_base / ("diary-x" + std::to_string(scale) + "-reminder"); }
fs::path ProgramFolder(const fs::path& root) { return root / "Program Files" / "Heronway"; }

// A document that does not become the application's: the report figures keep theirs.
class DetachedDocument {
public:
    DetachedDocument() : host_(GetDocumentHost()) {
        SetDocumentHost(nullptr);
        doc_ = std::make_unique<CVestaDoc>();
        SetDocumentHost(host_);
    }
    CVestaDoc& operator*() { return *doc_; }
    CVestaDoc* operator->() { return doc_.get(); }

private:
    DocumentHost* host_;
    std::unique_ptr<CVestaDoc> doc_;
};

void WriteDiary(int scale, const fs::path& root) {
    UseDevice(root);
    fs::create_directories(ProgramFolder(root));
    DetachedDocument doc;
    FillDiary(*doc, scale, RowOrder::Shuffled);
    doc->SaveBloodPressures();
    doc->SaveTakeMedicines();
    doc->SaveVisitDoctors();
    doc->SaveCheckTemperatures();
    doc->SaveDoctors();
}

// Makes `root` the device, holding a copy of the diary's tables at `scale` and no
// notifications; loads there keep the flags the files hold.
void UseCopyOfDiary(int scale, const fs::path& root) {
    fs::create_directories(ProgramFolder(root));
    fs::copy(ProgramFolder(DeviceRoot(scale)), ProgramFolder(root),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(root / "notifications.db");
    UseDevice(root);
    SetPendingReminderCheck(nullptr);
}

// Appends `row` to `table`, writes the table and schedules the row's reminder.
template <class T> bool AppendWithReminder(CVestaDoc& doc, CRecordTable<T>& table, const T& row) {
    table.Append(row);
    std::u16string text;
    row.GetReminderText(text);
    return doc.Write(table).Saved() &&
           ReminderService::SetReminder(row.GetReminderTitle(), text, row.date, std::max(0, LeadTimeMinutes(row.before)));
}

// The diary's tables, one visit with a reminder in the year 2100 added, and that reminder
// pending in the device's notification store.
void WritePendingReminderDiary(int scale) {
    UseCopyOfDiary(scale, PendingReminderRoot(scale));
    DetachedDocument doc;
    doc->OnNewDocument();
    TVisitDoctor visit;
    visit.date = DateTime::FromParts(2100, 1, 4, 9, 30, 0);
    visit.doctor = u"Dr. Doctor 7";
    visit.remind = 1;
    visit.before = 0;
    if (!AppendWithReminder(*doc, doc->m_visitDoctors, visit))
        std::fprintf(stderr, "the diary with a pending reminder was not written\n");
}

// --- Loading -------------------------------------------------------------------------------

void LoadOnce(benchmark::State& state) {
    DetachedDocument doc;
    doc->OnNewDocument();
    // Every table is read on its first use; the load's figure is all nine read.
    doc->ReadEveryTable();
    if (doc->m_bloodPressures.GetCount() != 22000 * state.range(0))
        state.SkipWithError("the diary did not load whole");
    benchmark::DoNotOptimize(doc->m_visitDoctors.GetCount());
}

void BM_Load(benchmark::State& state) {
    UseDevice(DeviceRoot(static_cast<int>(state.range(0))));
    SetPendingReminderCheck(nullptr);
    for (auto _ : state)
        LoadOnce(state);
}

// The floor: each file read whole with one call, then decoded straight from memory into the
// same records, the tables reserved to their counts.
class TightDecoder {
public:
    explicit TightDecoder(const std::vector<unsigned char>& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Ok() const { return ok_; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    void operator()(const char*, std::int32_t& v) { Take(&v, 4); }
    void operator()(const char*, DateTime& v) {
        Take(&v.status, 4);
        Take(&v.days, 8);
    }
    void operator()(const char*, std::u16string& text) {
        // Every text of the diary is tagged UTF-16 with a short length.
        if (end_ - p_ < 4 || p_[0] != 0xFF || p_[1] != 0xFE || p_[2] != 0xFF || p_[3] == 0xFF) {
            ok_ = false;
            return;
        }
        const std::size_t n = p_[3];
        p_ += 4;
        if (static_cast<std::size_t>(end_ - p_) < n * 2) {
            ok_ = false;
            return;
        }
        text.assign(reinterpret_cast<const char16_t*>(p_), n);
        p_ += n * 2;
    }

private:
    void Take(void* out, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) {
            ok_ = false;
            return;
        }
        std::memcpy(out, p_, n);
        p_ += n;
    }
    const unsigned char* p_;
    const unsigned char* end_;
    bool ok_ = true;
};

template <class T> void DecodeFile(std::vector<unsigned char>& bytes, CRecordTable<T>& table) {
    const std::u16string path = CVestaDoc::GetDataFilePath(T::kFileName);
    const int fd = ::open(handheld::ToHostPath(path).c_str(), O_RDONLY);
    if (fd < 0)
        return;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(size));
    const bool read = ::pread(fd, bytes.data(), bytes.size(), 0) == size;
    ::close(fd);
    if (!read)
        return;
    TightDecoder decoder(bytes);
    if (decoder.U32() != T::kKind)
        return;
    const std::uint32_t count = decoder.U32();
    table.Reserve(static_cast<int>(count));
    for (std::uint32_t i = 0; i < count && decoder.Ok(); ++i) {
        T record;
        T::Fields(record, decoder);
        if (decoder.Ok())
            table.Append(std::move(record));
    }
}

void BM_LoadFloor_TightDecoder(benchmark::State& state) {
    UseDevice(DeviceRoot(static_cast<int>(state.range(0))));
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        DetachedDocument doc;
        DecodeFile(bytes, doc->m_bloodPressures);
        DecodeFile(bytes, doc->m_checkTemperatures);
        DecodeFile(bytes, doc->m_doctors);
        DecodeFile(bytes, doc->m_doctorTypes);
        DecodeFile(bytes, doc->m_measures);
        DecodeFile(bytes, doc->m_medicines);
        DecodeFile(bytes, doc->m_takeMedicines);
        DecodeFile(bytes, doc->m_temperatureTypes);
        DecodeFile(bytes, doc->m_visitDoctors);
        if (doc->m_bloodPressures.GetCount() != 22000 * state.range(0))
            state.SkipWithError("the floor did not decode the diary");
    }
}

// The load with the program's reminder check installed, over a store that holds nothing.
void BM_LoadWithReminderCheck_EmptyStore(benchmark::State& state) {
    UseDevice(DeviceRoot(static_cast<int>(state.range(0))));
    ReminderService::InstallLoadCheck();
    for (auto _ : state)
        LoadOnce(state);
    SetPendingReminderCheck(nullptr);
}

// --- Saving --------------------------------------------------------------------------------

void BM_SaveOneReading(benchmark::State& state) {
    UseDevice(DeviceRoot(static_cast<int>(state.range(0))));
    SetPendingReminderCheck(nullptr);
    DetachedDocument doc;
    doc->OnNewDocument();
    doc->ReadEveryTable();
    int i = 0;
    for (auto _ : state) {
        doc->m_bloodPressures.GetAt(0).notes = Number(i++ % 10);
        if (!doc->SaveBloodPressures())
            state.SkipWithError("save failed");
    }
}

void BM_SaveFloor_WriteSyncRename(benchmark::State& state) {
    const fs::path root = DeviceRoot(static_cast<int>(state.range(0)));
    const fs::path table = ProgramFolder(root) / "BloodPressures.dat";
    std::vector<char> bytes(fs::file_size(table));
    {
        std::ifstream in(table, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path temporary = root / "floor.tmp";
    const fs::path target = ProgramFolder(root) / "floor.dat";
    for (auto _ : state) {
        if (!bench::WriteSyncReplace(bytes, temporary, target))
            state.SkipWithError("write failed");
    }
    fs::remove(target);
}

// An intake saved with a new lead time, through its reminder steps as the intake dialog saves
// it, against the same save without them. The intake is one of Aspirin still ahead, its
// reminder pending. No load check clears the diary's flags here, so every third intake keeps
// its flag: at 8x, intakes reach into the next century, and the steps look through the most
// rows sharing the reminder's text that a diary can hold.
void SaveIntake(benchmark::State& state, bool withReminderSteps) {
    const int scale = static_cast<int>(state.range(0));
    UseCopyOfDiary(scale, g_base / ("intake-save-x" + std::to_string(scale)));
    DetachedDocument doc;
    doc->OnNewDocument();
    TTakeMedicine intake;
    intake.date = DateTime::FromParts(2100, 1, 4, 8, 0, 0);
    intake.name = u"Aspirin";
    intake.quantity = u"1.00";
    intake.remind = 1;
    intake.before = 1;
    if (!AppendWithReminder(*doc, doc->m_takeMedicines, intake))
        state.SkipWithError("the intake was not set up");
    const int last = doc->m_takeMedicines.GetCount() - 1;
    for (auto _ : state) {
        intake.before = intake.before == 1 ? 2 : 1;
        SaveResult result;
        if (withReminderSteps) {
            ReminderSwap reminder(doc->m_takeMedicines, last, intake);
            result = PutRow(*doc, doc->m_takeMedicines, last, intake, &reminder);
        } else {
            result = PutRow(*doc, doc->m_takeMedicines, last, intake);
        }
        if (!result.Saved())
            state.SkipWithError("save failed");
    }
}

void BM_SaveIntakeWithReminder(benchmark::State& state) { SaveIntake(state, true); }
void BM_SaveIntakeFloor_WithoutReminderSteps(benchmark::State& state) { SaveIntake(state, false); }

// --- Reports -------------------------------------------------------------------------------

struct Program {
    fs::path root;
    std::unique_ptr<CVestaApp> app;
    int scale = 0;
};

Program& TheProgram() {
    static Program program = [] {
        Program p;
        handheld::testing::StartPlatformForTesting();
        p.root = g_base / "program";
        fs::create_directories(ProgramFolder(p.root));
        UseDevice(p.root);
        p.app = std::make_unique<CVestaApp>();
        p.app->InitInstance();
        return p;
    }();
    return program;
}

// The program's document holding the diary at the scale.
CVestaDoc& ProgramDocument(int scale) {
    Program& program = TheProgram();
    CVestaDoc& doc = *program.app->GetDocument();
    if (program.scale != scale) {
        doc.m_bloodPressures = {};
        doc.m_checkTemperatures = {};
        doc.m_doctors = {};
        doc.m_takeMedicines = {};
        doc.m_visitDoctors = {};
        FillDiary(doc, scale, RowOrder::Shuffled);
        program.scale = scale;
    }
    return doc;
}

// The report from its command to the list painted on the screen.
void CommandToPaintedList(benchmark::State& state, int mode, handheld::UINT command) {
    ProgramDocument(static_cast<int>(state.range(0)));
    auto* frame = static_cast<CMainFrame*>(TheProgram().app->m_pMainWnd);
    auto& view = *static_cast<CVestaView*>(frame->GetActiveView());
    if (view.GetSortState().sortColumn != 0 || !view.GetSortState().sortAscending)
        state.SkipWithError("the report would not be sorted by date, oldest first");
    for (auto _ : state) {
        const std::string error = handheld::ui::SendCommand(command);
        handheld::ui::Settle();
        if (!error.empty() || view.GetReportMode() != mode)
            state.SkipWithError("the report did not show");
    }
    handheld::ui::SendCommand(IDC_CLOSE);
}

void BM_BloodPressureReport(benchmark::State& state) {
    CommandToPaintedList(state, kBloodPressureReport, ID_REPORTS_VIEWBLOODPRESSURE);
}
void BM_IntakeReport(benchmark::State& state) {
    CommandToPaintedList(state, kMedicationReport, ID_REPORTS_MEDICATIONSCHEDULE);
}

// The floor of a report: the same sorted rows in a model over their table positions, shown
// in a plain view of the list's size; a cell's text is made only when the view paints it.
class VirtualReportModel : public QAbstractTableModel {
public:
    void Show(const CVestaDoc& doc, int mode, std::vector<std::uintptr_t> positions) {
        beginResetModel();
        doc_ = &doc;
        mode_ = mode;
        positions_ = std::move(positions);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(positions_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const std::u16string text =
            ReportCellText(*doc_, mode_, static_cast<int>(positions_[index.row()]), index.column());
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Date/Time") : QString::fromStdU16String(ReportValueTitle(mode_));
    }

private:
    const CVestaDoc* doc_ = nullptr;
    int mode_ = kNoReport;
    std::vector<std::uintptr_t> positions_;
};

void VirtualListFloor(benchmark::State& state, int mode) {
    const CVestaDoc& doc = ProgramDocument(static_cast<int>(state.range(0)));
    VirtualReportModel model;
    QWidget window;
    window.resize(240, 250);
    QTreeView list(&window);
    list.setGeometry(0, 0, 240, 250);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setModel(&model);
    window.show();
    ReportSortKeys keys;
    for (auto _ : state) {
        keys.Clear();
        keys.Prepare(doc, mode, 0);
        model.Show(doc, mode, keys.SortedPositions(true));
        list.header()->resizeSection(0, 100);
        list.header()->resizeSection(1, 150);
        handheld::ui::Settle();
    }
}

void BM_BloodPressureReportFloor_VirtualList(benchmark::State& state) { VirtualListFloor(state, kBloodPressureReport); }
void BM_IntakeReportFloor_VirtualList(benchmark::State& state) { VirtualListFloor(state, kMedicationReport); }

// --- Start-up ------------------------------------------------------------------------------

// Vesta.exe from its start to the painted home screen: its script runs once the event loop
// is idle, after the first paint, and quits at once. The time of record is the CPU time the
// program took (user and system), which a busy machine does not inflate; the wall time is
// shown beside it.
void StartUp(benchmark::State& state, const fs::path& root, const char* scriptName = "quit.txt") {
    const fs::path script = g_base / scriptName;
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HANDHELD_", 9) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            variables.push_back(*e);
    variables.push_back("HANDHELD_ROOT=" + root.string());
    variables.push_back("HANDHELD_SCRIPT=" + script.string());
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = g_vesta.string();
    char* argv[] = {program.data(), nullptr};
    double wall = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        struct rusage usage {};
        const auto started = std::chrono::steady_clock::now();
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0
            || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("Vesta.exe did not start and quit cleanly");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    }
    state.counters["wall_ms"] = benchmark::Counter(1000 * wall / static_cast<double>(state.iterations()));
}

void BM_StartUp(benchmark::State& state) { StartUp(state, DeviceRoot(static_cast<int>(state.range(0)))); }
void BM_StartUpFloor_EmptyDevice(benchmark::State& state) { StartUp(state, EmptyDeviceRoot()); }
// With a reminder pending, the load reads the visits and intakes at once to check them.
void BM_StartUpWithPendingReminder(benchmark::State& state) {
    StartUp(state, PendingReminderRoot(static_cast<int>(state.range(0))));
}
// The start, the four reports opened one after the other, then quit: every table is read.
void BM_StartUpThenEveryReport(benchmark::State& state) {
    StartUp(state, DeviceRoot(static_cast<int>(state.range(0))), "reports.txt");
}

void Scaled(benchmark::internal::Benchmark* b) {
    for (int scale : kScales)
        b->Arg(scale);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Load)->Apply(Scaled);
BENCHMARK(BM_LoadFloor_TightDecoder)->Apply(Scaled);
BENCHMARK(BM_LoadWithReminderCheck_EmptyStore)->Apply(Scaled);
BENCHMARK(BM_SaveOneReading)->Apply(Scaled)->UseRealTime();
BENCHMARK(BM_SaveFloor_WriteSyncRename)->Apply(Scaled)->UseRealTime();
BENCHMARK(BM_SaveIntakeWithReminder)->Apply(Scaled)->UseRealTime();
BENCHMARK(BM_SaveIntakeFloor_WithoutReminderSteps)->Apply(Scaled)->UseRealTime();
BENCHMARK(BM_BloodPressureReport)->Apply(Scaled);
BENCHMARK(BM_BloodPressureReportFloor_VirtualList)->Apply(Scaled);
BENCHMARK(BM_IntakeReport)->Apply(Scaled);
BENCHMARK(BM_IntakeReportFloor_VirtualList)->Apply(Scaled);
BENCHMARK(BM_StartUp)->Apply(Scaled)->UseManualTime();
BENCHMARK(BM_StartUpFloor_EmptyDevice)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUpWithPendingReminder)->Apply(Scaled)->UseManualTime();
BENCHMARK(BM_StartUpThenEveryReport)->Apply(Scaled)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // `floor_bench --write-diary <device folder> <scale>` only writes the diary there, for
    // measuring the program on it (bench/peak-memory.sh).
    if (argc == 4 && std::string(argv[1]) == "--write-diary") {
        const int scale = std::atoi(argv[3]);
        if (scale < 1) {
            std::fprintf(stderr, "floor_bench: the scale must be 1 or more\n");
            return 2;
        }
        WriteDiary(scale, fs::absolute(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    g_base = fs::temp_directory_path() / ("heronway-floor-bench-" + std::to_string(::getpid()));
    g_vesta = fs::canonical("/proc/self/exe").parent_path() / "Vesta.exe";
    fs::create_directories(ProgramFolder(EmptyDeviceRoot()));
    if (!std::getenv("XDG_RUNTIME_DIR")) {  // Qt's complaint about it would fill the output
        fs::create_directories(g_base / "runtime");
        fs::permissions(g_base / "runtime", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (g_base / "runtime").c_str(), 1);
    }
    std::ofstream(g_base / "quit.txt") << "quit\n";
    std::ofstream(g_base / "reports.txt") << "command " << ID_REPORTS_VIEWBLOODPRESSURE << "\ncommand "
                                          << ID_REPORTS_VIEWTEMPERATURE << "\ncommand " << ID_REPORTS_VIEWAPPOINTMENTS
                                          << "\ncommand " << ID_REPORTS_MEDICATIONSCHEDULE << "\nquit\n";
    for (int scale : kScales) {
        WriteDiary(scale, DeviceRoot(scale));
        WritePendingReminderDiary(scale);
    }
    for (int scale : kScales) {
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(ProgramFolder(DeviceRoot(scale))))
            bytes += entry.file_size();
        std::printf("Diary x%d: %ju bytes in the table files\n", scale, bytes);
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // In-process work is compared by CPU time, which other load on the machine hardly moves;
    // a save by wall time, since waiting for the disk is its point; a start-up by the CPU
    // time of the started program (its "manual" time).
    auto ratio = [&](const std::string& a, const std::string& b, bool cpu) {
        auto& times = cpu ? reporter.cpuTimes : reporter.times;
        const char* measure = a.find("manual_time") != std::string::npos ? "the program's CPU" : cpu ? "CPU" : "wall";
        if (times.count(a) && times.count(b) && times[b] > 0)
            std::printf("%-44s %6.2fx %s (%s)\n", a.c_str(), times[a] / times[b], b.c_str(), measure);
    };
    std::printf("\nRatios (time of the first over time of the second):\n");
    for (int scale : kScales) {
        const std::string x = "/" + std::to_string(scale);
        ratio("BM_Load" + x, "BM_LoadFloor_TightDecoder" + x, true);
        ratio("BM_LoadWithReminderCheck_EmptyStore" + x, "BM_Load" + x, true);
        ratio("BM_SaveOneReading" + x + "/real_time", "BM_SaveFloor_WriteSyncRename" + x + "/real_time", false);
        ratio("BM_SaveIntakeWithReminder" + x + "/real_time", "BM_SaveIntakeFloor_WithoutReminderSteps" + x + "/real_time",
              false);
        ratio("BM_BloodPressureReport" + x, "BM_BloodPressureReportFloor_VirtualList" + x, true);
        ratio("BM_IntakeReport" + x, "BM_IntakeReportFloor_VirtualList" + x, true);
        ratio("BM_StartUp" + x + "/manual_time", "BM_StartUpFloor_EmptyDevice/0/manual_time", false);
        ratio("BM_StartUpWithPendingReminder" + x + "/manual_time", "BM_StartUpFloor_EmptyDevice/0/manual_time", false);
        ratio("BM_StartUpThenEveryReport" + x + "/manual_time", "BM_StartUpFloor_EmptyDevice/0/manual_time", false);
    }
    TheProgram().app.reset();
    fs::remove_all(g_base);
    return 0;
}
