#pragma once
// The program's single top-level window: the command bar with menu 128, and which menu
// commands are available in this edition.

#include "platform/framework/qt/DocView.h"

class CMainFrame : public handheld::CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

protected:
    int OnCreate(handheld::CREATESTRUCT* cs) override;
    handheld::BOOL PreCreateWindow(handheld::CREATESTRUCT& cs) override;

    void OnUpdateAvailable(handheld::CCmdUI* cmdUI);
    void OnUpdateUnavailable(handheld::CCmdUI* cmdUI);

    handheld::CCommandBar commandBar;
};
