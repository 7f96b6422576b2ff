// What assistive technology sees: every control of every screen has a name (its label's
// text, tied to it, or its caption), the command bar is a menu bar with menus, and F10 or Alt
// opens it from the keyboard, the arrows moving through it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <string>

#include "device/resources/ResourceIds.h"
#include "device/resources/VestaResources.h"
#include "device/shell/MainFrm.h"
#include "device/shell/VestaApp.h"
#include "device/testing/ScratchDevice.h"
#include "platform/core/Text.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/Testing.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"

using namespace handheld;
namespace hht = handheld::testing;

namespace {

// Returns an empty string when the object has no accessible interface, which the callers treat as
// unnamed.
QString AccessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

QAccessible::Role RoleOf(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->role() : QAccessible::NoRole;
}

// Sends to an open popup first, so the keys drive an open menu. Otherwise it sends to the screen's
// focus widget, and failing that to the screen itself. Releasing Alt reports no modifiers, because
// the key being let go is the modifier. ui::Settle then lets the effects land.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = Screen::Instance().focusWidget();
    if (!target)
        target = &Screen::Instance();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, key == Qt::Key_Alt ? Qt::NoModifier : modifiers);
    QCoreApplication::sendEvent(target, &release);
    ui::Settle();
}

// Returns nullptr when no popup is open or the open popup is not a menu.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

class AccessibilityTest : public ::testing::Test {
protected:
    // The platform starts once per suite; each test then builds and initialises its own
    // application.
    static void SetUpTestSuite() { hht::StartPlatformForTesting(); }

    void SetUp() override {
        hht::AnswerMessageBoxes({});
        app = std::make_unique<CVestaApp>();
        ASSERT_TRUE(app->InitInstance());
        ui::Settle();
    }
    void TearDown() override {
        // Closes any menu a test left open before the application goes, so no popup outlives it.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        app.reset();
    }

    // Declared before app, so the scratch device is constructed before the application and
    // destroyed after it.
    ScratchDevice device{"a11y"};
    std::unique_ptr<CVestaApp> app;
};

TEST_F(AccessibilityTest, EveryControlOfEveryScreenHasAName) {
    // Each dialog template is opened modally in turn, and its script walks the child windows in
    // order.
    for (const DialogTemplate& dialogTemplate : VestaResources().dialogs) {
        SCOPED_TRACE(::testing::Message() << "template " << dialogTemplate.id);
        std::vector<std::string> unnamed;
        int named = 0;
        hht::RunNextModal([&](CDialog& dialog) {
            for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                // A static that starts blank shows a value later (the intake's measure); it is
                // read as whatever it shows.
                auto* label = qobject_cast<QLabel*>(child->widget);
                // A text static that is all spaces or empty is counted as named. A picture static
                // is not excused this way.
                if (label && label->pixmap().isNull() &&
                    GetWidgetText(child).find_first_not_of(u' ') == std::u16string::npos) {
                    ++named;
                    continue;
                }
                const QString name = AccessibleName(child->widget);
                if (name.trimmed().isEmpty())
                    unnamed.push_back(std::to_string(child->id) + " (" + Utf16ToUtf8(child->className) + ")");
                else
                    ++named;
            }
        });
        CDialog dialog(dialogTemplate.id);
        dialog.DoModal();
        EXPECT_EQ(unnamed, std::vector<std::string>{});
        // Every child is either named or listed as unnamed. Together with the empty list, this
        // shows the dialog has exactly the template's controls and that all are named.
        EXPECT_EQ(named, int(dialogTemplate.controls.size()));
    }
}

TEST_F(AccessibilityTest, FieldsAreNamedByTheirLabelsAndTiedToThem) {
    struct Field {
        UINT dialog;
        UINT control;
        const char* name;
    };
    const Field fields[] = {
        {IDD_VISITDOCTOR, IDC_DATE, "Date"},        {IDD_VISITDOCTOR, IDC_TIME, "Time"},
        {IDD_VISITDOCTOR, IDC_NOTES, "Notes"},      {IDD_VISITDOCTOR, IDC_DOCTOR, "Name"},
        {IDD_VISITDOCTOR, IDC_BEFORE, "Remind me before"},
        {IDD_MODIFYDOCTOR, IDC_ADDRESS, "Address"}, {IDD_MODIFYDOCTOR, IDC_PHONE, "Phone"},
        {IDD_MODIFYDOCTOR, IDC_TYPE, "Type"},       {IDD_MEDICATIONLIST, IDC_NOTES, "Notes"},
        {IDD_MEDICATIONLIST, IDC_MEASURECOMBO, "Measure"},
        {IDD_BLOODPRESSURE, IDC_DIASTOLIC, "Diastolic"},
        {IDD_DOCTORLIST, IDC_NEXT, "Next"},         {IDD_VISITDOCTOR, IDC_REMIND, "Remind me"},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QString name;
        bool tied = false;
        hht::RunNextModal([&](CDialog& dialog) {
            HWND control = GetDlgItem(dialog.m_hWnd, int(field.control));
            ASSERT_NE(control, nullptr);
            name = AccessibleName(control->widget);
            // Tied when any label among the control's siblings has the control as its buddy.
            for (QLabel* label : control->widget->parentWidget()->findChildren<QLabel*>())
                tied = tied || label->buddy() == control->widget;
        });
        CDialog dialog(field.dialog);
        dialog.DoModal();
        EXPECT_EQ(name.toStdString(), field.name);
        // These three controls are named by their own caption and have no label as buddy; every
        // other field must have one.
        const bool captioned = field.control == IDC_REMIND || field.control == IDC_NEXT || field.control == IDC_BEFORE;
        EXPECT_EQ(tied, !captioned) << "a field's label is its buddy";
    }
}

// The program is named after itself, not its executable ("Vesta.exe"), and every drop-down
// list by its label, with what it holds told as its value.
TEST_F(AccessibilityTest, TheProgramAndEveryComboBoxAreNamedForWhatTheyAre) {
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    EXPECT_EQ(application->text(QAccessible::Name).toStdString(), "Heronway");
    EXPECT_EQ(AccessibleName(&Screen::Instance()).toStdString(), "Heronway");

    int combos = 0;
    for (const DialogTemplate& dialogTemplate : VestaResources().dialogs) {
        SCOPED_TRACE(::testing::Message() << "template " << dialogTemplate.id);
        hht::RunNextModal([&](CDialog& dialog) {
            for (HWND child = GetWindow(dialog.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                auto* combo = qobject_cast<QComboBox*>(child->widget);
                if (!combo)
                    continue;
                ++combos;
                // Adding and selecting a known item makes the Value observable. The Name must then
                // differ from it, so the name cannot come from the current item.
                combo->addItem(QStringLiteral("A value"));  // so that a value is there to tell apart
                combo->setCurrentIndex(combo->count() - 1);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::ComboBox);
                EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << child->id;
                // The accessible name must be the combo box's own accessibleName property.
                EXPECT_EQ(face->text(QAccessible::Name), combo->accessibleName()) << child->id;
                EXPECT_NE(face->text(QAccessible::Name).toStdString(), "A value") << child->id;
                EXPECT_EQ(face->text(QAccessible::Value).toStdString(), "A value") << child->id;
            }
        });
        CDialog dialog(dialogTemplate.id);
        dialog.DoModal();
    }
    // Guards against the loop passing vacuously because no dialog had a combo box.
    EXPECT_GT(combos, 0);
}

TEST_F(AccessibilityTest, TheCommandBarIsAMenuBarWithMenus) {
    auto* bar = Screen::Instance().findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(RoleOf(bar), QAccessible::MenuBar);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    // Exactly four top-level menus, each exposed as a menu item child.
    ASSERT_EQ(face->childCount(), 4);
    std::vector<std::string> titles;
    for (int i = 0; i < face->childCount(); ++i) {
        EXPECT_EQ(face->child(i)->role(), QAccessible::MenuItem);
        titles.push_back(face->child(i)->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Features", "Reports", "Database"}));
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        EXPECT_EQ(RoleOf(menu), QAccessible::PopupMenu);
        EXPECT_FALSE(menu->actions().isEmpty());
    }
}

TEST_F(AccessibilityTest, F10AndAltOpenTheMenusAndTheArrowsMoveThroughThem) {
    auto* bar = Screen::Instance().findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    PressKey(Qt::Key_F10);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "F10 opens the first menu";
    // The '&' marking the mnemonic is removed before comparing the title.
    EXPECT_EQ(menu->title().remove(QLatin1Char('&')).toStdString(), "File");
    const QPoint barTop = bar->mapToGlobal(QPoint(0, 0));
    // The menu's bottom edge must be at or above the bar's top edge in screen coordinates.
    EXPECT_LE(menu->geometry().bottom(), barTop.y()) << "menus open upwards, above the bar";

    PressKey(Qt::Key_Right);
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "Features") << "Right moves to the next menu";
    PressKey(Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr) << "Down moves into the items";
    PressKey(Qt::Key_Escape);
    // After two Escapes no popup may remain open, so the Alt check below starts from a closed bar.
    PressKey(Qt::Key_Escape);
    ui::Settle();
    EXPECT_EQ(OpenMenu(), nullptr);

    PressKey(Qt::Key_Alt);
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "Alt pressed and let go opens the first menu";
    EXPECT_EQ(menu->title().remove(QLatin1Char('&')).toStdString(), "File");
    menu->close();
    ui::Settle();

    // Enter on an item runs its command: File, About ... opens the About box.
    bool aboutOpened = false;
    // The script records whether the dialog that opens is the About box.
    hht::RunNextModal([&](CDialog& dialog) { aboutOpened = dialog.GetTemplateId() == IDD_ABOUTBOX; });
    PressKey(Qt::Key_F10);
    PressKey(Qt::Key_Down);
    // If the first Down left no item active, one more Down selects an item. Return then runs
    // File's active item, expected to be About.
    if (OpenMenu() && !OpenMenu()->activeAction())
        PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Return);
    ui::Settle();
    EXPECT_TRUE(aboutOpened);
    // The queued script must have been used up, which shows a modal dialog really opened.
    EXPECT_FALSE(hht::ModalScriptPending());
}

TEST_F(AccessibilityTest, NoMenuOpensWhileADialogIsUp) {
    // Starts true, so the expectation fails if the script never ran.
    bool popupSeen = true;
    hht::RunNextModal([&](CDialog&) {
        PressKey(Qt::Key_F10);
        PressKey(Qt::Key_Alt);
        popupSeen = OpenMenu() != nullptr;
    });
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
    EXPECT_FALSE(popupSeen);
}

}  // namespace
