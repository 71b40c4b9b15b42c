// Looks at the settings dialog that the launcher opened, from another
// process in the same Wine prefix, and closes it with Cancel.
//
// Usage: launcher_probe [SECONDS]
// Waits up to SECONDS (default 120) for the dialog, then prints
//   program: the path of the process that shows it
//   title: ok, or the title as shown
//   captions: ok, or the number of captions that differ from the design
//   font: the family that the dialog's texts are drawn in
//   glyphs: ok, or how many characters of the texts that font lacks
//   fit: ok, or how many texts do not fit their controls, and which
// presses Cancel and waits for the dialog to go. Exits 0 when every line
// but the font's says ok, 1 when one does not, 2 when no dialog appeared.
#include "DialogTextFit.h"
#include "ExpectedTemplate.h"
#include "ProcessDialog.h"
#include "Utf8.h"
#include "WindowText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ProgramOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return "(cannot open the process)";
    }
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL known = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return known ? Utf8(std::u16string(reinterpret_cast<const char16_t*>(path), size)) : "(unknown)";
}

int CaptionsThatDiffer(HWND dialog)
{
    int differing = 0;
    std::size_t item = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT), ++item) {
        differing +=
            item >= expected_template::ItemCount || WindowText(child) != expected_template::Items[item].Caption;
    }
    return differing + static_cast<int>(item < expected_template::ItemCount ? expected_template::ItemCount - item : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    HWND dialog = nullptr;
    for (int tries = 0; tries < seconds * 20 && dialog == nullptr; ++tries) {
        Sleep(50);
        dialog = FindSettingsDialog();
    }
    if (dialog == nullptr) {
        std::printf("no settings dialog appeared\n");
        return 2;
    }
    // The dialog is found once it is visible; its controls are set by then,
    // since the load runs before the dialog manager shows it.
    bool allOk = true;
    std::printf("program: %s\n", ProgramOf(dialog).c_str());

    const std::u16string title = WindowText(dialog);
    const bool titleOk = title == expected_template::Title;
    std::printf("title: %s\n", titleOk ? "ok" : Utf8(title).c_str());
    allOk &= titleOk;

    const int differing = CaptionsThatDiffer(dialog);
    std::printf(differing == 0 ? "captions: ok\n" : "captions: %d differ\n", differing);
    allOk &= differing == 0;

    const FitReport fit = MeasureDialogTextFit(dialog);
    std::printf("font: %s\n", Utf8(fit.FamilyDrawn).c_str());
    // A font without the Japanese glyphs leaves room to spare: the texts
    // fit only as rows of empty boxes.
    std::printf(fit.MissingGlyphs == 0 ? "glyphs: ok\n" : "glyphs: %d characters have none\n", fit.MissingGlyphs);
    allOk &= fit.MissingGlyphs == 0;
    if (fit.DialogClient.cx != fit.ExpectedClient.cx || fit.DialogClient.cy != fit.ExpectedClient.cy) {
        std::printf("fit: cannot tell, the measuring font is not the dialog's\n");
        allOk = false;
    } else if (fit.Misfits.empty()) {
        std::printf("fit: ok\n");
    } else {
        std::printf("fit: %u do not fit, drawn in %s\n%s", static_cast<unsigned>(fit.Misfits.size()),
                    Utf8(fit.FamilyDrawn).c_str(), DescribeMisfits(fit.Misfits).c_str());
        allOk = false;
    }
    std::fflush(stdout);

    SendMessageW(GetDlgItem(dialog, IDC_CANCEL_BUTTON), BM_CLICK, 0, 0);
    for (int tries = 0; tries < 200 && IsWindow(dialog); ++tries) {
        Sleep(50);
    }
    if (IsWindow(dialog)) {
        std::printf("the dialog did not close on Cancel\n");
        return 1;
    }
    return allOk ? 0 : 1;
}
