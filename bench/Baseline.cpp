// The floor that the program is measured against: the same settings dialog
// template run modally by a procedure that does nothing but end on OK.
// Built by the same toolchain with the same flags, and importing the same
// system DLLs, so that the difference is what the program's own work costs.
#include "resource.h"

#include <windows.h>

namespace {

INT_PTR CALLBACK EndOnOk(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_OK_BUTTON) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// Referenced, never called: it makes the loader map ADVAPI32 as it does for
// the program.
LONG(WINAPI* volatile KeepAdvapi32)(HKEY) = RegCloseKey;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, EndOnOk, 0);
    return 0;
}
