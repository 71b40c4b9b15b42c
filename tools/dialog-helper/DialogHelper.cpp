// Used by the run command on a machine without a display: starts the
// program, says when its dialog is on screen, and once the screenshot is
// taken presses Cancel, so that nothing is written.
//
// Usage: dialog_helper PROGRAM.exe READY-FILE DONE-FILE
// Creates READY-FILE when the dialog shows, waits for DONE-FILE to appear,
// then clicks Cancel and waits for the program to end.
#include "ProcessDialog.h"
#include "resource.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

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

    HWND dialog = nullptr;
    for (int tries = 0; tries < 1200 && dialog == nullptr; ++tries) {  // the first start may be slow
        if (WaitForSingleObject(program.hProcess, 50) == WAIT_OBJECT_0) {
            break;
        }
        dialog = FindProcessDialog(program.dwProcessId);
    }
    if (dialog == nullptr) {
        std::fprintf(stderr, "the settings dialog did not appear\n");
        TerminateProcess(program.hProcess, 1);
        return 1;
    }

    Sleep(500);  // let it paint
    CloseHandle(CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (int tries = 0; tries < 1200 && !Exists(argv[3]); ++tries) {
        Sleep(50);
    }
    SendMessageA(GetDlgItem(dialog, IDC_CANCEL_BUTTON), BM_CLICK, 0, 0);
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(program.hProcess, 1);
        return 1;
    }
    return 0;
}
