#pragma once
// CBackgroundDlg: the base of every dialog of the program.
//
// A dialog with a picture overrides GetBackgroundBitmapId and returns the bitmap resource id;
// the picture is stretched once, at initialisation, to the dialog's client size, and every
// later erase is a plain copy of it. The dialog's static texts become transparent: they erase
// themselves with the part of the picture beneath them (the button face when the dialog has
// no picture) and draw their text without a background. Icon and bitmap statics stay as the
// platform draws them.
//
//     class CVisitDoctorDlg : public CBackgroundDlg {
//     public:
//         explicit CVisitDoctorDlg(handheld::CWnd* parent) : CBackgroundDlg(132, parent) {}
//         handheld::UINT GetBackgroundBitmapId() override { return 150; }
//         handheld::BOOL OnInitDialog() override {
//             CBackgroundDlg::OnInitDialog();  // first, then the dialog's own set-up
//             ...
//             return TRUE;
//         }
//     };

#include "platform/framework/qt/Dc.h"
#include "platform/framework/qt/Dialog.h"

class CBackgroundDlg : public handheld::CDialog {
public:
    // The value in the window user-data slot of a dialog set up by this class; the static-text
    // procedure recognises its parent dialog by it.
    static constexpr handheld::LPARAM kMarker = 26661;

    CBackgroundDlg(handheld::UINT templateId, handheld::CWnd* parent = nullptr);

    handheld::BOOL OnInitDialog() override;
    // The bitmap resource id of the dialog's picture; 0 means no picture.
    virtual handheld::UINT GetBackgroundBitmapId();

    // The stretched picture, or null while the dialog has none.
    handheld::CDC* BackgroundDC();

protected:
    handheld::BOOL OnEraseBkgnd(handheld::CDC* dc) override;
    void OnDestroy() override;

private:
    void PrepareBackground(handheld::UINT bitmapId);
    void MakeStaticTextsTransparent();

    handheld::CDC backgroundDC;
    handheld::CBitmap backgroundBitmap;
};
