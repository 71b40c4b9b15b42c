// Finding another process's dialog on the desktop: shared by the tests, the
// benchmark and the run command's helper, which all start the program and
// then look for its window.
#pragma once

#include <windows.h>

namespace process_dialog {

struct Search {
    DWORD ProcessId;
    HWND Found;
};

inline BOOL CALLBACK Match(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16];
    if (owner == search.ProcessId && IsWindowVisible(window) && GetClassNameA(window, className, sizeof className) &&
        lstrcmpA(className, "#32770") == 0) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace process_dialog

// The visible dialog (window class "#32770") of the process, or null.
inline HWND FindProcessDialog(DWORD processId)
{
    process_dialog::Search search{processId, nullptr};
    EnumWindows(process_dialog::Match, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}
