// The window's zoom: Ctrl+plus, Ctrl+minus and Ctrl+0 change the scale of the running window a
// quarter at a time, resizing the window scales the whole screen in its aspect, and the scale
// chosen is remembered for the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WindowZoom.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;

namespace {

class WindowZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "HANDHELD_SCALE"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
        ::unsetenv("HANDHELD_SCALE");
        StartTestPlatform();
        if (!WindowZoom::ZoomsLive())
            GTEST_SKIP() << "this Qt cannot change the scale of a running window";
    }

    void TearDown() override {
        // Back to the scale the tests started with, for the tests that follow.
        Screen::Instance().Zoom().ZoomBy(-4 * 10);
        ui::Settle();
        for (const auto& [name, value] : saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

    static QSize Shot() { return Screen::Instance().grab().size(); }

    static void Press(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = Screen::Instance().focusWidget() ? Screen::Instance().focusWidget() : &Screen::Instance();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(target, &release);
        ui::Settle();
    }

    QTemporaryDir config;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(WindowZoomTest, ZoomKeysChangeTheScaleAndItIsRemembered) {
    struct Step {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        double scale;
    };
    // The tests start at scale 1, the platform's own.
    const Step steps[] = {
        {"Ctrl+plus", Qt::Key_Plus, Qt::ControlModifier, 1.25},
        {"Ctrl+Shift+= (plus on a US keyboard)", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.5},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 1.75},
        {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, 1.5},
        {"Ctrl+0, the default", Qt::Key_0, Qt::ControlModifier, 2},
        {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, 1.75},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Press(step.key, step.modifiers);
        EXPECT_EQ(Screen::Instance().Zoom().Scale(), step.scale);
        EXPECT_EQ(RememberedScale(), step.scale);
        EXPECT_EQ(Shot(), QSize(int(240 * step.scale), int(320 * step.scale)));
        EXPECT_EQ(Screen::Instance().size(), QSize(240, 320)) << "the screen keeps its logical size";
    }
    for (int i = 0; i < 40; ++i)
        Press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Screen::Instance().Zoom().Scale(), 1) << "never below 1";
}

TEST_F(WindowZoomTest, ResizingTheWindowScalesTheScreenInItsAspect) {
    struct Case {
        QSize pulledTo;  // in the window's logical pixels at the scale before
        double scale;
    };
    // The tests start at scale 1, the platform's own.
    const Case cases[] = {
        {{360, 480}, 1.5},  // both sides in the aspect
        {{480, 384}, 1.8},  // wider than the aspect: the height decides, 384 x 1.5 / 320
        {{100, 50}, 1},     // never below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Screen::Instance().resize(c.pulledTo);
        ui::Settle();
        EXPECT_DOUBLE_EQ(Screen::Instance().Zoom().Scale(), c.scale);
        EXPECT_EQ(Screen::Instance().size(), QSize(240, 320)) << "the screen keeps its logical size";
        const QSize shot = Shot();
        EXPECT_EQ(shot, QSize(int(240 * c.scale + 0.5), int(320 * c.scale + 0.5))) << "the aspect is kept";
        EXPECT_DOUBLE_EQ(RememberedScale(), c.scale);
    }
}

}  // namespace
