// The modal settings dialog's procedure.
#pragma once

#include <windows.h>

// Links the StartupSettings record (the WM_INITDIALOG LPARAM) to the window,
// loads on creation, saves on OK, and ends on OK, Cancel and WM_CLOSE.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog results; nothing reads them, but tests tell the endings apart by them.
inline constexpr INT_PTR DialogSaved = 0;
inline constexpr INT_PTR DialogDismissed = -1;
