// Used by the run command on a machine without a display: starts the
// program, says when its dialog is on screen, and once the screenshot is
// taken presses Cancel, so that nothing is written.
//
// Usage: dialog_helper PROGRAM.exe READY-FILE DONE-FILE
// Creates READY-FILE when the dialog shows, waits for DONE-FILE to appear,
// then clicks Cancel and waits for the program to end.
#include "resource.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD ProcessId;
    HWND Found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param)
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

bool Exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: dialog_helper PROGRAM.exe READY-FILE DONE-FILE\n");
        return 2;
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program)) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }

    Search search{program.dwProcessId, nullptr};
    for (int tries = 0; tries < 1200 && search.Found == nullptr; ++tries) {  // the first start may be slow
        if (WaitForSingleObject(program.hProcess, 50) == WAIT_OBJECT_0) {
            break;
        }
        EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    }
    if (search.Found == nullptr) {
        std::fprintf(stderr, "the settings dialog did not appear\n");
        TerminateProcess(program.hProcess, 1);
        return 1;
    }

    Sleep(500);  // let it paint
    CloseHandle(CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (int tries = 0; tries < 1200 && !Exists(argv[3]); ++tries) {
        Sleep(50);
    }
    SendMessageA(GetDlgItem(search.Found, IDC_CANCEL_BUTTON), BM_CLICK, 0, 0);
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(program.hProcess, 1);
        return 1;
    }
    return 0;
}
