// Finding the settings dialog of another process on the desktop: shared by
// the tests, the benchmark and the run command's helper, which all look for
// the program's window from outside.
#pragma once

#include "resource.h"

#include <windows.h>

namespace process_dialog {

struct Search {
    DWORD ProcessId;  // 0: any process but this one
    HWND Found;
};

inline BOOL CALLBACK Match(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const bool ownerMatches = search.ProcessId != 0 ? owner == search.ProcessId : owner != GetCurrentProcessId();
    char className[16];
    if (ownerMatches && IsWindowVisible(window) && GetClassNameA(window, className, sizeof className) &&
        lstrcmpA(className, "#32770") == 0 && GetDlgItem(window, IDC_CANCEL_BUTTON) != nullptr) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

inline HWND Find(DWORD processId)
{
    Search search{processId, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

}  // namespace process_dialog

// The visible settings dialog of the process, or null.
inline HWND FindProcessDialog(DWORD processId)
{
    return process_dialog::Find(processId);
}

// The visible settings dialog of any other process on this desktop, or null.
inline HWND FindSettingsDialog()
{
    return process_dialog::Find(0);
}
