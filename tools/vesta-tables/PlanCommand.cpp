/*
 * Runs the `plan` and `unplan` commands. Each checks its options first, then finds the device's
 * program folder, takes the writer guard and the tables lock, and reads the intakes table whole
 * into an IntakesForChange. The change then goes to the batch functions (AppendIntakes,
 * WithdrawIntakes) with a writer from ToolWriter that calls WriteRows. The guard and the lock live
 * in the returned object until the command returns, so they cover both the read and the write.
 * Refusals print one line and exit 1 through Refuse; a wrong command line exits 2 through Usage.
 */
#include "PlanCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandArguments.h"
#include "TableText.h"
#include "device/reminders/MedicationPlan.h"
#include "device/reminders/PlanBatch.h"
#include "device/store/TableFile.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/DeviceLock.h"
#include "platform/core/ProgramGuard.h"
#include "platform/core/Text.h"

namespace fs = std::filesystem;
using handheld::DateTime;

namespace {

// Printed after the message of every `plan` command-line error.
constexpr const char* kPlanUsage =
    "usage: vesta-tables plan --medication NAME --quantity Q --at HH:MM[,HH:MM...]\n"
    "                         --from YYYY-MM-DD (--days N | --until YYYY-MM-DD) [--lead 0|15|30]\n"
    "                         [DEVICE-FOLDER]\n";
constexpr const char* kUnplanUsage = "usage: vesta-tables unplan --medication NAME --from YYYY-MM-DD [DEVICE-FOLDER]\n";

// Exit status 1 is for arguments that parsed but were refused, and for files that could not be
// read or written.
int Refuse(const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n";
    return 1;
}

// Exit status 2 is for a malformed command line; the usage text follows the message so the user
// sees the expected form.
int Usage(const char* usage, const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n" << usage << "Try 'vesta-tables --help' for more.\n";
    return 2;
}

using Arguments = CommandArguments;

// "--name VALUE" for the allowed names, each at most once, and at most one device folder.
std::optional<Arguments> Parse(const char* command, int argc, char** argv, const std::vector<std::string>& allowed,
                               std::string& error) {
    // The device folder may be left out; FindProgramFolder then falls back to the device root when
    // the operand is empty.
    return ParseCommandArguments({command, allowed, "device folder", /*operandRequired=*/false, /*optionsOnce=*/true},
                                 argc, argv, error);
}

// A day as YYYY-MM-DD; nothing when the text is no calendar day.
std::optional<DateTime> ParseDay(const std::string& text) {
    // The trailing %c catches text after the day, so only a return of 3 means the text ended right
    // after the day field.
    int year = 0, month = 0, day = 0;
    char end = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3
        || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Calendar checks are left to FromParts: a day such as "2026-02-30" passes the scan but comes
    // back without a valid status.
    const DateTime moment = DateTime::FromParts(year, month, day, 0, 0, 0);
    if (moment.status != DateTime::valid)
        return std::nullopt;
    return moment;
}

// The program folder of the device: DEVICE-FOLDER names the device root or the program folder
// itself; without it, the installed program under the device root (HANDHELD_ROOT). The folder
// must hold `needed`.
bool FindProgramFolder(const std::string& argument, const char* needed, fs::path& folder, std::string& error) {
    // An empty argument means no folder was given on the command line.
    const fs::path given = argument.empty() ? handheld::DeviceRoot() : fs::path(argument);
    std::error_code ec;
    // The installed program folder is tried before the given folder itself, so it wins when both
    // hold `needed`; a filesystem error on a candidate counts as not found.
    for (const fs::path& candidate : {given / "Program Files" / "Heronway", given}) {
        if (fs::is_regular_file(candidate / needed, ec)) {
            // Stored absolute and normalized because the table paths are built from it and later
            // mapped to device paths.
            folder = fs::absolute(candidate).lexically_normal();
            return true;
        }
    }
    error = given.string() + " holds no " + needed + ", neither in itself nor in its Program Files/Heronway folder";
    return false;
}

// Reads a table whole; false with the reason when it does not read to its end (writing it back
// would lose the records that could not be read). A missing file is an empty table.
template <class T> bool ReadWhole(const fs::path& hostPath, CRecordTable<T>& table, std::string& error) {
    // A device that has no TakeMedicines.dat yet can still be planned for: it starts from an empty
    // table.
    if (!fs::exists(hostPath))
        return true;
    std::uint32_t kind = 0, counted = 0;
    if (!ReadTableHeader(hostPath.string(), kind, counted, error))
        return false;
    // The kind check stops a file of another table, saved under this name, from being read as T's
    // records.
    if (kind != T::kKind)
        return error = hostPath.string() + " holds table kind " + std::to_string(kind) + ", not "
                       + std::to_string(T::kKind),
               false;
    // ReadTable returns how many records it could read. A count below the header's means a rewrite
    // would drop the unread ones, so the change is refused.
    if (static_cast<std::uint32_t>(ReadTable(UseFolderAsDevice(hostPath.string()), table)) != counted)
        return error = hostPath.string() + " is damaged (it counts " + std::to_string(counted)
                       + " records but fewer can be read)",
               false;
    return true;
}

// The device's intakes opened for a change. Vesta keeps its tables in memory and would save
// them back over the change, so the device's program guard is held for as long as this lives,
// and the tables' lock too, so that no other writer changes them between this read and the
// write.
struct IntakesForChange {
    // The program folder, which also holds Medicines.dat for `plan`.
    fs::path folder;
    fs::path file;
    // The device path from UseFolderAsDevice; setting it also sets HANDHELD_ROOT for the process.
    std::u16string devicePath;  // also chooses the reminders' device
    std::optional<handheld::WriterGuard> guard;
    // Optional members let OpenIntakesForChange take the guard first and the lock only once the
    // guard allows it. Members are destroyed in reverse order, so the lock is released before the
    // guard.
    std::optional<handheld::DeviceLock> lock;
    CRecordTable<TTakeMedicine> intakes;
};

// Finds the program folder (it must hold `needed`), takes the guard and the lock and reads the
// intakes; nothing, with the refusal's one line in `error`, when one of them fails.
std::unique_ptr<IntakesForChange> OpenIntakesForChange(const std::string& argument, const char* needed,
                                                       std::string& error) {
    // Kept on the heap so the guard and the lock stay in one place and are released only when the
    // caller's pointer goes, after the write.
    auto opened = std::make_unique<IntakesForChange>();
    if (!FindProgramFolder(argument, needed, opened->folder, error))
        return nullptr;
    opened->file = opened->folder / "TakeMedicines.dat";
    opened->devicePath = UseFolderAsDevice(opened->file.string());
    // The guard is emplaced only after UseFolderAsDevice has set HANDHELD_ROOT for this file's
    // device. Allows fails with its reason, for example while Vesta runs there.
    if (!opened->guard.emplace().Allows(error))
        return error += "; nothing was written", nullptr;
    // Held is false when another writer already holds the lock, and nothing is read in that case.
    if (!opened->lock.emplace(handheld::kTablesLockName).Held())
        return error = "another program is writing the tables of this device; nothing was written", nullptr;
    // The table is read only after the lock is held, so the rows the batch changes are the ones
    // that will be overwritten.
    if (!ReadWhole(opened->file, opened->intakes, error))
        return error += "; nothing was written", nullptr;
    return opened;
}

// The intakes table's writer for the batch: the store's own table write, with its reason kept.
IntakeTableWriter ToolWriter(const std::u16string& devicePath, std::string& error) {
    // `error` is captured by reference, so WriteRows' message ends up in the caller's string,
    // where Outcome reads it. A write that succeeds returns the default SaveResult; a failed one
    // returns NotWritten.
    return [devicePath, &error](CRecordTable<TTakeMedicine>& table) {
        if (WriteRows(devicePath, table, error))
            return SaveResult{};
        return SaveResult{SaveStatus::NotWritten, {}, {}};
    };
}

// A reminder failure gets its own line. Any other failure uses the writer's message, or a general
// one when the writer left `error` empty.
std::string Outcome(const SaveResult& result, const std::string& error) {
    if (result.status == SaveStatus::ReminderNotSet)
        return "a reminder could not be scheduled in the notification store; nothing was written";
    return (error.empty() ? std::string("the intakes table could not be written") : error) + "; nothing was written";
}

// Minutes only, matching the HH:MM form in which --at gives the times.
std::string MomentText(const DateTime& moment) {
    handheld::DateTimeParts p;
    moment.GetParts(p);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return text;
}

}  // namespace

// Every option is checked before the device is opened, so a bad argument never takes the guard or
// the lock.
int RunPlanCommand(int argc, char** argv) {
    std::string error;
    const auto args = Parse("plan", argc, argv,
                            {"--medication", "--quantity", "--at", "--from", "--days", "--until", "--lead"}, error);
    if (!args)
        return Usage(kPlanUsage, error);
    for (const char* required : {"--medication", "--quantity", "--at", "--from"})
        if (!args->options.count(required))
            return Usage(kPlanUsage, std::string("plan wants ") + required);
    const bool hasDays = args->options.count("--days") != 0, hasUntil = args->options.count("--until") != 0;
    // One test refuses both the case where both are given and the case where neither is.
    if (hasDays == hasUntil)
        return Usage(kPlanUsage, "plan wants either --days or --until");
    const auto& o = args->options;

    MedicationPlan plan;
    if (!ParseClockTimes(o.at("--at"), plan.times, error))
        return Refuse("--at: " + error);
    const auto from = ParseDay(o.at("--from"));
    if (!from)
        return Refuse("--from \"" + o.at("--from") + "\" is not a day (YYYY-MM-DD)");
    plan.firstDay = *from;
    if (hasDays) {
        const std::string& text = o.at("--days");
        long long days = 0;
        // An out-of-range number is clamped to kMaxPlanRows + 1, as is any large number that does
        // fit, e.g. "5000000000". The count then fits in an int and still exceeds the row limit,
        // so the plan's own checks refuse it.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
        if (ec == std::errc::result_out_of_range)
            days = kMaxPlanRows + 1LL;
        else if (ec != std::errc() || end != text.data() + text.size() || days < 1)
            return Refuse("--days \"" + text + "\" is not a number of days (1 or more)");
        plan.days = static_cast<int>(std::min<long long>(days, kMaxPlanRows + 1LL));
    } else {
        const auto until = ParseDay(o.at("--until"));
        if (!until)
            return Refuse("--until \"" + o.at("--until") + "\" is not a day (YYYY-MM-DD)");
        // A count of zero from DaysFromTo is taken to mean that --until lies before --from.
        if (DaysFromTo(*from, *until) == 0)
            return Refuse("--until " + o.at("--until") + " lies before --from " + o.at("--from"));
        plan.days = DaysFromTo(*from, *until);
    }
    const std::string quantityText = o.at("--quantity");
    // A decimal point whatever the locale, as the import reads quantities.
    const auto [quantityEnd, quantityError] =
        std::from_chars(quantityText.data(), quantityText.data() + quantityText.size(), plan.quantity);
    // The range test is written as a negation so that a parsed "nan" fails both comparisons and is
    // refused; "inf" fails the upper bound.
    if (quantityError != std::errc() || quantityEnd != quantityText.data() + quantityText.size()
        || !(plan.quantity >= 0.001 && plan.quantity <= 10000000.0))
        return Refuse("--quantity \"" + quantityText + "\" is not a quantity from 0.001 to 10000000");
    if (o.count("--lead")) {
        const std::string& lead = o.at("--lead");
        // Only these three exact strings pass, so std::stoi below cannot throw.
        if (lead != "0" && lead != "15" && lead != "30")
            return Refuse("--lead \"" + lead + "\" is none of 0, 15 and 30 (minutes before the intake)");
        plan.leadMinutes = std::stoi(lead);
    }

    // Medicines.dat is required to find the folder because the medication is looked up there next.
    const auto opened = OpenIntakesForChange(args->operand, "Medicines.dat", error);
    if (!opened)
        return Refuse(error);
    CRecordTable<TMedicine> medicines;
    // Read whole with its kind checked, just as the intakes are.
    if (!ReadWhole(opened->folder / "Medicines.dat", medicines, error))
        return Refuse(error + "; nothing was written");
    const std::u16string asked = handheld::Utf8ToUtf16(o.at("--medication"));
    // An empty name back means Medicines.dat has no entry matching the given name.
    plan.medication = MedicationNamed(medicines, asked);
    if (plan.medication.empty())
        return Refuse("unknown medication \"" + o.at("--medication")
                      + "\": Medicines.dat has no medication of that name");
    // A non-empty message from PlanProblem refuses the plan before any row is built.
    if (const std::string problem = PlanProblem(plan); !problem.empty())
        return Refuse(problem + "; nothing was written");

    const std::vector<TTakeMedicine> rows = PlannedIntakes(plan);
    // Cleared so that a message left over from an earlier step cannot be reported as the write's
    // reason.
    error.clear();
    const SaveResult result = AppendIntakes(opened->intakes, rows, ToolWriter(opened->devicePath, error));
    if (!result.Saved())
        return Refuse(Outcome(result, error));
    // The daylight-saving notes come only after a successful save, and on stderr, because stdout
    // carries nothing here.
    for (const DateTime& skipped : ClockSkips(rows))
        std::cerr << "vesta-tables: note: " << MomentText(skipped)
                  << " does not occur on this clock (it goes forward that night); the intake keeps that time"
                  << (plan.leadMinutes == kNoReminder ? "" : " and its reminder comes when the clock passes it")
                  << "\n";
    std::cerr << "vesta-tables: " << rows.size() << (rows.size() == 1 ? " intake" : " intakes") << " of "
              << handheld::Utf16ToUtf8(plan.medication) << " planned in " << opened->file.string() << "\n";
    return 0;
}

// Same sequence as `plan`, but without the quantity and time checks and without the medication
// lookup.
int RunUnplanCommand(int argc, char** argv) {
    std::string error;
    const auto args = Parse("unplan", argc, argv, {"--medication", "--from"}, error);
    if (!args)
        return Usage(kUnplanUsage, error);
    for (const char* required : {"--medication", "--from"})
        if (!args->options.count(required))
            return Usage(kUnplanUsage, std::string("unplan wants ") + required);
    const auto& o = args->options;
    const auto from = ParseDay(o.at("--from"));
    if (!from)
        return Refuse("--from \"" + o.at("--from") + "\" is not a day (YYYY-MM-DD)");

    // The folder must already hold TakeMedicines.dat, so a device with no intakes table is refused
    // with FindProgramFolder's message.
    const auto opened = OpenIntakesForChange(args->operand, "TakeMedicines.dat", error);
    if (!opened)
        return Refuse(error);

    const std::string medication = o.at("--medication");
    error.clear();
    // The current time goes to WithdrawIntakes, which the help text says never withdraws an intake
    // whose moment has passed.
    const Withdrawal withdrawn = WithdrawIntakes(opened->intakes, handheld::Utf8ToUtf16(medication), *from, DateTime::Now(),
                                                 ToolWriter(opened->devicePath, error));
    if (!withdrawn.result.Saved())
        return Refuse(Outcome(withdrawn.result, error));
    // A withdrawal that removed zero intakes still exits 0 and reports "0 intakes".
    std::cerr << "vesta-tables: " << withdrawn.rows << (withdrawn.rows == 1 ? " intake" : " intakes") << " of "
              << medication << " withdrawn from " << o.at("--from") << " on\n";
    return 0;
}
