// Vesta.exe started as a person would, driven through its automation channel: the home screen,
// the menus, screenshots, dumps, and a script line that cannot be carried out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <vector>

#include "platform/notify/NotificationStore.h"

namespace {

// Fixture for the start-up tests: each test gets its own temporary folder, which holds the script,
// the device folder, the configuration folder and every screenshot and dump. Runs within one test
// share that folder, so what one run saves is seen by the next.
class StartupTest : public ::testing::Test {
protected:
    // Result of one run: the exit code, or -1 when the program did not end normally, and
    // everything it wrote to standard error.
    struct Run {
        int exitCode = -1;
        QString errors;
    };

    // Runs the program on an empty device with the script's lines.
    Run RunScript(const QString& lines, const QString& scale = QString(), const QStringList& arguments = {},
                  const QProcessEnvironment& overrides = {}) {
        // Every call writes to the same script path, replacing the previous script; the program
        // finds it through HANDHELD_SCRIPT.
        QFile script(dir.filePath(QStringLiteral("script.txt")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(lines.toUtf8());
        script.close();
        QProcess program;
        // Starts from the test's own environment, so PATH and the like pass through; each key set
        // below replaces the inherited value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HANDHELD_ROOT"), dir.filePath(QStringLiteral("device")));
        env.insert(QStringLiteral("HANDHELD_SCRIPT"), script.fileName());
        // Removed so that a scale factor in the runner's environment cannot change the window size
        // that the screenshots are compared against.
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        // The zoom a person chose is remembered in the configuration folder: one of the test's own.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // An empty scale leaves HANDHELD_SCALE unset, so the program picks the scale itself: a
        // remembered zoom, or the default of 2.
        if (!scale.isEmpty())
            env.insert(QStringLiteral("HANDHELD_SCALE"), scale);
        else
            env.remove(QStringLiteral("HANDHELD_SCALE"));
        // Overrides go in last, so they beat everything above; the Xvfb test uses this to swap the
        // offscreen platform for xcb.
        for (const QString& key : overrides.keys())
            env.insert(key, overrides.value(key));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VESTA_EXE), arguments);
        // A bounded wait, so a program that hangs fails this expectation instead of blocking the
        // test run.
        EXPECT_TRUE(program.waitForFinished(60000));
        // A crash or kill gives -1, so it can never pass as a clean exit with code 0.
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardError())};
    }

    // Reads a file written by a script's dump line; a missing or unparsable file yields an empty
    // object, so the field checks that follow fail instead of crashing.
    QJsonObject Dump(const char* name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString Path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(StartupTest, HomeScreenMenusScreenshotAndDump) {
    Run run = RunScript(QStringLiteral(
        "# the home screen first\n"
        "shot %1\n"
        "dump %2\n"
        "menu File/About ...\n"
        "dump %3\n"
        "ok\n"
        "menu Features/Check Blood Pressure ...\n"
        "dump %4\n"
        "quit\n").arg(Path("home.png"), Path("home.json"), Path("about.json"), Path("after.json")));
    // Assert, not expect, so the screenshot and dump checks never run on files that a failed run
    // did not write.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    QImage shot(Path("home.png"));
    // At the default scale of 2, 240 by 320 becomes 480 by 640.
    EXPECT_EQ(shot.size(), QSize(480, 640)) << "the 240x320 screen at twice its size";

    QJsonObject home = Dump("home.json");
    QJsonObject window = home[QStringLiteral("window")].toObject();
    EXPECT_EQ(window[QStringLiteral("kind")].toString(), QStringLiteral("view"));
    EXPECT_EQ(window[QStringLiteral("id")].toInt(), 101);
    EXPECT_EQ(window[QStringLiteral("caption")].toString(), QStringLiteral("Heronway"));
    QJsonArray controls = home[QStringLiteral("controls")].toArray();
    ASSERT_EQ(controls.size(), 8);
    // These three arrays run in parallel: entry i describes control i in dump order. Of the four
    // visible controls, only 1037 is enabled.
    const int ids[] = {1011, 1012, 1013, 1014, 1034, 1035, 1036, 1037};
    const bool visible[] = {false, false, false, false, true, true, true, true};
    const bool enabled[] = {true, true, true, true, false, false, false, true};
    for (int i = 0; i < 8; ++i) {
        QJsonObject control = controls[i].toObject();
        EXPECT_EQ(control[QStringLiteral("id")].toInt(), ids[i]);
        EXPECT_EQ(control[QStringLiteral("visible")].toBool(), visible[i]) << ids[i];
        EXPECT_EQ(control[QStringLiteral("enabled")].toBool(), enabled[i]) << ids[i];
    }
    QJsonObject newAppointment = controls[7].toObject();
    EXPECT_EQ(newAppointment[QStringLiteral("text")].toString(), QStringLiteral("New\nAppointment"));
    // The rect is in screen units, not screenshot pixels: x 112 plus width 128 reaches the
    // screen's right edge at 240.
    EXPECT_EQ(newAppointment[QStringLiteral("rect")].toArray(), (QJsonArray{112, 224, 128, 58}));
    EXPECT_TRUE(controls[0].toObject().contains(QStringLiteral("columns")));

    QJsonObject about = Dump("about.json")[QStringLiteral("window")].toObject();
    EXPECT_EQ(about[QStringLiteral("kind")].toString(), QStringLiteral("dialog"));
    EXPECT_EQ(about[QStringLiteral("id")].toInt(), 100);
    EXPECT_EQ(about[QStringLiteral("caption")].toString(), QStringLiteral("Heronway"));

    QJsonObject after = Dump("after.json")[QStringLiteral("window")].toObject();
    EXPECT_EQ(after[QStringLiteral("kind")].toString(), QStringLiteral("view"))
        << "ok closed the About box; the greyed item opened nothing";
}

TEST_F(StartupTest, ScaleFollowsTheEnvironment) {
    // Scale 1 makes the screenshot exactly the 240 by 320 screen.
    Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("small.png")), QStringLiteral("1"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QImage(Path("small.png")).size(), QSize(240, 320));
}

// Ctrl+plus and Ctrl+minus zoom the running window; the next start opens at the scale chosen,
// unless HANDHELD_SCALE names one.
TEST_F(StartupTest, TheZoomChosenIsRememberedForTheNextStartAndHandheldScaleWins) {
    // With equal steps, up, up, down from 2 ends at 2.25, which means a step of 0.25; 240 × 2.25 =
    // 540 and 320 × 2.25 = 720.
    Run zoom = RunScript(QStringLiteral("key Ctrl++\nkey Ctrl++\nkey Ctrl+-\nshot %1\nquit\n").arg(Path("zoomed.png")));
    ASSERT_EQ(zoom.exitCode, 0) << zoom.errors.toStdString();
    EXPECT_EQ(QImage(Path("zoomed.png")).size(), QSize(540, 720)) << "2, up twice and down once: 2.25";
    // No scale is given, and the configuration folder survives from the previous run in this test,
    // so the zoom saved there applies.
    Run next = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("next.png")));
    ASSERT_EQ(next.exitCode, 0) << next.errors.toStdString();
    EXPECT_EQ(QImage(Path("next.png")).size(), QSize(540, 720)) << "remembered";
    // 1.75 overrides the remembered 2.25: 240 × 1.75 = 420 and 320 × 1.75 = 560.
    Run asked = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("asked.png")), QStringLiteral("1.75"));
    ASSERT_EQ(asked.exitCode, 0) << asked.errors.toStdString();
    EXPECT_EQ(QImage(Path("asked.png")).size(), QSize(420, 560)) << "HANDHELD_SCALE wins";
    // Ctrl+0 brings back the default, and the next start, which has no HANDHELD_SCALE, sees that
    // reset.
    Run reset = RunScript(QStringLiteral("key Ctrl+0\nquit\n"));
    ASSERT_EQ(reset.exitCode, 0) << reset.errors.toStdString();
    Run again = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("again.png")));
    EXPECT_EQ(QImage(Path("again.png")).size(), QSize(480, 640)) << "Ctrl+0: the default";
}

TEST_F(StartupTest, ABadScaleIsRefusedWithOneClearLineAndTheDefaultIsUsed) {
    // The four bad values are not a number, zero, a negative, and a scale far too large.
    for (const char* scale : {"abc", "0", "-2", "1e9"}) {
        SCOPED_TRACE(scale);
        Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("default.png")), QString::fromLatin1(scale));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QImage(Path("default.png")).size(), QSize(480, 640)) << "the default scale, 2";
        // SkipEmptyParts drops the empty piece after the final newline, so only real lines are
        // counted.
        const QStringList lines = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList aboutScale = lines.filter(QStringLiteral("HANDHELD_SCALE"));
        ASSERT_EQ(aboutScale.size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(aboutScale.front().contains(QString::fromLatin1(scale)));
        EXPECT_TRUE(lines.filter(QStringLiteral("QPainter")).isEmpty()) << "no flood of drawing warnings";
    }
}

// On a real X server (Xvfb), a scale that does not fit is lowered to the largest quarter that
// does: on 1280x900, 3 (960 rows) becomes 2.5; on 1024x600, 2 becomes 1.75.
TEST_F(StartupTest, AScaleThatDoesNotFitTheScreenIsLowered) {
    // Without Xvfb there is no real screen whose size can be chosen, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    struct Case {
        int width, height;
        const char* scale;
        QSize shot;
    };
    // The shots are consistent with 40 rows needed beyond the window. For example, on 640 by 480,
    // 1.5 would need 480 + 40 = 520 rows, while 1.25 needs 400 + 40 = 440, which fits, giving 300
    // by 400.
    const Case cases[] = {
        {1280, 900, "3", {600, 800}},   // 2.75 does not fit either (880 + 40 rows); 2.5 does
        {1280, 1100, "3", {720, 960}},
        {1024, 600, "2", {420, 560}},   // a netbook's screen: 1.75, not 1
        {1024, 600, "1.75", {420, 560}},
        {640, 480, "2", {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        QProcess server;
        // Standard output stays separate, so it carries only the display number that -displayfd
        // writes.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd: the server picks a free display and writes its number when it is ready.
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(c.width).arg(c.height),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server.waitForStarted(10000));
        QByteArray display;
        // The number is complete only once its newline arrives; if the read times out, the loop
        // ends and the assertion below fails.
        while (!display.contains('\n') && server.waitForReadyRead(30000))
            display += server.readAllStandardOutput();
        ASSERT_TRUE(display.contains('\n')) << "Xvfb did not start";
        QProcessEnvironment overrides;
        overrides.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // trimmed() drops the newline, and the colon turns a number such as 99 into the DISPLAY
        // form :99.
        overrides.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
        Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("fitted.png")), QString::fromLatin1(c.scale), {},
                            overrides);
        // The server is stopped right after its run, so every case starts a fresh server with its
        // own screen size.
        server.terminate();
        server.waitForFinished(10000);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QImage(Path("fitted.png")).size(), c.shot);
    }
}

// The report list covers the whole width of the screen: its right-hand pixel column shows the
// list's own edge, never the disabled picture button that lies under the list.
TEST_F(StartupTest, TheReportListCoversTheRightEdgeAtEveryScale) {
    // The folder is made before the start; it is the same Program Files/Heronway folder that the
    // tables test writes BloodPressures.dat into.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("device/Program Files/Heronway"))));
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const QString shot = Path("report.png");
        // The script adds a doctor, clicks 1037 (New Appointment on the home screen) and then 1,
        // then opens the report, so the list shows a row.
        Run run = RunScript(QStringLiteral("menu Database/Doctors ...\nclick 1019\ntext 1014 Dr Adams\nok\nok\n"
                                           "click 1037\nclick 1\nmenu Reports/View Appointments\n"
                                           "shot %1\ndump %2\nquit\n")
                                .arg(shot, Path("report.json")),
                            QString::number(scale));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QJsonArray rect;
        // Control 1011's rect is in screen units; the screenshot's pixels are those units times
        // the scale.
        for (const QJsonValue& control : Dump("report.json")[QStringLiteral("controls")].toArray())
            if (control[QStringLiteral("id")].toInt() == 1011)
                rect = control[QStringLiteral("rect")].toArray();
        ASSERT_EQ(rect.size(), 4);
        EXPECT_EQ(rect[0].toInt(), 0);
        EXPECT_EQ(rect[2].toInt(), 240) << "the list is as wide as the screen";
        const QImage image(shot);
        ASSERT_EQ(image.width(), 240 * scale);
        // The rows' part of the list, below its headings and above its scroll bar; the
        // Check Temperature button lies under it here.
        const int top = (rect[1].toInt() + 30) * scale, bottom = (rect[1].toInt() + rect[3].toInt() - 20) * scale;
        // The top pixel of the right-hand column is the reference; any button showing through
        // below it would change a pixel in that column.
        const QRgb edge = image.pixel(image.width() - 1, top);
        for (int y = top; y < bottom; ++y)
            ASSERT_EQ(image.pixel(image.width() - 1, y), edge) << "row " << y << " of the right-hand column";
    }
}

TEST_F(StartupTest, ALineThatCannotBeCarriedOutEndsTheProgramWithStatusThree) {
    // Each line fails in its own way: an unknown menu, an unknown control, an unknown command, ok
    // with no dialog open, answer with no question asked, select on a button, and a click on 1034,
    // which the home dump shows as disabled.
    const char* lines[] = {"menu Nope/Nothing\n", "click 9999\n", "frobnicate\n", "ok\n", "answer yes\n",
                           "select 1037 0\n", "click 1034\n"};
    for (const char* line : lines) {
        Run run = RunScript(QString::fromLatin1(line));
        EXPECT_EQ(run.exitCode, 3) << line;
        EXPECT_TRUE(run.errors.contains(QStringLiteral("line 1"))) << run.errors.toStdString();
    }
}

TEST_F(StartupTest, AnArgumentEndsTheProgramWithoutAWindow) {
    // The script is in place, yet no screenshot may appear: the argument alone must end the
    // program, with status 0.
    Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("never.png")), QString(),
                        {QStringLiteral("Something.dat")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(Path("never.png"))) << "start-up failed, so no script ran";
}

}  // namespace

// Reminders a crash left that no row claims are withdrawn by the start-up's reminder work,
// which runs once the window is shown and before the script's first line.
TEST_F(StartupTest, OrphanRemindersAreWithdrawnOnceTheWindowIsShown) {
    // The reminder store sits inside the device folder and is filled before the program starts.
    const std::filesystem::path database = Path("device").toStdString() + "/notifications.db";
    {
        auto store = handheld::NotificationStore::Open(database);
        ASSERT_TRUE(store);
        handheld::StoredNotification orphan;
        orphan.application = u"Orvane";
        orphan.time = "2030-01-01T08:00:00";
        orphan.title = u"Take Medication";
        orphan.text = u"Reminder to take Gone\nmedication.";
        // The test requires Add to return a non-zero value. On an empty device no row exists that
        // could claim this reminder.
        ASSERT_NE(store->Add(orphan), 0u);
    }
    Run run = RunScript(QStringLiteral("dump %1\nquit\n").arg(Path("home.json")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Reopened after the program has ended, to read what it left behind.
    auto store = handheld::NotificationStore::Open(database);
    ASSERT_TRUE(store);
    std::vector<handheld::StoredNotification> left;
    ASSERT_TRUE(store->All(left));
    // The script only dumps and quits, so any withdrawal must come from the start-up's own work.
    EXPECT_TRUE(left.empty()) << "withdrawn before the script ran";
}
