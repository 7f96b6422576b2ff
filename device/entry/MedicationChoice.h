#pragma once
// The medication drop-down of the intake dialogs (Take Medication, Plan Medication): the
// document's medications in table order, each entry carrying its row as item data, so that the
// selected medication's measure is found even when two names differ only in case.

#include <string>

namespace handheld {
class CComboBox;
}

void FillMedicationChoice(handheld::CComboBox& combo);

// The measure of the selected medication; `shown` (what the dialog shows now) when nothing is
// selected or the entry's row is gone.
std::u16string SelectedMedicationMeasure(const handheld::CComboBox& combo, const std::u16string& shown);
