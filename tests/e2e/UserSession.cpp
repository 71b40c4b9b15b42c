#include "UserSession.h"

#include "RealInput.h"
#include "resource.h"

#include <cstdio>
#include <cstring>

UserSession::UserSession() : Dialog(Program.WaitForDialog())
{
    if (Dialog != nullptr) {
        Thread = GetWindowThreadProcessId(Dialog, nullptr);
        Activate();
    }
}

void UserSession::Activate() const
{
    SetForegroundWindow(Dialog);
    Eventually([this] { return GetForegroundWindow() == Dialog; });
}

int UserSession::FocusedControl() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(Thread, &info) || info.hwndFocus == nullptr) {
        return 0;
    }
    return GetDlgCtrlID(info.hwndFocus);
}

bool UserSession::Checked(int control) const
{
    return SendMessageA(GetDlgItem(Dialog, control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void UserSession::Click(int control) const
{
    RECT box;
    GetWindowRect(GetDlgItem(Dialog, control), &box);
    // A point on the box or the caption's first letters, which the label always covers.
    ClickAt({box.left + 6, (box.top + box.bottom) / 2});
}

namespace {

struct MenuSearch {
    DWORD Thread;
    bool Found;
};

BOOL CALLBACK FindMenuOfThread(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<MenuSearch*>(param);
    char className[16];
    if (GetWindowThreadProcessId(window, nullptr) == search.Thread && IsWindowVisible(window) &&
        GetClassNameA(window, className, sizeof className) && lstrcmpA(className, "#32768") == 0) {
        search.Found = true;  // a menu's pop-up window
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool UserSession::SystemMenuOpen() const
{
    MenuSearch search{Thread, false};
    EnumWindows(FindMenuOfThread, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

namespace {

// Says that an input was sent again, on standard error and, for
// tools/stress-test, in the harness log that wine-sandbox names.
void NoteLostInput(DWORD waitedMs)
{
    char line[96];
    std::snprintf(line, sizeof line, "input lost: nothing changed within %lu ms, sent again\n", waitedMs);
    std::fputs(line, stderr);
    char log[MAX_PATH];
    if (GetEnvironmentVariableA("MARQUELL_HARNESS_LOG_WIN", log, MAX_PATH) == 0) {
        return;
    }
    const HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
        CloseHandle(file);
    }
}

}  // namespace

std::vector<LRESULT> UserSession::Look() const
{
    if (!IsWindow(Dialog) || !IsWindowVisible(Dialog)) {
        return {};
    }
    std::vector<LRESULT> look{FocusedControl()};
    for (HWND child = GetWindow(Dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        look.push_back(SendMessageA(child, BM_GETCHECK, 0, 0));
    }
    return look;
}

bool UserSession::SendUntil(const std::function<void()>& send, const std::function<bool()>& effect) const
{
    constexpr DWORD EffectMs = 3000;
    constexpr int Attempts = 3;
    const std::vector<LRESULT> before = Look();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        send();
        if (Eventually(effect, EffectMs)) {
            return true;
        }
        if (Look() != before) {
            return false;
        }
        NoteLostInput(EffectMs);
    }
    return false;
}

bool UserSession::HasEnded() const
{
    DWORD exitCode = 0;
    return Program.WaitForExit(exitCode, 0);
}

bool UserSession::SendToEnd(const std::function<void()>& send, DWORD& exitCode) const
{
    SendUntil(send, [this] { return HasEnded(); });
    return Program.WaitForExit(exitCode, 10000);
}

bool UserSession::ClickToEnd(int control, DWORD& exitCode) const
{
    return SendToEnd([this, control] { Click(control); }, exitCode);
}

bool UserSession::Close() const
{
    DWORD exitCode = 1234;
    return ClickToEnd(IDC_CANCEL_BUTTON, exitCode) && exitCode == 0;
}

bool UserSession::StillOpen() const
{
    return !HasEnded() && IsWindow(Dialog) && IsWindowVisible(Dialog);
}
