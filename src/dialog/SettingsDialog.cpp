#include "SettingsDialog.h"

#include "StartupSettings.h"
#include "resource.h"

bool StartupSettings::RunSettingsDialog(HINSTANCE instance, LPSTR /*commandLine*/)
{
    // A missing icon reaches the dialog as null; the title bar then shows none.
    Icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    // Whether the dialog ran or could not be created, there is nothing to report.
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc,
                    reinterpret_cast<LPARAM>(this));
    return true;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The pointer-sized slot: a 32-bit slot would cut a 64-bit address.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        auto* settings = reinterpret_cast<StartupSettings*>(lParam);
        settings->LoadSettingsIntoDialog(dialog, wParam, lParam);
        return TRUE;  // the dialog manager focuses the first tab stop
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_OK_BUTTON: {
            auto* settings = reinterpret_cast<StartupSettings*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
            settings->SaveSettingsFromDialog(dialog, wParam, lParam);
            EndDialog(dialog, DialogSaved);
            return TRUE;
        }
        case IDC_CANCEL_BUTTON:
            EndDialog(dialog, DialogDismissed);
            return TRUE;
        default:
            // Check boxes and radio buttons keep their own state. IDCANCEL,
            // which the dialog manager sends for Escape, is ignored on purpose:
            // only Cancel and the close box dismiss the dialog.
            return TRUE;
        }
    case WM_CLOSE:
        EndDialog(dialog, DialogDismissed);
        return TRUE;
    default:
        return FALSE;
    }
}
