// The record of the eleven start-up settings that the dialog edits, with the
// dialog's icon. One lives in WinMain's frame for the whole run.
#pragma once

#include <windows.h>

struct StartupSettings {
    // A shared resource icon: the record never destroys it.
    HICON Icon = nullptr;

    bool FullScreen = false;
    DWORD FullScreenType = 0;   // the stored number as read; 0 is DirectDraw
    bool MoveCursor = true;
    bool RUN24 = false;
    bool DSSoftware = true;
    bool DS61 = true;
    bool Thread = true;
    bool MultiTimer = true;
    bool TimerPeriod = true;
    bool MMX = true;
    bool SSE = false;

    // Loads the icon and runs the modal settings dialog; always true.
    bool RunSettingsDialog(HINSTANCE instance, LPSTR commandLine);

    // WM_INITDIALOG: the stored values into the record, then into the controls.
    void LoadSettingsIntoDialog(HWND dialog, WPARAM wParam, LPARAM lParam);

    // OK: every control's state straight into the registry; the record is not used.
    void SaveSettingsFromDialog(HWND dialog, WPARAM wParam, LPARAM lParam);
};
