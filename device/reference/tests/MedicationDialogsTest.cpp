// The Medication List and Modify Medication dialogs run in-process on a scratch device: what
// the list shows and how it moves, adding and changing a medication, the measure combo, and
// failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "device/reference/MedicationListDlg.h"
#include "device/reference/ModifyMedicationDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/seed/SeedTables.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/FaultInjection.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

// The UI test layer's description of the control with this id.
ui::ControlState Control(UINT id) { return ui::DescribeControl(ui::FindControl(id)); }
// The text that control currently shows.
std::u16string TextOf(UINT id) { return Control(id).text; }

using Fields = std::vector<std::u16string>;

// Same order as ShownFields, so shown and stored rows compare directly.
Fields FieldsOf(const TMedicine& m) { return {m.name, m.measure, m.notes}; }

// What the list shows, in record order.
Fields ShownFields() { return {TextOf(IDC_NAME), TextOf(IDC_MEASURECOMBO), TextOf(IDC_NOTES)}; }

// Table rows as field vectors, for comparing memory with the file.
std::vector<Fields> Rows(const CRecordTable<TMedicine>& table) {
    std::vector<Fields> rows;
    for (const auto& row : table)
        rows.push_back(FieldsOf(row));
    return rows;
}

}  // namespace

class MedicationDialogsTest : public DialogTest {
protected:
    MedicationDialogsTest() : DialogTest("medications") {}

    // Appends to memory only. The notes hold a CRLF and the name, so each row's notes differ and
    // multi-line text is checked.
    void AddMedicine(const char16_t* name, const char16_t* measure = u"tablets") {
        TMedicine medicine;
        medicine.name = name;
        medicine.measure = measure;
        medicine.notes = std::u16string(u"after meals\r\n") + name;
        doc->m_medicines.Append(medicine);
    }

    // Appended in the order given; the editor's combo sorts them.
    void AddMeasures(const std::vector<const char16_t*>& names) {
        for (const char16_t* name : names) {
            TMeasure measure;
            measure.name = name;
            doc->m_measures.Append(measure);
        }
    }

    // Reads Medicines.dat back so a test can check that the dialog wrote what memory holds.
    std::vector<Fields> RowsOnDisk() {
        CRecordTable<TMedicine> table;
        ReadTable(CVestaDoc::GetDataFilePath(u"Medicines.dat"), table);
        return Rows(table);
    }

    fs::path MedicinesFile() const { return device.Table("Medicines.dat"); }

    // Queues the script for the next modal dialog, the list, then runs the list.
    std::intptr_t RunList(hht::ModalScript script) {
        CMedicationListDlg list;
        hht::RunNextModal(std::move(script));
        return list.DoModal();
    }

    // An editIndex of -1 leaves m_editMode false and adds a row; any other value edits row
    // editIndex.
    std::intptr_t RunEditor(hht::ModalScript script, int editIndex = -1) {
        CModifyMedicationDlg editor;
        if (editIndex >= 0) {
            editor.m_editMode = true;
            editor.m_editedIndex = editIndex;
        }
        hht::RunNextModal(std::move(script));
        return editor.DoModal();
    }

};

// Unlike the doctor list, an empty medication list asks for nothing.
TEST_F(MedicationDialogsTest, AnEmptyListShowsEmptyFieldsWithoutAPromptAndIgnoresMovesAndEdit) {
    // Measures exist but no medication does; the list's combo holds only the shown row's measure,
    // so it stays empty.
    AddMeasures({u"tablets", u"drops"});
    RunList([&](CDialog& dlg) {
        const Fields empty{u"", u"", u""};
        EXPECT_EQ(ShownFields(), empty);
        EXPECT_TRUE(Control(IDC_MEASURECOMBO).items.empty());
        // With no rows each move sees a count of zero, and the index stays -1.
        for (UINT command : {IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST}) {
            ui::Click(command);
            EXPECT_EQ(ShownFields(), empty) << command;
            EXPECT_EQ(static_cast<CMedicationListDlg&>(dlg).CurrentIndex(), -1) << command;
        }
        // Edit must not open the editor on a row that does not exist: a script queued for a
        // dialog is still waiting afterwards.
        hht::RunNextModal([](CDialog&) {});
        ui::Click(IDC_EDIT);
        EXPECT_TRUE(DialogIsOpen(IDD_MEDICATIONLIST));
        EXPECT_TRUE(hht::ModalScriptPending()) << "Edit opened a dialog";
        // Consumes the pending script so that no later modal dialog takes it.
        if (hht::ModalScriptPending()) {
            CDialog drain(IDD_ABOUTBOX);
            drain.DoModal();
        }
    });
    // No prompt and no message of any kind.
    EXPECT_TRUE(hht::ShownMessages().empty());
    EXPECT_EQ(doc->m_medicines.GetCount(), 0);
}

// The disabled combo holds the shown medication's measure as its only entry, also a measure
// the measures table no longer has.
TEST_F(MedicationDialogsTest, MovesStopAtEitherEndAndTheComboShowsOnlyTheStoredMeasure) {
    AddMeasures({u"tablets", u"drops"});
    AddMedicine(u"Aspirin", u"tablets");
    AddMedicine(u"Betadine", u"gel");  // "gel" is not in the measures table
    AddMedicine(u"Codeine", u"drops");
    struct Step {
        UINT command;
        const char16_t* name;
        const char16_t* measure;
    };
    // Previous at row 0 and Next at row 2 stay put; First and Last jump to either end.
    const Step steps[] = {
        {IDC_PREVIOUS, u"Aspirin", u"tablets"}, {IDC_NEXT, u"Betadine", u"gel"},
        {IDC_NEXT, u"Codeine", u"drops"},       {IDC_NEXT, u"Codeine", u"drops"},
        {IDC_FIRST, u"Aspirin", u"tablets"},    {IDC_LAST, u"Codeine", u"drops"},
        {IDC_PREVIOUS, u"Betadine", u"gel"},    {IDC_PREVIOUS, u"Aspirin", u"tablets"},
        {IDC_PREVIOUS, u"Aspirin", u"tablets"},
    };
    RunList([&](CDialog&) {
        EXPECT_EQ(ShownFields(), FieldsOf(doc->m_medicines.GetAt(0))) << "opens on the first medication";
        // The list's combo only displays the measure and cannot be changed.
        EXPECT_FALSE(Control(IDC_MEASURECOMBO).enabled);
        int n = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE("step " + std::to_string(n++));
            ui::Click(step.command);
            EXPECT_EQ(TextOf(IDC_NAME), step.name);
            const ui::ControlState combo = Control(IDC_MEASURECOMBO);
            // One item, selected at index 0, whether or not the measures table has it.
            EXPECT_EQ(combo.items, std::vector<std::u16string>{step.measure});
            EXPECT_EQ(combo.selection, 0);
            EXPECT_EQ(combo.text, step.measure);
        }
        ui::Click(IDC_LAST);
        // Last again, checking every field of the row.
        EXPECT_EQ(ShownFields(), FieldsOf(doc->m_medicines.GetAt(2))) << "every field of the row";
    });
}

TEST_F(MedicationDialogsTest, NewWithOkShowsTheNewLastMedicationAndWithCancelLeavesTheList) {
    doc->m_measures = ShippedMeasures();
    AddMedicine(u"Aspirin");
    AddMedicine(u"Betadine");
    RunList([&](CDialog& dlg) {
        // Betadine is shown, so Cancel's effect on the shown row can be checked.
        ui::Click(IDC_NEXT);
        hht::RunNextModal([](CDialog&) {
            ui::SetText(IDC_NAME, u"Mistake");
            ui::Click(IDCANCEL);
        });
        ui::Click(IDC_NEW);
        EXPECT_EQ(TextOf(IDC_NAME), u"Betadine") << "Cancel leaves the medication shown";
        EXPECT_EQ(doc->m_medicines.GetCount(), 2);

        // First row shown, so landing on index 2 proves OK moves to the new last row.
        ui::Click(IDC_FIRST);
        hht::RunNextModal([](CDialog&) {
            // A new medication selects index 0 of the sorted combo.
            EXPECT_EQ(TextOf(IDC_MEASURECOMBO), u"ampules") << "the alphabetically first measure";
            ui::SetText(IDC_NAME, u"Nasivin");
            ui::SelectText(IDC_MEASURECOMBO, u"spray");
            ui::SetText(IDC_NOTES, u"twice a day\r\nnot with milk");
            // Click(IDOK) works here because the medication editor binds an OK button in
            // DoDataExchange.
            ui::Click(IDOK);
        });
        ui::Click(IDC_NEW);
        EXPECT_EQ(static_cast<CMedicationListDlg&>(dlg).CurrentIndex(), 2);
        EXPECT_EQ(ShownFields(), (Fields{u"Nasivin", u"spray", u"twice a day\r\nnot with milk"}));
    });
    ASSERT_EQ(doc->m_medicines.GetCount(), 3);
    // The new row reached the file.
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_medicines));
}

TEST_F(MedicationDialogsTest, EditChangesTheShownMedicationInPlace) {
    AddMeasures({u"tablets", u"drops", u"ml."});
    AddMedicine(u"Aspirin");
    AddMedicine(u"Betadine", u"drops");
    AddMedicine(u"Codeine");
    RunList([&](CDialog&) {
        ui::Click(IDC_NEXT);
        hht::RunNextModal([](CDialog&) {
            EXPECT_EQ(TextOf(IDC_NAME), u"Betadine");
            // The notes are preloaded from the row, so leaving them alone keeps them.
            EXPECT_EQ(TextOf(IDC_NOTES), u"after meals\r\nBetadine");
            EXPECT_EQ(TextOf(IDC_MEASURECOMBO), u"drops");
            ui::SetText(IDC_NAME, u"Betadine 10%");
            ui::SelectText(IDC_MEASURECOMBO, u"ml.");
            ui::PressOk();
        });
        ui::Click(IDC_EDIT);
        // The untouched notes survive the edit.
        EXPECT_EQ(ShownFields(), (Fields{u"Betadine 10%", u"ml.", u"after meals\r\nBetadine"}));
    });
    EXPECT_EQ(doc->m_medicines.GetAt(1).name, u"Betadine 10%");
    // Row 1 was replaced in place.
    EXPECT_EQ(doc->m_medicines.GetAt(2).name, u"Codeine") << "the row keeps its place";
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_medicines));
}

// The editor's combo is sorted; a new medication starts on the first measure, a stored one on
// the first entry its measure begins, and none is selected (and none stored) otherwise.
TEST_F(MedicationDialogsTest, TheMeasureComboIsSortedAndSelectsAsStored) {
    // Must outlive the cases: seed holds pointers into its strings.
    const CRecordTable<TMeasure> shipped = ShippedMeasures();
    std::vector<const char16_t*> seed;
    for (const TMeasure& measure : shipped)
        seed.push_back(measure.name.c_str());
    struct Case {
        const char* name;
        std::vector<const char16_t*> measures;
        const char16_t* storedMeasure;  // null: a new medication
        const char16_t* selected;       // the combo's text; empty: none selected
    };
    // Edits go through FindString, a prefix match ignoring case: "DROPS" selects "drops", "ml"
    // selects "ml.", and "gel", in neither list, selects nothing.
    const Case cases[] = {
        {"new, shipped measures", seed, nullptr, u"ampules"},
        {"new, case ignored in the order", {u"drops", u"Capsules", u"tablets"}, nullptr, u"Capsules"},
        {"new, no measures at all", {}, nullptr, u""},
        {"edit, stored measure listed", seed, u"spray", u"spray"},
        {"edit, stored measure in another case", seed, u"DROPS", u"drops"},
        {"edit, stored measure begins a longer one", {u"tablets", u"ml."}, u"ml", u"ml."},
        {"edit, stored measure deleted since", {u"tablets", u"drops"}, u"gel", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document, so both tables are emptied first.
        doc->m_measures = {};
        doc->m_medicines = {};
        AddMeasures(c.measures);
        int editIndex = -1;
        if (c.storedMeasure) {
            AddMedicine(u"Aspirin", c.storedMeasure);
            editIndex = 0;
        }
        const auto result = RunEditor([&](CDialog&) {
            const ui::ControlState combo = Control(IDC_MEASURECOMBO);
            std::vector<std::u16string> sorted(c.measures.begin(), c.measures.end());
            // The combo's order, with case ignored: "Capsules" before "drops" before "tablets".
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [](char16_t x, char16_t y) { return std::tolower(x) < std::tolower(y); });
            });
            EXPECT_EQ(combo.items, sorted);
            EXPECT_EQ(combo.text, c.selected);
            // A negative selection goes with an empty text, and only then.
            EXPECT_EQ(combo.selection < 0, std::u16string(c.selected).empty());
            // A new medication needs a name, or OK would be refused.
            if (!c.storedMeasure)
                ui::SetText(IDC_NAME, u"New medication");
            ui::Click(IDOK);
        }, editIndex);
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(doc->m_medicines.GetCount(), 1);
        // A combo with nothing selected leaves the stored measure empty.
        EXPECT_EQ(doc->m_medicines.GetAt(0).measure, c.selected) << "the measure stored is the one selected";
    }
}

TEST_F(MedicationDialogsTest, OnlyAnEmptyNameIsRefused) {
    AddMeasures({u"tablets"});
    bool stayedOpen = false;
    const auto refused = RunEditor([&](CDialog&) {
        ui::SetText(IDC_NOTES, u"with water");
        // No name is typed, so OK shows the message and leaves the dialog open.
        ui::Click(IDOK);
        stayedOpen = DialogIsOpen(IDD_MODIFYMEDICATION);
        EXPECT_EQ(TextOf(IDC_NOTES), u"with water") << "what was entered stays";
    });
    EXPECT_TRUE(stayedOpen);
    // OK never closed the dialog, so the run returns IDCANCEL.
    EXPECT_EQ(refused, IDCANCEL);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Please specify medication name.");
    // MB_OK | MB_ICONSTOP, as OnOK passes them.
    EXPECT_EQ(hht::ShownMessages()[0].style, 0x10u);
    EXPECT_EQ(doc->m_medicines.GetCount(), 0);
    // Refused before any write, so no file exists.
    EXPECT_FALSE(fs::exists(MedicinesFile()));

    hht::ClearShownMessages();
    const auto blanks = RunEditor([](CDialog&) {
        ui::SetText(IDC_NAME, u"  ");
        // The title bar's OK reaches the same OnOK, and two spaces count as a name.
        ui::PressOk();
    });
    EXPECT_EQ(blanks, IDOK) << "a name of blanks has a length";
    EXPECT_TRUE(hht::ShownMessages().empty());
    EXPECT_EQ(doc->m_medicines.GetCount(), 1);
}

// The change protocol: a write that fails leaves the table and the file as they were, keeps
// the editor open with what was entered, and a second try can succeed.
TEST_F(MedicationDialogsTest, AFailedWriteChangesNothingAndKeepsTheEditorOpen) {
    AddMeasures({u"tablets", u"drops"});
    // Sync is failed here as well, besides write and rename.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_medicines = {};
            AddMedicine(u"Aspirin", u"tablets");
            // Saved first so the file text can be compared after the failure.
            ASSERT_TRUE(doc->SaveMedicines());
            hht::ClearShownMessages();
            const auto rowsBefore = Rows(doc->m_medicines);
            const std::string fileBefore = ScratchDevice::ReadText(MedicinesFile());

            bool stayedOpen = false;
            const auto result = RunEditor([&](CDialog&) {
                ui::SetText(IDC_NAME, u"Changed");
                ui::SelectText(IDC_MEASURECOMBO, u"drops");
                // The first operation of this kind fails on the next OK.
                faults::FailNth(op, 1);
                ui::Click(IDOK);
                stayedOpen = DialogIsOpen(IDD_MODIFYMEDICATION);
                EXPECT_EQ(Rows(doc->m_medicines), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(MedicinesFile()), fileBefore);
                for (const auto& shown : hht::ShownMessages())
                    EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
                EXPECT_EQ(TextOf(IDC_NAME), u"Changed");
                // The combo's selection survives the failed save, as the typed name does.
                EXPECT_EQ(TextOf(IDC_MEASURECOMBO), u"drops");
                // The armed failure fired once, so this OK writes and closes the dialog.
                ui::Click(IDOK);  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            ASSERT_EQ(doc->m_medicines.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(FieldsOf(doc->m_medicines.GetAt(doc->m_medicines.GetCount() - 1)),
                      (Fields{u"Changed", u"drops", edit ? u"after meals\r\nAspirin" : u""}));
            EXPECT_EQ(RowsOnDisk(), Rows(doc->m_medicines));
        }
    }
}
