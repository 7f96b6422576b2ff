// The application framework: single-document start-up, command routing and availability,
// modal runs nested in the event loop, message boxes, and the window services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/DocView.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/WindowImpl.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// One log shared by the document, frame, view and application classes below; SetUp clears it, and
// tests compare it to learn which code ran and in what order.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class TestDoc : public CDocument {
public:
    TestDoc() { Log().push_back("document"); }
    ~TestDoc() override { Log().push_back("~document"); }
    // Logs the call and fails it when failNew is set.
    bool OnNewDocument() override {
        Log().push_back("new document");
        return !failNew;
    }
    // Shared by all instances, and reset in SetUp.
    static inline bool failNew = false;
};

class TestFrame : public CFrameWnd {
public:
    // kCmdGreyed has both an availability handler that disables it and a command handler, so a
    // direct command still runs it while the menu leaves it alone.
    TestFrame() {
        MapCommand(kCmdFrameOnly, &TestFrame::OnFrameOnly);
        MapCommand(kCmdViewAndFrame, &TestFrame::OnViewAndFrame);
        MapUpdateCommandUI(kCmdGreyed, &TestFrame::OnUpdateGreyed);
        MapCommand(kCmdGreyed, &TestFrame::OnGreyed);
    }
    // Returning -1 fails the frame's creation; with failCreate set, the command bar is never
    // created.
    int OnCreate(CREATESTRUCT* cs) override {
        Log().push_back("frame");
        if (failCreate || !bar.Create(this) || !bar.InsertMenuBar(kMenu))
            return -1;
        return 0;
    }
    static inline bool failCreate = false;
    CCommandBar bar;

private:
    void OnFrameOnly() { Log().push_back("frame handled"); }
    void OnViewAndFrame() { Log().push_back("frame handled both"); }
    void OnUpdateGreyed(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnGreyed() { Log().push_back("greyed ran"); }
};

class TestView : public CFormView {
public:
    // kCmdViewAndFrame is mapped here and in the frame; the routing test expects the view's
    // handler to run.
    TestView() : CFormView(kFormTemplate) {
        MapCommand(kCmdViewOnly, &TestView::OnViewOnly);
        MapCommand(kCmdViewAndFrame, &TestView::OnViewAndFrame);
        // Clicks on the form's kButton arrive here as BN_CLICKED.
        MapControl(BN_CLICKED, kButton, &TestView::OnPress);
    }
    void OnInitialUpdate() override {
        // The base runs first, so "initial update" is logged after its work.
        CFormView::OnInitialUpdate();
        Log().push_back("initial update");
    }

private:
    void OnViewOnly() { Log().push_back("view handled"); }
    void OnViewAndFrame() { Log().push_back("view handled both"); }
    void OnPress() { Log().push_back("button pressed"); }
};

class TestApp : public CWinApp {
public:
    TestApp() {
        MapCommand(kCmdAppOnly, &TestApp::OnAppOnly);
        // Mapping ID_FILE_NEW to the standard handler is what the start-up test relies on to
        // create document, frame and view.
        MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    }
    // With no arguments the shell command is a new document; an argument makes InitInstance fail.
    BOOL InitInstance() override {
        AddDocTemplate(new CSingleDocTemplate(kTemplateString, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                              RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        return ProcessShellCommand(info);
    }

private:
    void OnAppOnly() { Log().push_back("app handled"); }
};

class FrameworkTest : public ::testing::Test {
protected:
    // Static switches and the log carry over between tests unless they are reset here.
    void SetUp() override {
        StartTestPlatform();
        Log().clear();
        TestDoc::failNew = false;
        TestFrame::failCreate = false;
    }
};

TEST_F(FrameworkTest, NewDocumentPathCreatesDocumentFrameAndViewInOrder) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // The document is built and initialised before the frame is created, and the view's initial
    // update comes last.
    EXPECT_EQ(Log(), (std::vector<std::string>{"document", "new document", "frame", "initial update"}));
    EXPECT_EQ(app.m_pszAppName, u"Test Title") << "the title comes from the template string";
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetActiveView(), nullptr);
    EXPECT_NE(frame->GetActiveDocument(), nullptr);

    ui::WindowState home = ui::DescribeActiveWindow();
    EXPECT_EQ(home.kind, "view");
    EXPECT_EQ(home.id, kFormTemplate);
    EXPECT_EQ(home.caption, u"Test Title");
    ASSERT_EQ(home.controls.size(), 5u);
    // 4 dialog units at 1.75 pixels each give 7.
    EXPECT_EQ(home.controls[0].rect.left, 7) << "4 dialog units at 1.75 pixels";
    // The 26-pixel navigation bar is added to the 7-pixel offset.
    EXPECT_EQ(home.controls[0].rect.top, 26 + 7) << "below the navigation bar";
    EXPECT_FALSE(home.controls[4].visible) << "a control without WS_VISIBLE starts hidden";

    Log().clear();
    EXPECT_EQ(ui::SendCommand(ID_APP_EXIT), "");
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // Only the document logs its destruction, so one entry shows the whole teardown ran.
    EXPECT_EQ(Log(), (std::vector<std::string>{"~document"})) << "exit destroys view, frame and document";
}

TEST_F(FrameworkTest, FailuresOnTheNewDocumentPathEndStartUpWithNothingLeft) {
    // Pass 0 fails OnNewDocument, pass 1 fails the frame's OnCreate.
    for (int which = 0; which < 2; ++which) {
        TestDoc::failNew = which == 0;
        TestFrame::failCreate = which == 1;
        TestApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(ui::DescribeActiveWindow().kind, "none");
    }
}

TEST_F(FrameworkTest, AnArgumentGoesThroughStandardProcessingAndFails) {
    TestApp app;
    app.SetArguments({u"somefile.dat"});
    EXPECT_FALSE(app.InitInstance());
}

TEST_F(FrameworkTest, CommandsGoToTheViewThenTheFrameThenTheApplication) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    struct Case {
        UINT id;
        const char* handledBy;
    } cases[] = {{kCmdViewOnly, "view handled"},
                 {kCmdFrameOnly, "frame handled"},
                 {kCmdAppOnly, "app handled"},
                 {kCmdViewAndFrame, "view handled both"},
                 {kCmdGreyed, "greyed ran"}};
    // Each command must log exactly its one handler; the greyed one still runs because it is sent
    // directly, not chosen from a menu.
    for (const Case& c : cases) {
        Log().clear();
        EXPECT_EQ(ui::SendCommand(c.id), "");
        EXPECT_EQ(Log(), std::vector<std::string>{c.handledBy});
    }
    // A non-empty string is the error text for a command no handler took.
    EXPECT_NE(ui::SendCommand(kCmdNobody), "") << "a command nobody handles is reported";

    Log().clear();
    EXPECT_EQ(ui::Click(kButton), "");
    EXPECT_EQ(Log(), std::vector<std::string>{"button pressed"}) << "a control's click reaches its view";
    // Tears down the frame, view and document before the next test.
    app.OnAppExit();
}

TEST_F(FrameworkTest, AvailabilityIsAskedBeforeAMenuItemRuns) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    auto* frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdViewOnly));
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdAppOnly));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_APP_EXIT));
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdGreyed));
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdNobody)) << "a command nobody handles is greyed";

    Log().clear();
    // Choosing a greyed item succeeds but runs no handler, since availability is asked first.
    EXPECT_EQ(ui::ChooseMenu(u"Tools", u"Greyed"), "") << "a greyed item is not an error";
    EXPECT_TRUE(Log().empty()) << "and does nothing";
    EXPECT_EQ(ui::ChooseMenu(u"Tools", u"Frame only"), "");
    EXPECT_EQ(Log(), std::vector<std::string>{"frame handled"});
    EXPECT_NE(ui::ChooseMenu(u"Tools", u"Missing"), "");
    // An unknown item or an unknown menu returns an error text.
    EXPECT_NE(ui::ChooseMenu(u"Nope", u"Frame only"), "");
    EXPECT_EQ(ui::ChooseMenu(u"File", u"Exit"), "") << "texts as shown, without &";
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(FrameworkTest, ModalRunsNestInTheEventLoop) {
    CDialog outer(kReadingDialog);
    std::intptr_t innerResult = 0;
    std::vector<std::string> seen;
    // Everything happens from the event loop, as a person would do it.
    QTimer::singleShot(0, [&] {
        seen.push_back(ui::DescribeActiveWindow().kind + " " + std::to_string(ui::DescribeActiveWindow().id));
        QTimer::singleShot(0, [&] {
            seen.push_back("inner " + std::to_string(ui::DescribeActiveWindow().id));
            ui::Click(IDOK);  // the plain dialog's OK button
        });
        CDialog inner(kPlainDialog);
        innerResult = inner.DoModal();
        seen.push_back("back in " + std::to_string(ui::DescribeActiveWindow().id));
        // Back in the outer loop, this click ends the outer dialog with IDCANCEL.
        ui::Click(IDCANCEL);
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"dialog 500", "inner 503", "back in 500"}));
    // Once both runs have ended, no window is active.
    EXPECT_EQ(ui::DescribeActiveWindow().kind, "none");
}

TEST_F(FrameworkTest, MessageBoxesAreAnsweredAndRecordedWithTheApplicationTitle) {
    TestApp app;
    app.m_pszAppName = u"Heronway";
    // Answers are used in turn: the first box gets IDYES, and after that MB_YESNO falls back to
    // IDNO.
    hht::AnswerMessageBoxes({IDYES});
    EXPECT_EQ(AfxMessageBox(61204, MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox(61204, MB_YESNO), IDNO) << "no answers left: the default";
    EXPECT_EQ(AfxMessageBox(u"Please define doctors first.", MB_ICONEXCLAMATION), IDOK);
    const auto& shown = hht::ShownMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Are you sure?");
    EXPECT_EQ(shown[0].caption, u"Heronway");
    EXPECT_EQ(shown[0].style, unsigned(MB_YESNO));
    // 0x30 is the value of MB_ICONEXCLAMATION.
    EXPECT_EQ(shown[2].style, 0x30u);
}

TEST_F(FrameworkTest, AMessageBoxOnScreenWaitsForItsAnswer) {
    // Boxes go on screen and wait, instead of taking queued answers.
    hht::ShowMessageBoxes();
    ui::WindowState onScreen;
    std::string wrongAnswer;
    // Fires inside the message box's own loop, while it waits.
    QTimer::singleShot(0, [&] {
        onScreen = ui::DescribeActiveWindow();
        wrongAnswer = ui::AnswerMessageBox(IDOK);  // a question has no OK
        ui::AnswerMessageBox(IDYES);
    });
    EXPECT_EQ(AfxMessageBox(u"Are you sure?", MB_YESNO), IDYES);
    EXPECT_EQ(onScreen.kind, "messagebox");
    EXPECT_EQ(onScreen.text, u"Are you sure?");
    EXPECT_EQ(onScreen.style, unsigned(MB_YESNO));
    ASSERT_EQ(onScreen.controls.size(), 2u);
    EXPECT_EQ(onScreen.controls[0].text, u"Yes");
    EXPECT_NE(wrongAnswer, "");
    hht::AnswerMessageBoxes({});
}

// A window procedure installed over a static, as a dialog base class does for its labels.
WNDPROC g_previous = nullptr;
// Every message the installed procedure saw, in order of arrival.
std::vector<UINT> g_messages;
// Records the message, then passes it on to the procedure it replaced.
LRESULT CALLBACK_StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_messages.push_back(message);
    return CallWindowProc(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(FrameworkTest, WindowsKeepUserDataClassStyleAndAReplaceableProcedure) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    ui::Settle();
    HWND view = ui::ActiveWindow();
    // User data set on the view's window reads back unchanged.
    SetWindowLong(view, GWL_USERDATA, 26661);
    EXPECT_EQ(GetWindowLong(view, GWL_USERDATA), 26661);

    std::vector<std::u16string> classes;
    std::vector<UINT> ids;
    // Children are walked through GW_CHILD and then GW_HWNDNEXT; the order found matches the five
    // controls in the form template.
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char16_t name[260];
        GetClassName(child, name, 260);
        classes.push_back(name);
        ids.push_back(UINT(GetWindowLong(child, GWL_ID)));
    }
    EXPECT_EQ(classes, (std::vector<std::u16string>{u"button", u"static", u"static", u"edit", u"edit"}));
    EXPECT_EQ(ids, (std::vector<UINT>{kButton, kLabel, kIconLabel, kText, kInteger}));
    HWND label = GetDlgItem(view, kLabel);
    HWND icon = GetDlgItem(view, kIconLabel);
    // Only the low two style bits are compared: the label is centred, and the icon label has value
    // 3 there.
    EXPECT_EQ(GetWindowLong(label, GWL_STYLE) & 3, SS_CENTER);
    EXPECT_EQ(GetWindowLong(icon, GWL_STYLE) & 3, 3);

    g_messages.clear();
    // Setting GWL_WNDPROC returns the old procedure, which the new one must forward to.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLong(label, GWL_WNDPROC, reinterpret_cast<LPARAM>(&CALLBACK_StaticProc)));
    ASSERT_NE(g_previous, nullptr);
    // The repaint has to pass both WM_ERASEBKGND and WM_PAINT through the installed procedure.
    CWnd::FromHandle(label)->UpdateWindow();
    EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), UINT(WM_ERASEBKGND)), g_messages.end());
    EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), UINT(WM_PAINT)), g_messages.end());

    CWnd* edit = CWnd::FromHandle(GetDlgItem(view, kInteger));
    // This is the control without WS_VISIBLE that the start-up test found hidden.
    EXPECT_FALSE(edit->IsWindowVisible());
    edit->ShowWindow(SW_SHOW);
    edit->MoveWindow(0, 0, 50, 20);
    CRect client;
    edit->GetClientRect(&client);
    // The client rectangle matches the moved size exactly, 50 by 20.
    EXPECT_EQ(client, CRect(0, 0, 50, 20));
    edit->EnableWindow(FALSE);
    EXPECT_FALSE(edit->IsWindowEnabled());
    // A non-empty result is the error text for a disabled edit.
    EXPECT_NE(ui::SetText(kInteger, u"5"), "") << "a disabled edit takes no text";
    app.OnAppExit();
    // The last message the procedure recorded during teardown is WM_DESTROY.
    EXPECT_EQ(g_messages.back(), UINT(WM_DESTROY)) << "destruction reaches the installed procedure";
}

// A button wrapper that watches taps and enabling, as an owner-drawn button does.
class WatchingButton : public CButton {
public:
    // Names of the handlers reached, in order.
    std::vector<std::string> seen;
    void OnLButtonDown(UINT flags, CPoint point) override {
        seen.push_back("down");
        // Shows the pressed state before the default handling runs.
        SetState(TRUE);
        CButton::OnLButtonDown(flags, point);
    }
    void OnLButtonUp(UINT flags, CPoint point) override {
        seen.push_back("up");
        CButton::OnLButtonUp(flags, point);
    }
    // A double tap presses the button like a single tap.
    void OnLButtonDblClk(UINT flags, CPoint point) override {
        seen.push_back("double");
        // Packs the point as x in the low 16 bits and y in the high ones, so (5,5) becomes
        // 0x00050005.
        SendMessage(WM_LBUTTONDOWN, flags, LPARAM((point.x & 0xFFFF) | (point.y << 16)));
    }
    void OnEnable(BOOL enable) override {
        seen.push_back(enable ? "enabled" : "disabled");
        CButton::OnEnable(enable);
    }
};

TEST_F(FrameworkTest, TapsReachTheBoundWrapperBeforeTheClick) {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    ui::Settle();
    WatchingButton button;
    // The wrapper takes over kButton in the frame's active view, so its handlers see taps first.
    ASSERT_TRUE(button.SubclassDlgItem(kButton, static_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveView()));
    CRect rect;
    button.GetWindowRect(&rect);
    Log().clear();
    // Taps 5 pixels inside the button's top-left corner, in screen coordinates.
    EXPECT_EQ(ui::Tap(rect.left + 5, rect.top + 5), "");
    EXPECT_EQ(button.seen, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(Log(), std::vector<std::string>{"button pressed"}) << "default handling still clicks";

    Log().clear();
    button.seen.clear();
    QWidget* widget = button.m_hWnd->widget;
    // Only the double click and a release are sent; OnLButtonDblClk turns the double click into a
    // press, so the list becomes double, down, up.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(button.seen, (std::vector<std::string>{"double", "down", "up"}));
    // The forwarded press and the release make one click, not two.
    EXPECT_EQ(Log(), std::vector<std::string>{"button pressed"}) << "the double tap clicked once";
    button.EnableWindow(FALSE);
    // EnableWindow(FALSE) reaches OnEnable with FALSE.
    EXPECT_EQ(button.seen.back(), "disabled");
    app.OnAppExit();
}

}  // namespace
