#pragma once
// The document/view model: the application object, the single-document template, the main
// frame with its command bar, and views. Commands go to the active view, then the frame,
// then the application.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/framework/base/Document.h"
#include "platform/framework/qt/Wnd.h"

namespace handheld {

class CFrameWnd;
class CView;
class CWinApp;

// How the template creates the document, frame and view of a class.
struct CRuntimeClass {
    const char* m_lpszClassName = "";
    CDocument* (*createDocument)() = nullptr;
    CFrameWnd* (*createFrame)() = nullptr;
    CView* (*createView)() = nullptr;
};

template <class T> CRuntimeClass* RuntimeClassOf() {
    static CRuntimeClass runtimeClass = [] {
        CRuntimeClass rc;
        rc.m_lpszClassName = typeid(T).name();
        if constexpr (std::is_base_of_v<CDocument, T>) rc.createDocument = []() -> CDocument* { return new T; };
        if constexpr (std::is_base_of_v<CFrameWnd, T>) rc.createFrame = []() -> CFrameWnd* { return new T; };
        if constexpr (std::is_base_of_v<CView, T>) rc.createView = []() -> CView* { return new T; };
        return rc;
    }();
    return &runtimeClass;
}
#define RUNTIME_CLASS(T) (::handheld::RuntimeClassOf<T>())

class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return frame_; }
    // Runs once after the view's window exists and the document is loaded.
    virtual void OnInitialUpdate() {}
    CDocument* m_pDocument = nullptr;

protected:
    friend class CSingleDocTemplate;
    // Creates the view's window in the frame's client area.
    virtual BOOL Create(CFrameWnd* frame);

private:
    CFrameWnd* frame_ = nullptr;
};

// A view laid out by a dialog template.
class CFormView : public CView {
public:
    explicit CFormView(UINT templateId) : templateId_(templateId) {}
    // Binds the controls and transfers the members to them.
    void OnInitialUpdate() override;
    UINT GetTemplateId() const { return templateId_; }

protected:
    BOOL Create(CFrameWnd* frame) override;

private:
    UINT templateId_;
};

// Bar styles.
inline constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0800 << 8;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0400 << 8;

// The command bar: hosts the menu bar at the bottom of the screen.
class CCommandBar : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                UINT id = AFX_IDW_COMMANDBAR);
    BOOL InsertMenuBar(UINT menuId);
    BOOL AddAdornments(DWORD flags = 0);
    DWORD GetBarStyle() const { return barStyle_; }
    void SetBarStyle(DWORD style) { barStyle_ = style; }
    UINT GetMenuId() const { return menuId_; }

private:
    DWORD barStyle_ = 0;
    UINT menuId_ = 0;
    CWnd* frame_ = nullptr;
};

struct CREATESTRUCT {
    DWORD style = 0;
    std::u16string lpszName;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the main window on the handheld's screen and runs OnCreate.
    virtual BOOL LoadFrame(UINT resourceId);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }
    // The window-creation message; -1 fails the creation.
    virtual int OnCreate(CREATESTRUCT* cs) { return 0; }

    CView* GetActiveView() const { return activeView_; }
    void SetActiveView(CView* view) { activeView_ = view; }
    CDocument* GetActiveDocument() const;
    // Routes a command: the active view, then the frame, then the application.
    bool OnCmdMsg(CmdMsg& msg) override;
    // Closes the main window: destroys the view, the frame and the document.
    BOOL DestroyWindow() override;
    // The menu of the command bar (0 when there is none yet).
    UINT GetMenuId() const;
    void SetCommandBar(CCommandBar* bar) { commandBar_ = bar; }
    // Whether the command is available now, as its menu item would show it.
    bool IsCommandEnabled(UINT id);

private:
    friend class CSingleDocTemplate;
    CView* activeView_ = nullptr;
    CCommandBar* commandBar_ = nullptr;
    std::unique_ptr<CDocument> document_;
    std::unique_ptr<CView> view_;
};

class CDocTemplate {
public:
    virtual ~CDocTemplate() = default;
    virtual CDocument* OpenDocumentFile(const char16_t* path) = 0;
    UINT GetResourceId() const { return resourceId_; }
    // Field n of the template string (0 window title, 1 document name, ...).
    std::u16string GetDocString(int field) const;

protected:
    explicit CDocTemplate(UINT resourceId) : resourceId_(resourceId) {}
    UINT resourceId_;
};

class CSingleDocTemplate : public CDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* document, CRuntimeClass* frame,
                       CRuntimeClass* view);
    // The new-document path: document, its new-document step, frame, view, initial
    // update. Null when any step fails (nothing is left behind).
    CDocument* OpenDocumentFile(const char16_t* path) override;

private:
    CRuntimeClass* document_;
    CRuntimeClass* frame_;
    CRuntimeClass* view_;
};

class CCommandLineInfo {
public:
    enum Shell { FileNew, FileOpen, FileNothing };
    Shell m_nShellCommand = FileNew;
    std::u16string m_strFileName;
};

class CWinApp : public CCmdTarget {
public:
    // The one application object; the title comes from the template string when no name
    // is given.
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    void SetRegistryKey(const char16_t* key) { registryKey_ = key; }
    const std::u16string& GetRegistryKey() const { return registryKey_; }
    void LoadStdProfileSettings(UINT recentFiles = 4) { recentFiles_ = recentFiles; }
    void AddDocTemplate(CDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    const std::vector<std::u16string>& Arguments() const { return arguments_; }
    void SetArguments(std::vector<std::u16string> arguments) { arguments_ = std::move(arguments); }

    // The framework's standard handlers.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    std::u16string m_pszAppName;
    CWnd* m_pMainWnd = nullptr;

    // Destroys the main window and the frames the templates made (at exit).
    void ReleaseWindows();
    void AdoptFrame(CFrameWnd* frame);

private:
    std::u16string registryKey_;
    std::vector<std::unique_ptr<CFrameWnd>> frames_;
    UINT recentFiles_ = 4;
    std::vector<std::unique_ptr<CDocTemplate>> templates_;
    std::vector<std::u16string> arguments_;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The framework's OLE support; nothing to set up on this platform.
BOOL AfxOleInit();
// Queues `work` to run from the message loop once AfxWinMain has shown the screen and the
// window system has exposed it, so that the window paints before the work (start-up work that
// may take a while). False, and nothing queued, when the application object was not started
// by AfxWinMain (in-process tests): the caller then does the work itself. The automation
// script (HANDHELD_SCRIPT) starts after the queued works.
bool AfxRunAfterShown(std::function<void()> work);
// Runs the application object: the platform's start-up, InitInstance, the message loop
// (and the automation script named by HANDHELD_SCRIPT). Returns the process exit status.
int AfxWinMain(int argc, char** argv);

}  // namespace handheld
