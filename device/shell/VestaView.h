#pragma once
// The program's only view: the home screen, a form on dialog template 101.

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/DocView.h"

class CVestaDoc;

class CVestaView : public handheld::CFormView {
public:
    CVestaView();
    ~CVestaView() override;

    CVestaDoc* GetDocument() const;
    void OnInitialUpdate() override;

protected:
    void DoDataExchange(handheld::CDataExchange* dx) override;

    void OnUpdateAvailable(handheld::CCmdUI* cmdUI);
    void OnUpdateUnavailable(handheld::CCmdUI* cmdUI);

    handheld::CButton editButton;
    handheld::CButton deleteButton;
    handheld::CButton closeButton;
    handheld::CListCtrl reportList;
    handheld::CButton newAppointmentButton;
    int reportMode = 0;
};
