#pragma once
// For tests of the program's dialogs: the platform started once per suite (offscreen), a
// scratch device, the application object with its document, and message boxes answered and
// recorded by the framework's test seams.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/shell/VestaApp.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

class DialogTest : public ::testing::Test {
protected:
    // `deviceName` tells the scratch folders of test programs running side by side apart.
    explicit DialogTest(const std::string& deviceName) : device(deviceName) {}

    static void SetUpTestSuite() { handheld::testing::StartPlatformForTesting(); }

    void SetUp() override {
        handheld::testing::AnswerMessageBoxes({});
        handheld::testing::ClearShownMessages();
        app = std::make_unique<CVestaApp>();
        doc = std::make_unique<CVestaDoc>();
        ASSERT_EQ(VestaApp().GetDocument(), doc.get());
    }

    void TearDown() override {
        doc.reset();
        app.reset();
    }

    ScratchDevice device;
    std::unique_ptr<CVestaApp> app;
    std::unique_ptr<CVestaDoc> doc;
};

// Whether the dialog made from the template is the active window.
inline bool DialogIsOpen(handheld::UINT templateId) {
    const handheld::ui::WindowState window = handheld::ui::DescribeActiveWindow();
    return window.kind == "dialog" && window.id == templateId;
}
