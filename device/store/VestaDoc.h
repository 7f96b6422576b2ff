#pragma once
// The program's single document: it owns the nine tables, loads them once when it is
// created, and writes one table's file after each change to it. It never writes anything on
// its own, keeps no modified state and is never saved through the framework's file commands.
//
// Callers change rows through device/store/RowEdit.h (PutRow, RemoveRow), which changes the
// table, writes it, puts memory back when the write fails, and returns what happened.

#include <bitset>
#include <functional>
#include <string>
#include <string_view>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"
#include "device/store/SaveResult.h"
#include "platform/framework/base/Document.h"

class CVestaDoc : public handheld::CDocument {
public:
    CVestaDoc();
    ~CVestaDoc() override;

    // The framework's new-document step: loads every table file. Returns true whatever
    // the outcome of each file. A table's rows are read from the file opened here on the
    // table's first use (CRecordTable::DeferRead); what every caller sees is the same.
    bool OnNewDocument() override { return LoadTables(); }
    // Opens the tables, then runs the load's reminder work (ReminderCheck.h): at once, or,
    // when the document host defers it (DocumentHost::DefersLoadReminderWork), at the first
    // use of the visits or intakes or when the host calls RunPendingReminderWork, whichever
    // comes first. The device's table lock is held from the opening until that work is done.
    bool LoadTables();
    // Runs the load's reminder work if it has not run yet.
    void RunPendingReminderWork();
    bool HasPendingReminderWork() const;
    // Reads now every table still waiting for its first use.
    void ReadEveryTable() const;
    void Serialize(handheld::CArchive& archive) override {}

    static std::u16string GetDataFilePath(std::u16string_view fileName);

    // Writes one table's file. A table that was read damaged is first kept as it was beside
    // it (see SaveResult::damagedCopy); when that copy cannot be made, nothing is written.
    template <class T> SaveResult Write(CRecordTable<T>& table);

    bool SaveMeasures();
    bool SaveMedicines();
    bool SaveBloodPressures();
    bool SaveCheckTemperatures();
    bool SaveDoctors();
    bool SaveTakeMedicines();
    bool SaveVisitDoctors();

    // Whether the table of this kind was read damaged and has not been saved since.
    bool WasReadDamaged(std::uint32_t kind) const;

    CRecordTable<TDoctorType> m_doctorTypes;
    CRecordTable<TMeasure> m_measures;
    CRecordTable<TMedicine> m_medicines;
    CRecordTable<TTemperatureType> m_temperatureTypes;
    CRecordTable<TBloodPressure> m_bloodPressures;
    CRecordTable<TCheckTemperature> m_checkTemperatures;
    CRecordTable<TDoctor> m_doctors;
    CRecordTable<TTakeMedicine> m_takeMedicines;
    CRecordTable<TVisitDoctor> m_visitDoctors;

private:
    // Opens the table's file and leaves its read to the table's first use.
    template <class T> void Load(CRecordTable<T>& table);
    void ReadTableOfKind(std::uint32_t kind) const;
    void RunLoadReminderWork(bool steady);

    std::bitset<10> m_readDamaged;  // by table kind, known once the table is read
    // By table kind: the load's reminder work found no reminder of the table pending, so its
    // rows' flags read 0 once the table is read.
    std::bitset<10> m_clearRemindOnRead;
    std::function<void()> m_pendingReminderWork;
};

// The one document, as every dialog, view and frame command reaches it: the document most
// recently constructed and still alive. Only valid while a document exists.
CVestaDoc& TheDocument();
// The same, or null when there is none.
CVestaDoc* CurrentDocument();
