/*
 * Fills a medication combo from the document's medicine table, tagging each entry with its row
 * index, and maps the selected entry back through that index to the row's measure.
 */
#include "device/entry/MedicationChoice.h"

#include <cstdint>

#include "device/store/VestaDoc.h"
#include "platform/framework/qt/Controls.h"

void FillMedicationChoice(handheld::CComboBox& combo) {
    const auto& medicines = TheDocument().m_medicines;
    for (int i = 0; i < medicines.GetCount(); ++i) {
        const int entry = combo.AddString(medicines.GetAt(i).name);
        combo.SetItemData(entry, static_cast<std::uintptr_t>(i));
    }
}

std::u16string SelectedMedicationMeasure(const handheld::CComboBox& combo, const std::u16string& shown) {
    const int selected = combo.GetCurSel();
    if (selected < 0)
        return shown;
    const auto& medicines = TheDocument().m_medicines;
    const auto row = combo.GetItemData(selected);
    // A row index beyond the table's current count, as after rows were removed, keeps the shown
    // text.
    if (row < static_cast<std::uintptr_t>(medicines.GetCount()))
        return medicines.GetAt(static_cast<int>(row)).measure;
    return shown;
}
