#pragma once
// The program's single document: it owns the nine tables, loads them once when it is
// created, and writes one table's file after each change to it. It never writes anything on
// its own, keeps no modified state and is never saved through the framework's file commands.
//
// Change protocol for every caller: keep a working copy of a row before changing it in
// place; change the table (assign to a row, or Append); call the table's Save operation; if
// it returns false, undo: restore the row from the working copy, or remove the last row.

#include <string>
#include <string_view>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"
#include "platform/framework/base/Document.h"

class CVestaDoc : public handheld::CDocument {
public:
    CVestaDoc();
    ~CVestaDoc() override;

    // The framework's new-document step: loads every table file. Returns true whatever
    // the outcome of each file.
    bool OnNewDocument() override { return LoadTables(); }
    bool LoadTables();
    void Serialize(handheld::CArchive& archive) override {}

    static std::u16string GetDataFilePath(std::u16string_view fileName);

    bool SaveMeasures();
    bool SaveMedicines();
    bool SaveBloodPressures();
    bool SaveCheckTemperatures();
    bool SaveDoctors();
    bool SaveTakeMedicines();
    bool SaveVisitDoctors();

    CRecordTable<TDoctorType> m_doctorTypes;
    CRecordTable<TMeasure> m_measures;
    CRecordTable<TMedicine> m_medicines;
    CRecordTable<TTemperatureType> m_temperatureTypes;
    CRecordTable<TBloodPressure> m_bloodPressures;
    CRecordTable<TCheckTemperature> m_checkTemperatures;
    CRecordTable<TDoctor> m_doctors;
    CRecordTable<TTakeMedicine> m_takeMedicines;
    CRecordTable<TVisitDoctor> m_visitDoctors;
};
