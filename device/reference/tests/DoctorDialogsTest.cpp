// The Doctor List and Modify Doctor dialogs run in-process on a scratch device: what the list
// shows and how it moves, adding and changing a doctor, the type combo, and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "device/reference/DoctorListDlg.h"
#include "device/reference/ModifyDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

// Asks the UI test layer for the control with this id and returns the text it shows, so checks
// work on what the user sees rather than on the dialog's members.
std::u16string TextOf(UINT id) { return ui::DescribeControl(ui::FindControl(id)).text; }

// The six fields the list shows, in record order.
std::vector<std::u16string> ShownFields() {
    // Same order as Fields below, so a shown row compares directly with a stored one.
    return {TextOf(IDC_NAME), TextOf(IDC_ADDRESS), TextOf(IDC_PHONE),
            TextOf(IDC_CELLULAR), TextOf(IDC_NOTES), TextOf(IDC_DOCTORTYPE)};
}

}  // namespace

class DoctorDialogsTest : public DialogTest {
protected:
    DoctorDialogsTest() : DialogTest("doctors") {}

    // Appends to the in-memory table only; nothing reaches Doctors.dat until a dialog or
    // SaveDoctors writes. Every field but the type is derived from the name, so rows differ in
    // each field, and the address holds a CRLF to check that multi-line text comes back intact.
    void AddDoctor(const char16_t* name, const char16_t* type = u"Other") {
        TDoctor doctor;
        doctor.name = name;
        doctor.address = std::u16string(name) + u" Street 1\r\nTown";
        doctor.phone = u"555-0100";
        doctor.cellular = u"555-0199";
        doctor.notes = std::u16string(u"notes on ") + name;
        doctor.type = type;
        doc->m_doctors.Append(doctor);
    }

    // Types are appended in the order given; the combo sorts them itself, so tests may pass them
    // unsorted.
    void AddTypes(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            TDoctorType type;
            type.name = name;
            doc->m_doctorTypes.Append(type);
        }
    }

    static std::vector<std::u16string> Fields(const TDoctor& d) {
        return {d.name, d.address, d.phone, d.cellular, d.notes, d.type};
    }

    // Flattens a table into field vectors so in-memory and on-disk rows can be compared with
    // EXPECT_EQ.
    std::vector<std::vector<std::u16string>> Rows(const CRecordTable<TDoctor>& table) {
        std::vector<std::vector<std::u16string>> rows;
        for (const auto& row : table)
            rows.push_back(Fields(row));
        return rows;
    }

    // Reads Doctors.dat back through ReadTable: equality with Rows(doc->m_doctors) shows that a
    // change was written, not only made in memory.
    std::vector<std::vector<std::u16string>> RowsOnDisk() {
        CRecordTable<TDoctor> table;
        ReadTable(CVestaDoc::GetDataFilePath(u"Doctors.dat"), table);
        return Rows(table);
    }

    // Built from the scratch root rather than through the document, so a test can check the file's
    // existence and raw text on its own.
    fs::path DoctorsFile() const { return root / "Program Files" / "Heronway" / "Doctors.dat"; }

    // The script is queued before DoModal, so the next modal dialog to open, the list, takes it
    // and runs it inside its modal loop.
    std::intptr_t RunList(hht::ModalScript script) {
        CDoctorListDlg list;
        hht::RunNextModal(std::move(script));
        return list.DoModal();
    }

    // An editIndex of -1 leaves m_editMode false, so the editor adds a row; any other value edits
    // that row.
    std::intptr_t RunEditor(hht::ModalScript script, int editIndex = -1) {
        CModifyDoctorDlg editor;
        if (editIndex >= 0) {
            editor.m_editMode = true;
            editor.m_editedIndex = editIndex;
        }
        hht::RunNextModal(std::move(script));
        return editor.DoModal();
    }

    const fs::path& root = device.root;
};

// With no rows each move reads a count of zero and refuses, so the index stays -1 and the fields
// keep the empty-list prompt.
TEST_F(DoctorDialogsTest, AnEmptyListAsksForNewAndIgnoresMovesAndEdit) {
    RunList([&](CDialog& dlg) {
        const std::vector<std::u16string> empty{u"", u"", u"", u"", u"Please tap New to input a doctor.", u""};
        EXPECT_EQ(ShownFields(), empty);
        for (UINT command : {IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST}) {
            ui::Click(command);
            EXPECT_EQ(ShownFields(), empty) << command;
            EXPECT_EQ(static_cast<CDoctorListDlg&>(dlg).CurrentIndex(), -1) << command;
        }
        // Edit must not open the editor on a row that does not exist: the script queued for
        // an editor is still waiting afterwards, and a dialog of its own takes it.
        hht::RunNextModal([](CDialog&) {});
        ui::Click(IDC_EDIT);
        EXPECT_TRUE(DialogIsOpen(IDD_DOCTORLIST));
        EXPECT_TRUE(hht::ModalScriptPending()) << "Edit opened a dialog";
        // A pending script would otherwise be taken by some later modal dialog, so a throwaway
        // dialog consumes it.
        if (hht::ModalScriptPending()) {
            CDialog drain(IDD_ABOUTBOX);
            drain.DoModal();
        }
    });
    // Neither the moves nor the refused Edit added a row.
    EXPECT_EQ(doc->m_doctors.GetCount(), 0);
}

TEST_F(DoctorDialogsTest, MovesStopAtEitherEndWithoutWrapping) {
    AddDoctor(u"Dr Adams");
    AddDoctor(u"Dr Brown");
    AddDoctor(u"Dr Clark");
    struct Step {
        UINT command;
        const char16_t* shown;
    };
    // Starts on Adams: Previous at row 0 stays, Next climbs to Clark and stays there, First and
    // Last jump, and Previous walks back and stops at Adams.
    const Step steps[] = {
        {IDC_PREVIOUS, u"Dr Adams"}, {IDC_NEXT, u"Dr Brown"}, {IDC_NEXT, u"Dr Clark"},
        {IDC_NEXT, u"Dr Clark"},     {IDC_FIRST, u"Dr Adams"}, {IDC_LAST, u"Dr Clark"},
        {IDC_PREVIOUS, u"Dr Brown"}, {IDC_PREVIOUS, u"Dr Adams"}, {IDC_PREVIOUS, u"Dr Adams"},
    };
    RunList([&](CDialog&) {
        EXPECT_EQ(ShownFields(), Fields(doc->m_doctors.GetAt(0))) << "opens on the first doctor";
        int n = 0;
        for (const Step& step : steps) {
            ui::Click(step.command);
            EXPECT_EQ(TextOf(IDC_NAME), step.shown) << "step " << n++;
        }
        ui::Click(IDC_LAST);
        // Last again, this time checking all six fields rather than only the name.
        EXPECT_EQ(ShownFields(), Fields(doc->m_doctors.GetAt(2))) << "every field of the row";
    });
}

TEST_F(DoctorDialogsTest, NewWithOkShowsTheNewLastDoctorAndWithCancelLeavesTheList) {
    AddTypes({u"Other", u"Cardiology"});
    AddDoctor(u"Dr Adams");
    AddDoctor(u"Dr Brown");
    RunList([&](CDialog& dlg) {
        // Moves to Brown so the check after Cancel shows that the list did not move.
        ui::Click(IDC_NEXT);
        hht::RunNextModal([](CDialog&) {
            ui::SetText(IDC_NAME, u"Dr Mistake");
            ui::Click(IDCANCEL);
        });
        ui::Click(IDC_NEW);
        EXPECT_EQ(TextOf(IDC_NAME), u"Dr Brown") << "Cancel leaves the doctor shown";
        EXPECT_EQ(doc->m_doctors.GetCount(), 2);

        // Back to the first row, so landing on index 2 afterwards proves OK jumps to the new last
        // row rather than to the next one.
        ui::Click(IDC_FIRST);
        hht::RunNextModal([](CDialog&) {
            ui::SetText(IDC_NAME, u"Dr New");
            ui::SelectText(IDC_TYPE, u"Cardiology");
            ui::SetText(IDC_PHONE, u"555-0123");
            // PressOk rather than Click(IDOK): the doctor editor binds no OK button, so OK comes
            // from the title bar.
            ui::PressOk();
        });
        ui::Click(IDC_NEW);
        EXPECT_EQ(static_cast<CDoctorListDlg&>(dlg).CurrentIndex(), 2);
        EXPECT_EQ(TextOf(IDC_NAME), u"Dr New");
        EXPECT_EQ(TextOf(IDC_DOCTORTYPE), u"Cardiology");
        EXPECT_EQ(TextOf(IDC_PHONE), u"555-0123");
    });
    ASSERT_EQ(doc->m_doctors.GetCount(), 3);
    // The new row was written as well as appended.
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_doctors));
}

TEST_F(DoctorDialogsTest, EditChangesTheShownDoctorInPlace) {
    AddTypes({u"Other", u"Dermatology"});
    AddDoctor(u"Dr Adams");
    AddDoctor(u"Dr Brown");
    AddDoctor(u"Dr Clark");
    RunList([&](CDialog&) {
        // Shows Brown, row 1, which Edit then opens.
        ui::Click(IDC_NEXT);
        hht::RunNextModal([](CDialog&) {
            EXPECT_EQ(TextOf(IDC_NAME), u"Dr Brown");
            EXPECT_EQ(TextOf(IDC_ADDRESS), u"Dr Brown Street 1\r\nTown");
            // Brown's stored type "Other" is listed, so FindString selects it.
            EXPECT_EQ(TextOf(IDC_TYPE), u"Other");
            ui::SetText(IDC_NAME, u"Dr Browne");
            ui::SelectText(IDC_TYPE, u"Dermatology");
            ui::PressOk();
        });
        ui::Click(IDC_EDIT);
        EXPECT_EQ(TextOf(IDC_NAME), u"Dr Browne");
        EXPECT_EQ(TextOf(IDC_DOCTORTYPE), u"Dermatology");
    });
    EXPECT_EQ(doc->m_doctors.GetAt(1).name, u"Dr Browne");
    // The edit replaced row 1 through PutRow with its index; nothing was appended or reordered.
    EXPECT_EQ(doc->m_doctors.GetAt(2).name, u"Dr Clark") << "the row keeps its place";
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_doctors));
}

// A new doctor starts as "Other" when the types hold it (the shipped list does); otherwise,
// and for a stored type that begins no entry, no type is selected and none is stored.
TEST_F(DoctorDialogsTest, TheTypeComboIsSortedAndSelectsAsStored) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> types;
        const char16_t* storedType;  // null: a new doctor
        const char16_t* selected;    // the combo's text; empty: none selected
    };
    // New rows go through FindStringExact, which ignores case but needs the whole entry, hence
    // "OTHER" matches and "Otherwise" does not; stored types go through FindString, a prefix match
    // ignoring case, hence "cardio" selects "Cardiology".
    const Case cases[] = {
        {"new, Other listed", {u"Other", u"Cardiology", u"Allergy"}, nullptr, u"Other"},
        {"new, other in another case", {u"Cardiology", u"OTHER"}, nullptr, u"OTHER"},
        {"new, no Other", {u"Cardiology", u"Allergy"}, nullptr, u""},
        {"new, only a longer name", {u"Cardiology", u"Otherwise"}, nullptr, u""},
        {"new, no types at all", {}, nullptr, u""},
        {"edit, stored type listed", {u"Other", u"Cardiology"}, u"Cardiology", u"Cardiology"},
        {"edit, stored type begins an entry", {u"Other", u"Cardiology"}, u"cardio", u"Cardiology"},
        {"edit, stored type begins none", {u"Other", u"Cardiology"}, u"Acupuncture", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document, so both tables are emptied first.
        doc->m_doctorTypes = {};
        doc->m_doctors = {};
        for (const char16_t* type : c.types)
            AddTypes({type});
        int editIndex = -1;
        if (c.storedType) {
            AddDoctor(u"Dr Adams", c.storedType);
            editIndex = 0;
        }
        const auto result = RunEditor([&](CDialog&) {
            const auto combo = ui::DescribeControl(ui::FindControl(IDC_TYPE));
            std::vector<std::u16string> sorted(c.types.begin(), c.types.end());
            // Mirrors the combo's order by comparing character by character with case ignored:
            // "Allergy" before "Cardiology" before "Other".
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [](char16_t x, char16_t y) { return std::tolower(x) < std::tolower(y); });
            });
            EXPECT_EQ(combo.items, sorted);
            EXPECT_EQ(combo.text, c.selected);
            // A negative selection goes with an empty text, and only then.
            EXPECT_EQ(combo.selection < 0, std::u16string(c.selected).empty());
            // A new doctor needs a name, or OK would be refused and the case would never reach
            // IDOK.
            if (!c.storedType)
                ui::SetText(IDC_NAME, u"Dr New");
            ui::PressOk();
        }, editIndex);
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(doc->m_doctors.GetCount(), 1);
        // BuildDoctor copies the combo's text, so a case with nothing selected stores an empty
        // type.
        EXPECT_EQ(doc->m_doctors.GetAt(0).type, c.selected) << "the type stored is the one selected";
    }
}

TEST_F(DoctorDialogsTest, OnlyAnEmptyNameIsRefused) {
    AddTypes({u"Other"});
    bool stayedOpen = false;
    // No name is typed, so OnOK shows its message and returns without ending the dialog.
    const auto refused = RunEditor([&](CDialog&) {
        ui::SetText(IDC_PHONE, u"555-0100");
        ui::PressOk();
        stayedOpen = DialogIsOpen(IDD_MODIFYDOCTOR);
        EXPECT_EQ(TextOf(IDC_PHONE), u"555-0100") << "what was entered stays";
    });
    EXPECT_TRUE(stayedOpen);
    // OK never closed the dialog, so the run ends with IDCANCEL once the script is done.
    EXPECT_EQ(refused, IDCANCEL);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Please enter doctor's name");
    // The flags passed with the message, MB_OK | MB_ICONSTOP.
    EXPECT_EQ(hht::ShownMessages()[0].style, 0x10u);
    EXPECT_EQ(doc->m_doctors.GetCount(), 0);
    // The refusal comes before PutRow, so no file was created.
    EXPECT_FALSE(fs::exists(DoctorsFile()));

    hht::ClearShownMessages();
    // Three spaces are not an empty string, so OnOK accepts them and the row is written.
    const auto blanks = RunEditor([](CDialog&) {
        ui::SetText(IDC_NAME, u"   ");
        ui::PressOk();
    });
    EXPECT_EQ(blanks, IDOK) << "a name of blanks has a length";
    EXPECT_TRUE(hht::ShownMessages().empty());
    EXPECT_EQ(doc->m_doctors.GetCount(), 1);
}

// The change protocol: a write that fails leaves the table and the file as they were, keeps
// the editor open with what was entered, and a second try can succeed.
TEST_F(DoctorDialogsTest, AFailedWriteChangesNothingAndKeepsTheEditorOpen) {
    AddTypes({u"Other"});
    // Both a failed write and a failed rename, each once for a new row and once for an edit of row
    // 0.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_doctors = {};
            AddDoctor(u"Dr Adams");
            // Saved first so that a file exists whose text can be compared after the failure.
            ASSERT_TRUE(doc->SaveDoctors());
            // Messages from setup are cleared so the checks below see only those from the failed
            // OK.
            hht::ClearShownMessages();
            const auto rowsBefore = Rows(doc->m_doctors);
            const std::string fileBefore = ScratchDevice::ReadText(DoctorsFile());

            bool stayedOpen = false;
            const auto result = RunEditor([&](CDialog&) {
                ui::SetText(IDC_NAME, u"Dr Changed");
                // Arms a failure of the first operation of this kind, which the following OK
                // meets.
                faults::FailNth(op, 1);
                ui::PressOk();
                        stayedOpen = DialogIsOpen(IDD_MODIFYDOCTOR);
                EXPECT_EQ(Rows(doc->m_doctors), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(DoctorsFile()), fileBefore);
                // Also passes when no message appears; it only forbids any message other than the
                // document's.
                for (const auto& shown : hht::ShownMessages())
                    EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
                EXPECT_EQ(TextOf(IDC_NAME), u"Dr Changed");
                // The armed failure fired once, so this OK writes and closes the dialog with IDOK.
                ui::PressOk();  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            // An edit replaced row 0, while a new row was appended after Adams; either way the
            // changed name is in the last row.
            EXPECT_EQ(doc->m_doctors.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(doc->m_doctors.GetAt(doc->m_doctors.GetCount() - 1).name, u"Dr Changed");
            EXPECT_EQ(RowsOnDisk(), Rows(doc->m_doctors));
        }
    }
}
