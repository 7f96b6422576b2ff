#include "device/store/VestaDoc.h"

#include <memory>
#include <type_traits>

#include "device/store/DamagedCopy.h"
#include "device/store/DocumentHost.h"
#include "device/store/ReminderCheck.h"
#include "device/store/TableFile.h"
#include "platform/core/DeviceLock.h"

namespace {

DocumentHost* g_host = nullptr;
CVestaDoc* g_current = nullptr;

}  // namespace

void SetDocumentHost(DocumentHost* host) { g_host = host; }
DocumentHost* GetDocumentHost() { return g_host; }

CVestaDoc& TheDocument() { return *g_current; }
CVestaDoc* CurrentDocument() { return g_current; }

CVestaDoc::CVestaDoc() {
    g_current = this;
    if (g_host)
        g_host->AttachDocument(this);
}

CVestaDoc::~CVestaDoc() {
    if (g_current == this)
        g_current = nullptr;
}

template <class T> void CVestaDoc::Load(CRecordTable<T>& table) {
    m_readDamaged[T::kKind] = false;
    m_clearRemindOnRead[T::kKind] = false;
    auto file = std::make_shared<handheld::DeviceFile>();
    if (!file->OpenForReading(GetDataFilePath(T::kFileName)))
        return;  // missing, or not a regular file: the table stays empty
    table.DeferRead([this, file](CRecordTable<T>& rows) {
        bool damaged = false;
        ReadTable(*file, rows, &damaged);
        file->Close();
        m_readDamaged[T::kKind] = damaged;
        if constexpr (std::is_same_v<T, TVisitDoctor> || std::is_same_v<T, TTakeMedicine>) {
            // Nobody sees these rows before the load's reminder work has run over them.
            RunPendingReminderWork();
            if (m_clearRemindOnRead[T::kKind])
                ClearRemindFlags(rows);
            m_clearRemindOnRead[T::kKind] = false;
        }
    });
}

void CVestaDoc::ReadTableOfKind(std::uint32_t kind) const {
    switch (kind) {
    case TMeasure::kKind: m_measures.Settle(); break;
    case TMedicine::kKind: m_medicines.Settle(); break;
    case TDoctorType::kKind: m_doctorTypes.Settle(); break;
    case TBloodPressure::kKind: m_bloodPressures.Settle(); break;
    case TTemperatureType::kKind: m_temperatureTypes.Settle(); break;
    case TCheckTemperature::kKind: m_checkTemperatures.Settle(); break;
    case TDoctor::kKind: m_doctors.Settle(); break;
    case TTakeMedicine::kKind: m_takeMedicines.Settle(); break;
    case TVisitDoctor::kKind: m_visitDoctors.Settle(); break;
    default: break;
    }
}

bool CVestaDoc::WasReadDamaged(std::uint32_t kind) const {
    ReadTableOfKind(kind);
    return kind < m_readDamaged.size() && m_readDamaged[kind];
}

template <class T> SaveResult CVestaDoc::Write(CRecordTable<T>& table) {
    table.Settle();  // whether it was read damaged is known once it is read
    SaveResult result;
    const std::u16string path = GetDataFilePath(T::kFileName);
    if (m_readDamaged[T::kKind]) {
        // The first save would make the loss of the unread part permanent: keep the file as
        // it was beside it, and tell the person once. Without the copy, nothing is written.
        std::string copy;
        if (!KeepDamagedCopy(path, copy))
            return SaveResult{SaveStatus::NotWritten, {}, {}};
        m_readDamaged[T::kKind] = false;
        result.damagedTable = T::kFileName;
        result.damagedCopy = copy;
    }
    if (!WriteTable(path, table))
        result.status = SaveStatus::NotWritten;
    return result;
}

template SaveResult CVestaDoc::Write(CRecordTable<TMeasure>&);
template SaveResult CVestaDoc::Write(CRecordTable<TMedicine>&);
template SaveResult CVestaDoc::Write(CRecordTable<TBloodPressure>&);
template SaveResult CVestaDoc::Write(CRecordTable<TCheckTemperature>&);
template SaveResult CVestaDoc::Write(CRecordTable<TDoctor>&);
template SaveResult CVestaDoc::Write(CRecordTable<TTakeMedicine>&);
template SaveResult CVestaDoc::Write(CRecordTable<TVisitDoctor>&);

bool CVestaDoc::LoadTables() {
    if (!CDocument::OnNewDocument())
        return false;
    m_pendingReminderWork = nullptr;
    // No other writer on the device changes a table or its reminders from the moment this
    // load opens them until its reminder work has looked for reminders that no row holds any
    // more. Without the lock in time the tables are opened all the same, and that look is left
    // for another start.
    auto lock = std::make_shared<handheld::DeviceLock>(handheld::kTablesLockName);
    // Each table file is opened now and read on the table's first use: the home screen shows
    // no rows, so start-up does not wait for them. Every writer replaces a table file by
    // renaming a new one over it, so the file opened here keeps the bytes it has now, and a
    // table read later holds what the device held when the program started.
    Load(m_bloodPressures);
    Load(m_checkTemperatures);
    Load(m_doctors);
    Load(m_doctorTypes);
    Load(m_measures);
    Load(m_medicines);
    Load(m_takeMedicines);
    Load(m_temperatureTypes);
    Load(m_visitDoctors);
    // The reminder work may wait for the notification store and reads the tables with
    // reminders. The program runs it once its window is shown; it runs before that when the
    // visits or intakes are used first, so no row is ever seen before it.
    m_pendingReminderWork = [this, lock] { RunLoadReminderWork(lock->Held()); };
    if (!g_host || !g_host->DefersLoadReminderWork())
        RunPendingReminderWork();
    return true;
}

void CVestaDoc::RunPendingReminderWork() {
    if (!m_pendingReminderWork)
        return;
    // Moved out first: the work reads the tables, whose reads come back here.
    const std::function<void()> work = std::move(m_pendingReminderWork);
    m_pendingReminderWork = nullptr;
    work();
}

bool CVestaDoc::HasPendingReminderWork() const { return static_cast<bool>(m_pendingReminderWork); }

void CVestaDoc::RunLoadReminderWork(bool steady) {
    ReminderWork bracket(m_visitDoctors, m_takeMedicines);
    // Whether each visit's and intake's reminder is still pending. A table none of whose
    // reminders can be pending (no pending notification carries its title, nothing to
    // schedule again) has every row's flag read 0 and waits for its first use like the
    // others (or has them cleared now, when this work runs at its first use); otherwise it is
    // read now and checked.
    const LoadReminderPlan reminders = PlanLoadReminderWork(steady);
    using enum LoadReminderWork;
    auto clear = [this](auto& table, LoadReminderWork work) {
        using Row = typename std::decay_t<decltype(table)>::Record;
        if (work != ClearOnRead)
            return;
        if (table.HasDeferredRead())
            m_clearRemindOnRead[Row::kKind] = true;
        else
            ClearRemindFlags(table);
    };
    clear(m_takeMedicines, reminders.intakes);
    clear(m_visitDoctors, reminders.visits);
    if (reminders.visits == OverRowsNow || reminders.intakes == OverRowsNow) {
        // A table left for later holds no row the check would leave a reminder, so the steps
        // see it as empty.
        CRecordTable<TVisitDoctor> noVisits;
        CRecordTable<TTakeMedicine> noIntakes;
        RunLoadReminderCheck(reminders.visits == OverRowsNow ? m_visitDoctors : noVisits,
                             reminders.intakes == OverRowsNow ? m_takeMedicines : noIntakes, steady);
    }
}

void CVestaDoc::ReadEveryTable() const {
    for (std::uint32_t kind = 1; kind <= 9; ++kind)
        ReadTableOfKind(kind);
}

std::u16string CVestaDoc::GetDataFilePath(std::u16string_view fileName) {
    return ::GetDataFilePath(fileName);
}

bool CVestaDoc::SaveMeasures() { return Write(m_measures).Saved(); }
bool CVestaDoc::SaveMedicines() { return Write(m_medicines).Saved(); }
bool CVestaDoc::SaveBloodPressures() { return Write(m_bloodPressures).Saved(); }
bool CVestaDoc::SaveCheckTemperatures() { return Write(m_checkTemperatures).Saved(); }
bool CVestaDoc::SaveDoctors() { return Write(m_doctors).Saved(); }
bool CVestaDoc::SaveTakeMedicines() { return Write(m_takeMedicines).Saved(); }
bool CVestaDoc::SaveVisitDoctors() { return Write(m_visitDoctors).Saved(); }
