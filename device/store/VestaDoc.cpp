#include "device/store/VestaDoc.h"

#include "device/store/DocumentHost.h"
#include "device/store/ReminderCheck.h"
#include "device/store/TableFile.h"

namespace {

DocumentHost* g_host = nullptr;

template <class T> void Load(CRecordTable<T>& table) {
    ReadTable(CVestaDoc::GetDataFilePath(T::kFileName), table);
}

template <class T> bool Save(CRecordTable<T>& table) {
    return WriteTable(CVestaDoc::GetDataFilePath(T::kFileName), table);
}

}  // namespace

void SetDocumentHost(DocumentHost* host) { g_host = host; }
DocumentHost* GetDocumentHost() { return g_host; }

CVestaDoc::CVestaDoc() {
    if (g_host)
        g_host->AttachDocument(this);
}

CVestaDoc::~CVestaDoc() = default;

bool CVestaDoc::LoadTables() {
    if (!CDocument::OnNewDocument())
        return false;
    ReminderCheckLoad reminderCheck;
    Load(m_bloodPressures);
    Load(m_checkTemperatures);
    Load(m_doctors);
    Load(m_doctorTypes);
    Load(m_measures);
    Load(m_medicines);
    Load(m_takeMedicines);
    Load(m_temperatureTypes);
    Load(m_visitDoctors);
    return true;
}

std::u16string CVestaDoc::GetDataFilePath(std::u16string_view fileName) {
    return ::GetDataFilePath(fileName);
}

bool CVestaDoc::SaveMeasures() { return Save(m_measures); }
bool CVestaDoc::SaveMedicines() { return Save(m_medicines); }
bool CVestaDoc::SaveBloodPressures() { return Save(m_bloodPressures); }
bool CVestaDoc::SaveCheckTemperatures() { return Save(m_checkTemperatures); }
bool CVestaDoc::SaveDoctors() { return Save(m_doctors); }
bool CVestaDoc::SaveTakeMedicines() { return Save(m_takeMedicines); }
bool CVestaDoc::SaveVisitDoctors() { return Save(m_visitDoctors); }
