#pragma once
// The program's only view, a form on dialog template 101 with two faces: the home screen
// with its picture buttons, and the report screen that lists one of four reports with Edit,
// Delete and Close under it.

#include <cstdint>
#include <vector>

#include "device/shell/Reports.h"
#include "device/shell/base/StyledButton.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/DocView.h"

class CVestaDoc;

class CVestaView : public handheld::CFormView {
public:
    // How the list is sorted. It belongs to the view, not to a report: after a switch the
    // new report is sorted by the same column in the same direction.
    struct SortState {
        std::int32_t sortColumn = 0;
        std::uint8_t sortAscending = 1;
    };

    CVestaView();
    ~CVestaView() override;

    CVestaDoc* GetDocument() const;
    void OnInitialUpdate() override;

    // Fills the list with every row of the report's table, sorted, and shows the report screen.
    void BuildReport(int mode);
    int GetReportMode() const { return reportMode; }
    const SortState& GetSortState() const { return sortState; }

protected:
    void DoDataExchange(handheld::CDataExchange* dx) override;
    handheld::BOOL OnEraseBkgnd(handheld::CDC* dc) override;

    void OnUpdateAvailable(handheld::CCmdUI* cmdUI);
    void OnUpdateDiaryCommand(handheld::CCmdUI* cmdUI);
    void OnViewBloodPressure();
    void OnViewTemperature();
    void OnViewAppointments();
    void OnMedicationSchedule();
    void OnClose();
    // Esc: on the report screen, Close; on the home screen, nothing.
    void OnEscape();
    void OnEdit();
    void OnDelete();
    void OnColumnClick(handheld::NMHDR* header, handheld::LRESULT* result);
    // The text of a report cell the list is about to show.
    void OnGetDispInfo(handheld::NMHDR* header, handheld::LRESULT* result);
    // The picture buttons: enabled, and so clickable, in the full edition only.
    void OnCheckBloodPressureButton();
    void OnCheckTemperatureButton();
    void OnTakeMedicationButton();
    void OnNewAppointment();

    CStyledButton editButton;
    CStyledButton deleteButton;
    CStyledButton closeButton;
    handheld::CListCtrl reportList;
    CStyledButton checkBloodPressureButton;
    CStyledButton checkTemperatureButton;
    CStyledButton takeMedicationButton;
    CStyledButton newAppointmentButton;
    int reportMode = kNoReport;
    SortState sortState;

private:
    // A report command: the report, or the report's message when its table is empty.
    void ShowReport(int mode, handheld::UINT emptyMessage);
    void ShowReportScreen(bool report);
    void SortReport();
    void SendFrameCommand(handheld::UINT command);
    // The table position of the first selected row, or -1 when none is selected.
    int SelectedPosition() const;

    ReportSortKeys sortKeys;
    // The table position of each row of the list, in the list's order.
    std::vector<std::uintptr_t> shownPositions;
};
