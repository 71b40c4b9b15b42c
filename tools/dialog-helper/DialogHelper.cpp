// Used by the run command on a machine without a display, beside the
// launcher: says when the settings dialog is on screen, and once the
// screenshot is taken presses Cancel, so that nothing is written.
//
// Usage: dialog_helper READY-FILE DONE-FILE
// Runs in the prefix and the virtual desktop of the dialog. Creates
// READY-FILE when the dialog shows, waits for DONE-FILE to appear, then
// clicks Cancel and waits for the dialog to go.
#include "ProcessDialog.h"
#include "resource.h"

#include <windows.h>

#include <cstdio>

namespace {

bool Exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog_helper READY-FILE DONE-FILE\n");
        return 2;
    }
    HWND dialog = nullptr;
    for (int tries = 0; tries < 2400 && dialog == nullptr; ++tries) {  // a new prefix may take a minute
        Sleep(50);
        dialog = FindSettingsDialog();
    }
    if (dialog == nullptr) {
        std::fprintf(stderr, "the settings dialog did not appear\n");
        return 1;
    }

    Sleep(500);  // let it paint
    CloseHandle(CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (int tries = 0; tries < 1200 && !Exists(argv[2]); ++tries) {
        Sleep(50);
    }
    SendMessageA(GetDlgItem(dialog, IDC_CANCEL_BUTTON), BM_CLICK, 0, 0);
    for (int tries = 0; tries < 200 && IsWindow(dialog); ++tries) {
        Sleep(50);
    }
    return IsWindow(dialog) ? 1 : 0;
}
