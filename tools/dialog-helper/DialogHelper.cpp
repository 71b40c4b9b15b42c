// Used by the run command on a machine without a display, beside the
// launcher: says when the settings dialog is on screen, writes down where
// its controls are, and once the screenshot is taken presses Cancel, so
// that nothing is written.
//
// Usage: dialog_helper READY-FILE DONE-FILE [CONTROLS-FILE]
// Runs in the prefix and the virtual desktop of the dialog. When the dialog
// shows, writes CONTROLS-FILE (if given) and then creates READY-FILE; waits
// for DONE-FILE to appear, then clicks Cancel and waits for the dialog to go.
//
// CONTROLS-FILE is JSON in UTF-8: the dialog's window and client rectangles
// and, for each child window in creation order, its identifier, the name of
// that identifier (null for group boxes and hint texts), its window class,
// style, text and window rectangle. Rectangles are [left, top, right, bottom]
// in desktop pixels, right and bottom exclusive, so they match a screenshot
// of the virtual desktop taken from its top left corner.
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

#define NAMED_CONTROL(id) {id, #id}
struct ControlName {
    int Id;
    const char* Name;
};
constexpr ControlName ControlNames[] = {
    NAMED_CONTROL(IDC_FULLSCREEN),  NAMED_CONTROL(IDC_MODE_DIRECTDRAW), NAMED_CONTROL(IDC_MODE_API),
    NAMED_CONTROL(IDC_MOVECURSOR),  NAMED_CONTROL(IDC_RUN24),           NAMED_CONTROL(IDC_DSSOFTWARE),
    NAMED_CONTROL(IDC_DS61),        NAMED_CONTROL(IDC_THREAD),          NAMED_CONTROL(IDC_MULTITIMER),
    NAMED_CONTROL(IDC_TIMERPERIOD), NAMED_CONTROL(IDC_MMX),             NAMED_CONTROL(IDC_OK_BUTTON),
    NAMED_CONTROL(IDC_CANCEL_BUTTON), NAMED_CONTROL(IDC_SSE),
};
#undef NAMED_CONTROL

const char* NameOf(int id)
{
    for (const ControlName& known : ControlNames) {
        if (known.Id == id) {
            return known.Name;
        }
    }
    return nullptr;
}

// A JSON string literal of UTF-16 text, in UTF-8.
std::string JsonString(const wchar_t* text, int length)
{
    std::string utf8;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, length, &utf8[0], size, nullptr, nullptr);
    }
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string JsonRect(const RECT& rect)
{
    char text[64];
    std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

std::string ControlsJson(HWND dialog)
{
    RECT window{};
    GetWindowRect(dialog, &window);
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);

    std::string json = "{\n  \"dialog\": {\"window\": " + JsonRect(window) + ", \"client\": " + JsonRect(client) +
                       "},\n  \"controls\": [";
    const char* separator = "\n";
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        const char* name = NameOf(id);
        wchar_t className[64] = {};
        const int classLength = GetClassNameW(child, className, 64);
        wchar_t text[512] = {};
        const int textLength = GetWindowTextW(child, text, 512);
        RECT rect{};
        GetWindowRect(child, &rect);
        char head[96];
        std::snprintf(head, sizeof head, "    {\"id\": %d, \"style\": %lu, \"name\": ", id,
                      static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)));
        json += separator;
        json += head;
        json += name != nullptr ? "\"" + std::string(name) + "\"" : "null";
        json += ", \"class\": " + JsonString(className, classLength);
        json += ", \"text\": " + JsonString(text, textLength);
        json += ", \"window\": " + JsonRect(rect) + "}";
        separator = ",\n";
    }
    return json + "\n  ]\n}\n";
}

bool WriteFileText(const char* path, const std::string& text)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: dialog_helper READY-FILE DONE-FILE [CONTROLS-FILE]\n");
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
    if (argc == 4 && !WriteFileText(argv[3], ControlsJson(dialog))) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        SendMessageA(GetDlgItem(dialog, IDC_CANCEL_BUTTON), BM_CLICK, 0, 0);
        return 1;
    }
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
