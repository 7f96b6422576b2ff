// What `vesta-tables import` stores is what the entry dialogs store: the same values entered
// at the same moment give the same bytes, and the export reads the dialog's rows right.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ToolRunner.h"
#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/testing/DialogTest.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/notify/NotificationStore.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

// The same settings SetUp gives the test process, handed to the tool so both write dates with the
// same locale and zone. The empty LC_ALL and LC_TIME let LANG decide.
const std::string kEnvironment = "LC_ALL= LC_TIME= LANG=en_US.UTF-8 TZ=Europe/Berlin";

class DialogAgreementTest : public DialogTest {
protected:
    DialogAgreementTest() : DialogTest("tables-agreement") {}

    void SetUp() override {
        // The 1 overwrites whatever the shell running the tests had set.
        setenv("LC_ALL", "", 1);
        setenv("LC_TIME", "", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        DialogTest::SetUp();
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
        // The process id in the name keeps parallel runs apart; remove_all first clears a folder
        // left by an aborted run.
        imported = fs::temp_directory_path() / ("vesta-agreement-" + std::to_string(getpid()));
        fs::remove_all(imported);
        fs::create_directories(imported);
    }
    void TearDown() override {
        fs::remove_all(imported);
        // A fixed clock left set would reach later tests.
        unsetenv("HANDHELD_NOW");
        // The store is released before the base teardown, the reverse of the order in which SetUp
        // made them.
        store.reset();
        DialogTest::TearDown();
    }

    // Runs the dialog for a new row, made at the moment HANDHELD_NOW says, with the script.
    template <class Dialog> void Enter(const char* moment, hht::ModalScript script) {
        // The dialog stamps its new row with this moment, so the CSV can name the same second.
        setenv("HANDHELD_NOW", moment, 1);
        Dialog dialog;
        // The script is queued before DoModal, which blocks until the dialog closes.
        hht::RunNextModal(std::move(script));
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }

    // Imports the CSV into a new table beside the others and expects the dialog's bytes.
    void ExpectSameAsImported(const char* kind, const char* file, const std::string& csv) {
        // The intake import looks up medicines, so the import folder gets the device's
        // Medicines.dat whenever there is one.
        if (fs::exists(device.Table("Medicines.dat")))
            fs::copy_file(device.Table("Medicines.dat"), imported / "Medicines.dat", fs::copy_options::overwrite_existing);
        const ToolResult r = RunTool(std::string("import --kind ") + kind + " " + (imported / file).string(), csv,
                                     kEnvironment);
        ASSERT_EQ(r.status, 0) << r.err;
        // Bytes, not values: field order, date text and number formatting must all match.
        EXPECT_EQ(FileBytes(imported / file), FileBytes(device.Table(file))) << kind;
    }

    std::unique_ptr<NotificationStore> store;
    fs::path imported;
};

}  // namespace

TEST_F(DialogAgreementTest, AReadingImportedIsTheReadingTheDialogStores) {
    Enter<CBloodPressureDlg>("2026-03-05T14:00:07", [](CDialog&) {
        ui::SetText(IDC_SYSTOLIC, u"120");
        ui::SetText(IDC_DIASTOLIC, u"80");
        ui::SetText(IDC_PULSE, u"70");
        ui::SetText(IDC_NOTES, u"after the stairs");
        ui::PressOk();
    });
    // 13:00:07Z is 14:00:07 in Berlin in March (+01:00), the moment the dialog was given.
    ExpectSameAsImported("blood-pressure", "BloodPressures.dat",
                         "date,systolic,diastolic,pulse,notes\n2026-03-05T13:00:07Z,120,80,70,after the stairs\n");

    const ToolResult exported = RunTool("export '" + device.Table("BloodPressures.dat").string() + "'", "", kEnvironment);
    // The export turns the stored row back into the local moment with its offset, and ends lines
    // with CRLF.
    EXPECT_EQ(exported.out, "date,systolic,diastolic,pulse,notes\r\n2026-03-05T14:00:07+01:00,120,80,70,after the stairs\r\n");
}

TEST_F(DialogAgreementTest, ACheckImportedIsTheCheckTheDialogStores) {
    Enter<CCheckTemperatureDlg>("2026-07-01T21:15:00", [](CDialog&) {
        ui::SetText(IDC_VALUE, u"98.6");
        ui::PressOk();
    });
    // The method is whatever the dialog picked by default, read from its stored row. It is quoted
    // in the CSV so a comma in it cannot split the field.
    const std::string method = Utf16ToUtf8(doc->m_checkTemperatures.GetAt(0).type);
    // July in Berlin is +02:00; the scale F goes with 98.6.
    ExpectSameAsImported("temperature", "CheckTemperatures.dat",
                         "temperature,date,method,scale\n98.6,2026-07-01T21:15:00+02:00,\"" + method + "\",F\n");
}

TEST_F(DialogAgreementTest, AnIntakeImportedIsTheIntakeTheDialogStores) {
    TMedicine aspirin;
    aspirin.name = u"Aspirin";
    aspirin.measure = u"tablets";
    doc->m_medicines.Append(aspirin);
    // Saved so that both the dialog and the import find Aspirin and its measure.
    ASSERT_TRUE(doc->SaveMedicines());
    Enter<CTakeMedicineDlg>("2026-03-05T08:00:00", [](CDialog&) {
        ui::SetText(IDC_QUANTITY, u"2.5");
        ui::PressOk();
    });
    // The date carries no offset and is read as local time, 08:00 in Berlin, the dialog's own
    // moment.
    ExpectSameAsImported("intake", "TakeMedicines.dat", "date,medication,quantity\n2026-03-05T08:00:00,Aspirin,2.5\n");
}
