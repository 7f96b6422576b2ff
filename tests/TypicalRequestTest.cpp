// Planning a visit with a reminder, as a person does it on a freshly installed device: no
// doctors yet, a doctor added through the doctor dialogs, a visit saved with "1 hour", the
// appointments report, the reminder handed to the notification service, and the visit read
// back with its reminder after a restart.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The clock of the device, fixed so that the visit below lies in the future.
constexpr const char* kNow = "2026-03-01T08:00:00";

// Each test gets its own temporary folder as the device root. Vesta, the notify tool and the table
// dumper all see this one device, and nothing is left over from other tests.
class TypicalRequestTest : public ::testing::Test {
protected:
    // The program folder starts with only the three lookup tables copied from HERONWAY_SEED_DIR,
    // and no diary tables. A copy that fails names its table in the assertion message.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
        for (const char* table : {"DoctorTypes.dat", "Measures.dat", "TemperatureTypes.dat"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(HERONWAY_SEED_DIR "/") + QLatin1String(table),
                                    ProgramFolder() + QLatin1Char('/') + QLatin1String(table)))
                << table;
        }
    }

    // The device root sits inside the QTemporaryDir, so removing that folder at the end of the
    // test removes the whole device.
    QString DeviceRoot() const { return dir.filePath(QStringLiteral("device")); }
    QString ProgramFolder() const { return DeviceRoot() + QStringLiteral("/Program Files/Heronway"); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Every child gets the same environment: the offscreen platform so no display is needed, the
    // device root, and the fixed clock. HANDHELD_SCALE and DBUS_SESSION_BUS_ADDRESS are removed,
    // so the caller's own values for them never reach the children.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HANDHELD_ROOT"), DeviceRoot());
        env.insert(QStringLiteral("HANDHELD_NOW"), QString::fromLatin1(kNow));
        env.remove(QStringLiteral("HANDHELD_SCALE"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray errors;
    };

    // The wait is at most 60 seconds. A timeout fails the test but still returns whatever output
    // was read. A crash or kill maps to exitCode -1, so the callers' checks for 0 catch it just
    // like a nonzero exit.
    Result Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // Runs Vesta with the script's lines ({dir} stands for the scratch folder).
    Result RunVesta(QString lines) {
        // The placeholder is replaced before writing, so the script's dump commands write into the
        // scratch folder, where Dump reads them.
        lines.replace(QStringLiteral("{dir}"), dir.path());
        // The script file is truncated, so a later RunVesta does not replay an earlier run's
        // lines.
        QFile script(Path("script.txt"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(lines.toUtf8());
        script.close();
        QProcessEnvironment env = Environment();
        // Only Vesta runs get HANDHELD_SCRIPT. The other tools run with Environment(), which has
        // no script set.
        env.insert(QStringLiteral("HANDHELD_SCRIPT"), script.fileName());
        return Run(QStringLiteral(VESTA_EXE), {}, env);
    }

    // A missing or unparsable dump yields an empty object, so the checks that follow fail on
    // absent fields instead of crashing.
    QJsonObject Dump(const char* name) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Looks a control up by id in a dump's "controls" array. When no control matches, it records a
    // failure and returns an empty object, and the test goes on.
    static QJsonObject Control(const QJsonObject& dump, int id) {
        for (const QJsonValue& control : dump[QStringLiteral("controls")].toArray())
            if (control.toObject()[QStringLiteral("id")].toInt() == id)
                return control.toObject();
        ADD_FAILURE() << "no control " << id;
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(TypicalRequestTest, PlanAVisitWithAReminderAndReadItBackAfterARestart) {
    // First run: Visit Doctor is opened while no doctors exist, and its message box is dumped and
    // closed. A doctor is then added through the list and its editor. Next the visit dialog is
    // opened from control 1037 and filled in, with 1030 ticked and entry 3 chosen in 1031. Finally
    // the visit is saved with control 1 and the appointments report is dumped.
    Result first = RunVesta(QStringLiteral(
        "# no doctors yet\n"
        "menu Features/Visit Doctor ...\n"
        "dump {dir}/no-doctors.json\n"
        "answer ok\n"
        "# a doctor through the doctor list and its editor\n"
        "menu Database/Doctors ...\n"
        "click 1019\n"
        "text 1014 Dr Brown\n"
        "ok\n"
        "dump {dir}/doctor-list.json\n"
        "ok\n"
        "# the visit, reminded one hour before, from the home screen's button\n"
        "click 1037\n"
        "dump {dir}/visit.json\n"
        "date 1000 2026-03-02\n"
        "time 1001 09:30:00\n"
        "select-text 1008 Dr Brown\n"
        "check 1030 1\n"
        "select 1031 3\n"
        "click 1\n"
        "menu Reports/View Appointments\n"
        "dump {dir}/appointments.json\n"
        "quit\n"));
    // Every check below reads dumps written by this run, so a failed run stops here and shows its
    // stderr instead of reporting missing files.
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();

    // This dump was taken while the message box was still open; the script's "answer ok" closed it
    // afterwards.
    const QJsonObject noDoctors = Dump("no-doctors.json")[QStringLiteral("window")].toObject();
    EXPECT_EQ(noDoctors[QStringLiteral("kind")].toString(), QStringLiteral("messagebox"));
    EXPECT_EQ(noDoctors[QStringLiteral("text")].toString(), QStringLiteral("Please define doctors first."));
    EXPECT_EQ(noDoctors[QStringLiteral("style")].toInt(), 48);

    // The list is dumped after the editor's ok, so control 1014 already shows the name just
    // entered.
    const QJsonObject list = Dump("doctor-list.json");
    EXPECT_EQ(list[QStringLiteral("window")].toObject()[QStringLiteral("id")].toInt(), 134);
    EXPECT_EQ(Control(list, 1014)[QStringLiteral("text")].toString(), QStringLiteral("Dr Brown"));

    const QJsonObject visit = Dump("visit.json");
    EXPECT_EQ(visit[QStringLiteral("window")].toObject()[QStringLiteral("id")].toInt(), 132);
    // The lead-time list has eight entries; entry 3, chosen above, is the one the later edit check
    // calls "1 hour".
    EXPECT_EQ(Control(visit, 1031)[QStringLiteral("items")].toArray().size(), 8) << "eight lead times";

    const QJsonObject appointments = Dump("appointments.json");
    EXPECT_EQ(appointments[QStringLiteral("window")].toObject()[QStringLiteral("id")].toInt(), 101)
        << QJsonDocument(appointments).toJson().toStdString();
    // The report must hold exactly one row. Its first column is the locale's date and time text,
    // so only the year is checked there, and the same text is reused below to build the expected
    // reminder body.
    const QJsonObject report = Control(appointments, 1011);
    EXPECT_TRUE(report[QStringLiteral("visible")].toBool());
    EXPECT_EQ(report[QStringLiteral("columns")].toArray(), (QJsonArray{QStringLiteral("Date/Time"), QStringLiteral("Name")}));
    ASSERT_EQ(report[QStringLiteral("rows")].toArray().size(), 1);
    const QJsonArray row = report[QStringLiteral("rows")].toArray()[0].toArray();
    EXPECT_TRUE(row[0].toString().contains(QStringLiteral("2026"))) << row[0].toString().toStdString();
    EXPECT_EQ(row[1].toString(), QStringLiteral("Dr Brown"));

    // The reminder waits in the notification store, 60 minutes before the visit.
    Result listed = Run(QStringLiteral(HANDHELD_NOTIFY), {QStringLiteral("list")}, Environment());
    ASSERT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    // "list" prints the stored notifications as a JSON array; exactly one entry means saving the
    // visit scheduled a single reminder.
    const QJsonArray notifications = QJsonDocument::fromJson(listed.out).array();
    ASSERT_EQ(notifications.size(), 1) << listed.out.toStdString();
    const QJsonObject reminder = notifications[0].toObject();
    // The visit is at 09:30 with a lead of one hour, so the reminder time is 08:30 on the same
    // day.
    EXPECT_EQ(reminder[QStringLiteral("time")].toString(), QStringLiteral("2026-03-02T08:30:00"));
    EXPECT_EQ(reminder[QStringLiteral("application")].toString(), QStringLiteral("Orvane"));
    EXPECT_EQ(reminder[QStringLiteral("title")].toString(), QStringLiteral("Visit Doctor"));
    // The body embeds the report's own date text, so this check holds whatever format the locale
    // uses.
    EXPECT_EQ(reminder[QStringLiteral("text")].toString(),
              QStringLiteral("Visit doctor Dr Brown\nat ") + row[0].toString() + QStringLiteral("."));
    EXPECT_EQ(reminder[QStringLiteral("status")].toInt(), 0) << "not raised yet";

    // A restart reads the visit back with its reminder still set: the edit dialog shows it.
    Result second = RunVesta(QStringLiteral(
        "menu Reports/View Appointments\n"
        "select 1011 0\n"
        "click 1012\n"
        "dump {dir}/edit.json\n"
        "quit\n"));
    // This second run starts a new Vesta on the same device. The reopened edit dialog must show
    // the reminder ticked with entry 3, so both fields made the round trip through the table file.
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    const QJsonObject edit = Dump("edit.json");
    EXPECT_EQ(edit[QStringLiteral("window")].toObject()[QStringLiteral("id")].toInt(), 132);
    EXPECT_TRUE(Control(edit, 1030)[QStringLiteral("checked")].toBool());
    EXPECT_EQ(Control(edit, 1031)[QStringLiteral("selection")].toInt(), 3) << "1 hour";

    // The table dumper reads VisitDoctors.dat directly, apart from the UI: remind 1 and before 3
    // must match the tick and the selection made in the dialog.
    Result table = Run(QStringLiteral(VESTA_TABLES),
                       {QStringLiteral("dump"), ProgramFolder() + QStringLiteral("/VisitDoctors.dat")}, Environment());
    ASSERT_EQ(table.exitCode, 0) << table.errors.toStdString();
    const QJsonArray visits = QJsonDocument::fromJson(table.out).array();
    ASSERT_EQ(visits.size(), 1) << table.out.toStdString();
    const QJsonObject stored = visits[0].toObject();
    EXPECT_EQ(stored[QStringLiteral("doctor")].toString(), QStringLiteral("Dr Brown"));
    EXPECT_EQ(stored[QStringLiteral("remind")].toInt(), 1);
    EXPECT_EQ(stored[QStringLiteral("before")].toInt(), 3);

    // At the reminder moment the raiser shows it as a desktop notification (here: to a stand-in
    // notification server on a private session bus) ...
    if (!QFile::exists(QStringLiteral("/usr/bin/dbus-run-session")))
        GTEST_SKIP() << "dbus-run-session is not installed";
    // The modules are probed through a shell. A missing interpreter also gives a nonzero result
    // and skips the test. Everything checked above has already run by then.
    if (std::system("/usr/bin/python3 -c 'import dbus, gi' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbus or python3-gi is not installed";
    // A session bus configuration of its own: it listens on a unix socket under /tmp and lets any
    // name be owned, so the python server can take a name on this private bus.
    QFile busConfig(Path("bus.conf"));
    ASSERT_TRUE(busConfig.open(QIODevice::WriteOnly));
    busConfig.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n");
    busConfig.close();
    // Runs the python server under dbus-run-session with its log in server.log, and runs the
    // notify tool's raise-due after the second "--". The clock is overridden on each call, so the
    // same store is checked at chosen moments.
    auto raiseAt = [&](const char* now) {
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("HANDHELD_NOW"), QString::fromLatin1(now));
        return Run(QStringLiteral("/usr/bin/dbus-run-session"),
                   {QStringLiteral("--config-file=") + busConfig.fileName(), QStringLiteral("--"),
                    QStringLiteral("/usr/bin/python3"), QStringLiteral(FAKE_NOTIFICATION_SERVER),
                    QStringLiteral("--log"), Path("server.log"), QStringLiteral("--"),
                    QStringLiteral(HANDHELD_NOTIFY), QStringLiteral("raise-due")},
                   env);
    };
    // One second before 08:30 nothing is due: the log either was never created or is empty.
    Result early = raiseAt("2026-03-02T08:29:59");
    ASSERT_EQ(early.exitCode, 0) << early.errors.toStdString();
    QFile earlyLog(Path("server.log"));
    EXPECT_TRUE(!earlyLog.open(QIODevice::ReadOnly) || earlyLog.readAll().trimmed().isEmpty())
        << "nothing is due a second early";
    // At exactly 08:30 the reminder is due. The first log line is read as one JSON object, and its
    // summary, body and app_name must match the stored reminder.
    Result due = raiseAt("2026-03-02T08:30:00");
    ASSERT_EQ(due.exitCode, 0) << due.errors.toStdString();
    QFile log(Path("server.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << due.out.toStdString() << due.errors.toStdString();
    const QJsonObject shown = QJsonDocument::fromJson(log.readLine()).object();
    EXPECT_EQ(shown[QStringLiteral("summary")].toString(), QStringLiteral("Visit Doctor"));
    EXPECT_EQ(shown[QStringLiteral("body")].toString(), reminder[QStringLiteral("text")].toString());
    EXPECT_EQ(shown[QStringLiteral("app_name")].toString(), QStringLiteral("Orvane"));

    // ... and from then on the visit reads back without a pending reminder.
    Result third = RunVesta(QStringLiteral(
        "menu Reports/View Appointments\n"
        "select 1011 0\n"
        "click 1012\n"
        "dump {dir}/after-reminder.json\n"
        "quit\n"));
    // After the reminder is raised, the visit reads back with box 1030 unticked.
    ASSERT_EQ(third.exitCode, 0) << third.errors.toStdString();
    EXPECT_FALSE(Control(Dump("after-reminder.json"), 1030)[QStringLiteral("checked")].toBool());
}

// Deleting the visit from the report withdraws its reminder; nothing is left to raise.
TEST_F(TypicalRequestTest, DeletingTheVisitWithdrawsItsReminder) {
    // The doctor and a visit with a one-hour reminder are set up as in the first test. The visit
    // is then deleted from the report with 1013, the confirmation box is dumped while it is still
    // open, and "answer yes" confirms it.
    Result run = RunVesta(QStringLiteral(
        "menu Database/Doctors ...\n"
        "click 1019\n"
        "text 1014 Dr Brown\n"
        "ok\n"
        "ok\n"
        "menu Features/Visit Doctor ...\n"
        "date 1000 2026-03-02\n"
        "time 1001 09:30:00\n"
        "check 1030 1\n"
        "select 1031 3\n"
        "click 1\n"
        "menu Reports/View Appointments\n"
        "select 1011 0\n"
        "click 1013\n"
        "dump {dir}/sure.json\n"
        "answer yes\n"
        "dump {dir}/after.json\n"
        "quit\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject sure = Dump("sure.json")[QStringLiteral("window")].toObject();
    EXPECT_EQ(sure[QStringLiteral("text")].toString(), QStringLiteral("Are you sure?"));
    EXPECT_EQ(sure[QStringLiteral("style")].toInt(), 4);
    // After the deletion the report is still shown, but it has no rows.
    const QJsonObject report = Control(Dump("after.json"), 1011);
    EXPECT_TRUE(report[QStringLiteral("visible")].toBool());
    EXPECT_TRUE(report[QStringLiteral("rows")].toArray().isEmpty());

    // An empty list shows that the deletion withdrew the reminder as well as the row.
    Result listed = Run(QStringLiteral(HANDHELD_NOTIFY), {QStringLiteral("list")}, Environment());
    ASSERT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(listed.out).array().isEmpty()) << listed.out.toStdString();
}

}  // namespace
