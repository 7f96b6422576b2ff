#pragma once
// The three tables shipped with the program, as rows.

#include "device/store/RecordTable.h"
#include "device/store/Records.h"

CRecordTable<TMeasure> ShippedMeasures();
CRecordTable<TTemperatureType> ShippedTemperatureTypes();
CRecordTable<TDoctorType> ShippedDoctorTypes();
