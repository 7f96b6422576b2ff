// Vesta.exe started as a person would, driven through its automation channel: the home screen,
// the menus, screenshots, dumps, and a script line that cannot be carried out.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class StartupTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        QString errors;
    };

    // Runs the program on an empty device with the script's lines.
    Run RunScript(const QString& lines, const QString& scale = QString(), const QStringList& arguments = {}) {
        QFile script(dir.filePath(QStringLiteral("script.txt")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(lines.toUtf8());
        script.close();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HANDHELD_ROOT"), dir.filePath(QStringLiteral("device")));
        env.insert(QStringLiteral("HANDHELD_SCRIPT"), script.fileName());
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!scale.isEmpty())
            env.insert(QStringLiteral("HANDHELD_SCALE"), scale);
        else
            env.remove(QStringLiteral("HANDHELD_SCALE"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VESTA_EXE), arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardError())};
    }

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
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    QImage shot(Path("home.png"));
    EXPECT_EQ(shot.size(), QSize(480, 640)) << "the 240x320 screen at twice its size";

    QJsonObject home = Dump("home.json");
    QJsonObject window = home[QStringLiteral("window")].toObject();
    EXPECT_EQ(window[QStringLiteral("kind")].toString(), QStringLiteral("view"));
    EXPECT_EQ(window[QStringLiteral("id")].toInt(), 101);
    EXPECT_EQ(window[QStringLiteral("caption")].toString(), QStringLiteral("Heronway"));
    QJsonArray controls = home[QStringLiteral("controls")].toArray();
    ASSERT_EQ(controls.size(), 8);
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
    Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("small.png")), QStringLiteral("1"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QImage(Path("small.png")).size(), QSize(240, 320));
}

TEST_F(StartupTest, ALineThatCannotBeCarriedOutEndsTheProgramWithStatusThree) {
    const char* lines[] = {"menu Nope/Nothing\n", "click 9999\n", "frobnicate\n", "ok\n", "answer yes\n",
                           "select 1037 0\n", "click 1034\n"};
    for (const char* line : lines) {
        Run run = RunScript(QString::fromLatin1(line));
        EXPECT_EQ(run.exitCode, 3) << line;
        EXPECT_TRUE(run.errors.contains(QStringLiteral("line 1"))) << run.errors.toStdString();
    }
}

TEST_F(StartupTest, AnArgumentEndsTheProgramWithoutAWindow) {
    Run run = RunScript(QStringLiteral("shot %1\nquit\n").arg(Path("never.png")), QString(),
                        {QStringLiteral("Something.dat")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(Path("never.png"))) << "start-up failed, so no script ran";
}

}  // namespace
