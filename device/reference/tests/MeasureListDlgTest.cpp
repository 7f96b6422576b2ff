// The Measure List dialog runs in-process on a scratch device: the sorted list over the
// table, the entry field shown on demand, adding, deleting, and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "device/reference/MeasureListDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/seed/SeedTables.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/FaultInjection.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

using Names = std::vector<std::u16string>;

// The UI test layer's description of the control with this id: its text, items, selection and
// visibility.
ui::ControlState Control(UINT id) { return ui::DescribeControl(ui::FindControl(id)); }
Names ListItems() { return Control(IDC_MEASURES).items; }

// Whether the label, edit and Save button of the entry group are shown, each.
std::vector<bool> EntryGroupShown() {
    // The three controls that Add shows and Save hides together, compared as a whole against
    // kShown or kHidden.
    return {Control(IDC_ENTERMEASURE).visible, Control(IDC_NAME).visible, Control(IDC_SAVEMEASURE).visible};
}
const std::vector<bool> kShown{true, true, true};
const std::vector<bool> kHidden{false, false, false};

// Reproduces the list's order by comparing character by character with case ignored. The sort is
// stable, so equal names, such as a duplicated "tablets", stay in table order.
Names Sorted(Names names) {
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return std::tolower(x) < std::tolower(y); });
    });
    return names;
}

// Names in table order, which generally differs from the list's sorted order.
Names NamesOf(const CRecordTable<TMeasure>& table) {
    Names names;
    for (const auto& row : table)
        names.push_back(row.name);
    return names;
}

}  // namespace

class MeasureListDlgTest : public DialogTest {
protected:
    MeasureListDlgTest() : DialogTest("measures") {}

    // Replaces the in-memory table only; nothing is written until the dialog or SaveMeasures
    // writes.
    void SetMeasures(const Names& names) {
        doc->m_measures = {};
        for (const auto& name : names) {
            TMeasure measure;
            measure.name = name;
            doc->m_measures.Append(measure);
        }
    }

    Names Table() const { return NamesOf(doc->m_measures); }

    // The rows in the file; none when there is no file.
    Names OnDisk() const {
        CRecordTable<TMeasure> table;
        ReadTable(CVestaDoc::GetDataFilePath(u"Measures.dat"), table);
        return NamesOf(table);
    }

    // The table file on the scratch device, used to check whether it exists and what it holds.
    fs::path MeasuresFile() const { return device.Table("Measures.dat"); }

    std::intptr_t RunList(hht::ModalScript script) {
        CMeasureListDlg list;
        hht::RunNextModal(std::move(script));
        return list.DoModal();
    }

    // Add, type, Save.
    static void AddMeasure(const std::u16string& text) {
        ui::Click(IDC_ADD);
        ASSERT_EQ(ui::SetText(IDC_NAME, text), "");
        ASSERT_EQ(ui::Click(IDC_SAVEMEASURE), "");
    }

};

TEST_F(MeasureListDlgTest, OpensOnTheSortedListWithTheEntryGroupHidden) {
    // The shipped table, whose sorted list begins with "ampules".
    doc->m_measures = ShippedMeasures();
    RunList([&](CDialog&) {
        EXPECT_EQ(EntryGroupShown(), kHidden);
        EXPECT_EQ(ListItems(), Sorted(Table()));
        EXPECT_EQ(ListItems().front(), u"ampules");
        // Nothing is selected on opening, so Delete has nothing to act on.
        EXPECT_EQ(Control(IDC_MEASURES).selection, -1);
        // The entry group starts hidden, and the test layer refuses to click a hidden control.
        EXPECT_NE(ui::Click(IDC_SAVEMEASURE), "") << "a hidden Save cannot be tapped";
    });
    // The dialog reads the table without saving it.
    EXPECT_FALSE(fs::exists(MeasuresFile())) << "opening writes nothing";
}

// Save stores the text exactly as typed, also a name already listed, and the edit keeps it
// for the next Add.
TEST_F(MeasureListDlgTest, AddShowsTheEntryFieldAndSaveAppendsExactlyAsTyped) {
    SetMeasures({u"tablets", u"drops"});
    RunList([&](CDialog&) {
        ui::Click(IDC_ADD);
        EXPECT_EQ(EntryGroupShown(), kShown);
        ASSERT_NE(CWnd::GetFocus(), nullptr);
        EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_NAME) << "the edit takes the focus";
        EXPECT_EQ(Control(IDC_NAME).text, u"") << "empty the first time";
        // Leading and trailing spaces are kept, because the row stores the text as typed.
        ui::SetText(IDC_NAME, u" Capsules ");
        ui::Click(IDC_SAVEMEASURE);
        EXPECT_EQ(EntryGroupShown(), kHidden);
        // The new row goes to the table's end, while the list shows it in its sorted place.
        EXPECT_EQ(Table(), (Names{u"tablets", u"drops", u" Capsules "}));
        EXPECT_EQ(ListItems(), Sorted(Table()));

        ui::Click(IDC_ADD);
        EXPECT_EQ(EntryGroupShown(), kShown);
        // The edit is not cleared after Save, so the previous text is offered again.
        EXPECT_EQ(Control(IDC_NAME).text, u" Capsules ") << "the text saved last time";
        ui::Click(IDC_ADD);
        EXPECT_EQ(EntryGroupShown(), kShown) << "Add again keeps the group";

        // A name already in the table is accepted and appended a second time.
        AddMeasure(u"tablets");
        EXPECT_EQ(Table(), (Names{u"tablets", u"drops", u" Capsules ", u"tablets"}));
        const Names items = ListItems();
        EXPECT_EQ(std::count(items.begin(), items.end(), u"tablets"), 2) << "a duplicate shows twice";
    });
    // Each Save wrote the whole table, so the file ends equal to memory.
    EXPECT_EQ(OnDisk(), Table());
    EXPECT_TRUE(hht::ShownMessages().empty());
}

TEST_F(MeasureListDlgTest, SavingAnEmptyTextAddsNothingAndHidesTheEntryGroup) {
    SetMeasures({u"tablets"});
    RunList([&](CDialog&) {
        ui::Click(IDC_ADD);
        // Save with the edit empty hides the group and adds no row.
        ui::Click(IDC_SAVEMEASURE);
        EXPECT_EQ(EntryGroupShown(), kHidden);
        EXPECT_EQ(ListItems(), (Names{u"tablets"}));
    });
    EXPECT_EQ(Table(), (Names{u"tablets"}));
    // With no row added nothing was written, so no file exists.
    EXPECT_FALSE(fs::exists(MeasuresFile())) << "nothing to write";
    EXPECT_TRUE(hht::ShownMessages().empty());
}

TEST_F(MeasureListDlgTest, DeleteWithoutASelectionDoesNothing) {
    SetMeasures({u"tablets", u"drops"});
    RunList([&](CDialog&) {
        // No item is selected yet, so Delete does nothing.
        ui::Click(IDC_DELETE);
        EXPECT_EQ(ListItems(), Sorted(Table()));
        ui::Click(IDC_ADD);
        // With nothing selected, Delete touches neither the group nor the table.
        ui::Click(IDC_DELETE);
        EXPECT_EQ(EntryGroupShown(), kShown) << "Delete leaves the entry group as it is";
    });
    EXPECT_EQ(Table(), (Names{u"tablets", u"drops"}));
    EXPECT_FALSE(fs::exists(MeasuresFile()));
    // Nothing is asked before a delete, and with nothing selected nothing is said.
    EXPECT_TRUE(hht::ShownMessages().empty()) << "no confirmation either";
}

// The list's order is not the table's: each item leads back to its own row, also after rows
// moved up under an earlier delete.
TEST_F(MeasureListDlgTest, DeleteRemovesTheSelectedItemsRowWithoutConfirmation) {
    doc->m_measures = ShippedMeasures();
    // Expected rows in table order; each delete below erases the first row with that name.
    Names expected = Table();
    RunList([&](CDialog&) {
        for (const char16_t* name : {u"tablets", u"ampules", u"sachets", u"ml.", u"gel"}) {
            SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
            // Selects by text in the sorted list; the dialog must map that item back to its own
            // table row.
            ASSERT_EQ(ui::SelectText(IDC_MEASURES, name), "");
            ui::Click(IDC_DELETE);
            expected.erase(std::find(expected.begin(), expected.end(), name));
            EXPECT_EQ(Table(), expected);
            EXPECT_EQ(ListItems(), Sorted(expected));
            // Each delete writes the file at once.
            EXPECT_EQ(OnDisk(), expected);
        }
    });
    EXPECT_TRUE(hht::ShownMessages().empty());
}

TEST_F(MeasureListDlgTest, DeletingTheLastMeasureWritesAnEmptyTable) {
    SetMeasures({u"drops"});
    // Saved first so a file with one row exists to be rewritten.
    ASSERT_TRUE(doc->SaveMeasures());
    RunList([&](CDialog&) {
        ui::SelectText(IDC_MEASURES, u"drops");
        ui::Click(IDC_DELETE);
        // The list empties, and the file below is rewritten with zero rows rather than removed.
        EXPECT_TRUE(ListItems().empty());
    });
    EXPECT_EQ(doc->m_measures.GetCount(), 0);
    // Kind 1, zero rows.
    EXPECT_EQ(ScratchDevice::ReadBytes(MeasuresFile()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

// Medications keep the text of their measure, not a link to its row.
TEST_F(MeasureListDlgTest, DeletingAMeasureLeavesTheMedicationsThatNameIt) {
    doc->m_measures = ShippedMeasures();
    TMedicine medicine;
    medicine.name = u"Voltaren";
    medicine.measure = u"gel";
    doc->m_medicines.Append(medicine);
    ASSERT_TRUE(doc->SaveMedicines());
    // Snapshot of the medicines file, to show that the delete leaves it untouched.
    const std::string medicinesFile = ScratchDevice::ReadText(device.Table("Medicines.dat"));
    RunList([&](CDialog&) {
        ui::SelectText(IDC_MEASURES, u"gel");
        ui::Click(IDC_DELETE);
    });
    const Names table = Table();
    EXPECT_EQ(std::find(table.begin(), table.end(), u"gel"), table.end());
    ASSERT_EQ(doc->m_medicines.GetCount(), 1);
    // The medication still names "gel" although no measure row has it any more.
    EXPECT_EQ(doc->m_medicines.GetAt(0).measure, u"gel");
    EXPECT_EQ(ScratchDevice::ReadText(device.Table("Medicines.dat")), medicinesFile);
}

// A failed write on Save takes the new row out again, and on Delete puts the row back in its
// place: table, list and file stay as they were.
TEST_F(MeasureListDlgTest, FailedWrites) {
    // Failures in writing, syncing and renaming the file must each roll the change back.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        SetMeasures({u"tablets", u"drops"});
        ASSERT_TRUE(doc->SaveMeasures());
        hht::ClearShownMessages();
        const std::string fileBefore = ScratchDevice::ReadText(MeasuresFile());
        RunList([&](CDialog&) {
            // Arms a failure of the first operation of this kind, met by the Save inside
            // AddMeasure.
            faults::FailNth(op, 1);
            AddMeasure(u"spray");
            // The group is hidden even though the save failed.
            EXPECT_EQ(EntryGroupShown(), kHidden);
            EXPECT_EQ(Table(), (Names{u"tablets", u"drops"}));
            // The rolled-back row is gone from the list as well, which stays sorted.
            EXPECT_EQ(ListItems(), (Names{u"drops", u"tablets"}));
            EXPECT_EQ(ScratchDevice::ReadText(MeasuresFile()), fileBefore);

            for (const char16_t* name : {u"tablets", u"drops"}) {
                // Armed again for each delete, since each delete makes its own write attempt.
                faults::FailNth(op, 1);
                ui::SelectText(IDC_MEASURES, name);
                ui::Click(IDC_DELETE);
                EXPECT_EQ(Table(), (Names{u"tablets", u"drops"})) << "back in its place";
                EXPECT_EQ(ListItems(), (Names{u"drops", u"tablets"}));
                EXPECT_EQ(ScratchDevice::ReadText(MeasuresFile()), fileBefore);
            }
            // No failure is armed now, so this delete succeeds; a file holding only "tablets"
            // shows the item still maps to the right row after the rollbacks.
            ui::SelectText(IDC_MEASURES, u"drops");
            ui::Click(IDC_DELETE);
            EXPECT_EQ(OnDisk(), (Names{u"tablets"})) << "the item data still lead to the right row";
        });
        // Any message shown must be the document's save-failure text.
        for (const auto& shown : hht::ShownMessages())
            EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
        // Clears the fault state before the next kind of operation is tried.
        faults::Reset();
    }
}
