#include "device/store/VestaDoc.h"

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
    bool damaged = false;
    ReadTable(GetDataFilePath(T::kFileName), table, &damaged);
    m_readDamaged[T::kKind] = damaged;
}

template <class T> SaveResult CVestaDoc::Write(CRecordTable<T>& table) {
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
    // No other writer on the device changes a table or its reminders while this load reads
    // them and looks for reminders that no row holds any more. Without the lock in time the
    // tables are read all the same, and that look is left for another start.
    handheld::DeviceLock lock(handheld::kTablesLockName);
    Load(m_bloodPressures);
    Load(m_checkTemperatures);
    Load(m_doctors);
    Load(m_doctorTypes);
    Load(m_measures);
    Load(m_medicines);
    Load(m_takeMedicines);
    Load(m_temperatureTypes);
    Load(m_visitDoctors);
    // Whether each visit's and intake's reminder is still pending, over the loaded tables.
    RunLoadReminderCheck(m_visitDoctors, m_takeMedicines, lock.Held());
    return true;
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
