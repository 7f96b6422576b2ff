// The application object, the single-document template, frames and views.
#include "platform/framework/qt/DocView.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <unistd.h>
#include <QPalette>
#include <cstdio>

#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Automation.h"
#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/ScreenScale.h"
#include "platform/framework/qt/WindowZoom.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {
namespace {

CWinApp* g_app = nullptr;
bool g_messageLoopRunning = false;  // QCoreApplication::exit outside it would stop every later loop

// A panel of the client area: the frame's and the view's windows.
QWidget* CreatePanel(QWidget* parent) {
    auto* widget = new Hooked<QWidget>(parent);
    widget->setGeometry(0, 0, parent->width(), parent->height());
    widget->setFont(SystemFont());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

// --- views -----------------------------------------------------------------------------

BOOL CView::Create(CFrameWnd* frame) {
    if (!frame || !frame->m_hWnd)
        return FALSE;
    QWidget* widget = CreatePanel(frame->m_hWnd->widget);
    HWND hwnd = HWND__::Attach(widget, WindowKind::View, 0xE900, u"view", WS_CHILD);
    SubclassWindow(hwnd);
    frame_ = frame;
    widget->show();
    return TRUE;
}

BOOL CFormView::Create(CFrameWnd* frame) {
    const DialogTemplate* form = FindDialogTemplate(templateId_);
    if (!form || !CView::Create(frame))
        return FALSE;
    m_hWnd->id = templateId_;
    CreateTemplateControls(m_hWnd->widget, *form, 0, 0);
    return TRUE;
}

void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

// --- command bar -----------------------------------------------------------------------

BOOL CCommandBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd || m_hWnd)
        return FALSE;
    auto* widget = new QWidget(parent->m_hWnd->widget);
    widget->setGeometry(0, 0, 0, 0);
    widget->hide();
    SubclassWindow(HWND__::Attach(widget, WindowKind::Other, id, u"commandbar", style));
    barStyle_ = style;
    frame_ = parent;
    return TRUE;
}

BOOL CCommandBar::InsertMenuBar(UINT menuId) {
    const MenuTemplate* menu = FindMenu(menuId);
    if (!m_hWnd || !menu)
        return FALSE;
    menuId_ = menuId;
    if (auto* frame = dynamic_cast<CFrameWnd*>(frame_))
        frame->SetCommandBar(this);
    Screen::Instance().SetMenu(menu);
    return TRUE;
}

BOOL CCommandBar::AddAdornments(DWORD flags) { return m_hWnd ? TRUE : FALSE; }

// --- frame -----------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFrameWnd::LoadFrame(UINT resourceId) {
    Screen& screen = Screen::Instance();
    CREATESTRUCT cs;
    cs.style = WS_VISIBLE;
    cs.lpszName = ApplicationTitle();
    if (!PreCreateWindow(cs))
        return FALSE;
    QWidget* widget = CreatePanel(screen.ClientArea());
    widget->setWindowTitle(ToQString(cs.lpszName));
    SubclassWindow(HWND__::Attach(widget, WindowKind::Frame, resourceId, u"frame", cs.style));
    screen.AttachFrame(this, m_hWnd);
    screen.SetTitle(cs.lpszName);
    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    widget->show();
    widget->lower();
    return TRUE;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return activeView_ ? activeView_->GetDocument() : document_.get();
}

bool CFrameWnd::OnCmdMsg(CmdMsg& msg) {
    if (activeView_ && activeView_->OnCmdMsg(msg))
        return true;
    if (CCmdTarget::OnCmdMsg(msg))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(msg);
}

UINT CFrameWnd::GetMenuId() const { return commandBar_ ? commandBar_->GetMenuId() : 0; }

bool CFrameWnd::IsCommandEnabled(UINT id) {
    CCmdUI ui(id);
    CmdMsg query;
    query.kind = CmdKind::update;
    query.id = id;
    query.cmdUI = &ui;
    if (OnCmdMsg(query))
        return ui.IsEnabled();
    // Without an availability handler a command is available when somebody handles it.
    CWinApp* app = AfxGetApp();
    return (activeView_ && activeView_->HasHandler(CmdKind::command, id))
           || HasHandler(CmdKind::command, id) || (app && app->HasHandler(CmdKind::command, id));
}

BOOL CFrameWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    if (view_)
        view_->DestroyWindow();
    activeView_ = nullptr;
    CWnd::DestroyWindow();
    view_.reset();
    document_.reset();
    commandBar_ = nullptr;
    if (Screen* screen = Screen::Existing(); screen && screen->Frame() == this)
        screen->DetachFrame();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // Closing the main window ends the message loop, as on the device.
        if (g_messageLoopRunning)
            QCoreApplication::exit(0);
    }
    return TRUE;
}

// --- document templates ----------------------------------------------------------------

std::u16string CDocTemplate::GetDocString(int field) const {
    std::u16string text = LoadString(resourceId_);
    int index = 0;
    std::size_t begin = 0;
    while (index < field) {
        std::size_t next = text.find(u'\n', begin);
        if (next == std::u16string::npos)
            return {};
        begin = next + 1;
        ++index;
    }
    std::size_t end = text.find(u'\n', begin);
    return text.substr(begin, end == std::u16string::npos ? std::u16string::npos : end - begin);
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* document, CRuntimeClass* frame,
                                       CRuntimeClass* view)
    : CDocTemplate(resourceId), document_(document), frame_(frame), view_(view) {}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char16_t* path) {
    if (!document_ || !document_->createDocument || !frame_ || !frame_->createFrame || !view_
        || !view_->createView)
        return nullptr;
    if (path && *path) {
        // The program's documents have no file of their own.
        std::fprintf(stderr, "Heronway: cannot open %s: documents have no file\n",
                     Utf16ToUtf8(path).c_str());
        return nullptr;
    }
    std::unique_ptr<CDocument> document(document_->createDocument());
    if (!document || !document->OnNewDocument())
        return nullptr;
    CDocument* result = document.get();
    CFrameWnd* frame = frame_->createFrame();
    frame->document_ = std::move(document);
    CWinApp* app = AfxGetApp();
    if (!frame->LoadFrame(resourceId_)) {
        delete frame;
        return nullptr;
    }
    std::unique_ptr<CView> view(view_->createView());
    view->m_pDocument = result;
    if (!view->Create(frame)) {
        frame->DestroyWindow();
        delete frame;
        return nullptr;
    }
    frame->view_ = std::move(view);
    frame->SetActiveView(frame->view_.get());
    Screen::Instance().SetView(frame->view_->m_hWnd);
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    if (app)
        app->AdoptFrame(frame);
    frame->view_->OnInitialUpdate();
    return result;
}

// --- application -----------------------------------------------------------------------

CWinApp::CWinApp(const char16_t* appName) {
    if (appName)
        m_pszAppName = appName;
    g_app = this;
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
}

CWinApp::~CWinApp() {
    ReleaseWindows();
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::ReleaseWindows() {
    if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    frames_.clear();
}

void CWinApp::AdoptFrame(CFrameWnd* frame) { frames_.emplace_back(frame); }

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    templates_.emplace_back(docTemplate);
    if (m_pszAppName.empty())
        m_pszAppName = docTemplate->GetDocString(0);
    if (Screen* screen = Screen::Existing())
        screen->RefreshBars();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    info = CCommandLineInfo();
    for (const auto& argument : arguments_) {
        if (!argument.empty() && (argument[0] == u'-' || argument[0] == u'/'))
            continue;  // flags: none of them changes the shell command here
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = argument;
        break;
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    if (templates_.empty())
        return FALSE;
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        return templates_.front()->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return templates_.front()->OpenDocumentFile(info.m_strFileName.c_str()) ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnFileNew() {
    // A single-document program keeps its one document.
    if (!m_pMainWnd && !templates_.empty())
        templates_.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    else if (g_messageLoopRunning)
        QCoreApplication::exit(0);
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
BOOL AfxOleInit() { return TRUE; }

namespace {

// A window frame's share of the desktop, in device pixels: borders and a title bar.
constexpr int kFrameWidth = 16, kFrameHeight = 40;

// The scale at which the screen fits the desktop's primary screen. Only real desktops have
// a size to fit: off-screen and VNC screens are made for the scale asked.
double ScaleThatFits(double scale) {
    const QString platform = QGuiApplication::platformName();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))))
        return scale;
    const QRect available = screen->availableGeometry();  // in pixels divided by the scale
    return FittingScale(scale, int(available.width() * scale), int(available.height() * scale), kFrameWidth,
                        kFrameHeight);
}

}  // namespace

namespace {

bool g_startedByWinMain = false;
std::vector<std::function<void()>> g_afterShown;

// Runs the works once the window is exposed (at once where it already is, as off screen), from
// a zero timer, so that the first paint comes first. A window system that never says so still
// gets them after a second.
class AfterExposed : public QObject {
public:
    AfterExposed(QWindow* window, std::vector<std::function<void()>> works)
        : QObject(window), m_window(window), m_works(std::move(works)) {
        if (!window || window->isExposed()) {
            QTimer::singleShot(0, this, [this] { Run(); });
            return;
        }
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (m_ran)
            return;
        m_ran = true;
        for (auto& work : m_works)
            work();
        deleteLater();
    }

    QWindow* m_window;
    std::vector<std::function<void()>> m_works;
    bool m_ran = false;
};

}  // namespace

bool AfxRunAfterShown(std::function<void()> work) {
    if (!g_startedByWinMain)
        return false;
    g_afterShown.push_back(std::move(work));
    return true;
}

int AfxWinMain(int argc, char** argv) {
    // The 240x320 screen is scaled for the desktop: HANDHELD_SCALE when given, else the zoom
    // the person last chose, else twice; less when that does not fit the screen. A
    // QT_SCALE_FACTOR of the person's own is left as it is.
    const bool scaleOwnedByQt = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    double scale = kDefaultScale;
    if (!scaleOwnedByQt) {
        const QByteArray asked = qgetenv("HANDHELD_SCALE");
        const ScaleSetting setting = ReadScale(asked.constData());
        if (!setting.complaint.empty())
            std::fprintf(stderr, "%s\n", setting.complaint.c_str());
        scale = setting.scale;
        if (asked.trimmed().isEmpty() && RememberedScale() > 0)
            scale = RememberedScale();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    }
    QApplication application(argc, argv);
    if (!scaleOwnedByQt) {
        // The scale is fixed when the application starts, and the screen is known only then:
        // the program starts over at a scale that fits, before any window or file is opened.
        // (A second application object in the same process is not safe with every platform
        // plugin, so the program image itself is started again.)
        const double fitting = ScaleThatFits(scale);
        if (fitting != scale) {
            qputenv("QT_SCALE_FACTOR", QByteArray::number(fitting));
            ::execv("/proc/self/exe", argv);
            std::fprintf(stderr, "Heronway: cannot start again at scale %g; keeping %g\n", fitting, scale);
        }
    }
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "Heronway: no application object\n");
        return 1;
    }
    std::vector<std::u16string> arguments;
    const QStringList list = QCoreApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i)
        arguments.push_back(FromQString(list[i]));
    app->SetArguments(std::move(arguments));

    Screen& screen = Screen::Instance();
    int status = 0;
    g_startedByWinMain = true;
    if (app->InitInstance()) {
        screen.RefreshBars();
        screen.show();
        if (g_afterShown.empty()) {
            StartAutomationFromEnvironment();
        } else {
            // A script drives the program as it is once its start-up work is done.
            g_afterShown.push_back([] { StartAutomationFromEnvironment(); });
            new AfterExposed(screen.windowHandle(), std::move(g_afterShown));
        }
        g_messageLoopRunning = true;
        status = QApplication::exec();
        g_messageLoopRunning = false;
    }
    app->ExitInstance();
    app->ReleaseWindows();
    delete &screen;
    return status;
}

}  // namespace handheld
