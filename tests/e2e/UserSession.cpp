#include "UserSession.h"

#include "RealInput.h"
#include "resource.h"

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

std::u16string UserSession::Text(HWND window) const
{
    wchar_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}

void UserSession::Click(int control) const
{
    RECT box;
    GetWindowRect(GetDlgItem(Dialog, control), &box);
    // A point on the box or the caption's first letters, which the label always covers.
    ClickAt({box.left + 6, (box.top + box.bottom) / 2});
}

bool UserSession::ClickToEnd(int control, DWORD& exitCode) const
{
    constexpr DWORD WaitForEffectMs = 3000;
    constexpr int Attempts = 4;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (!IsWindow(Dialog) || !IsWindowVisible(Dialog)) {
            break;  // gone already: another click could land on whatever is behind it
        }
        Click(control);
        if (Program.WaitForExit(exitCode, WaitForEffectMs)) {
            return true;
        }
    }
    return Program.WaitForExit(exitCode, WaitForEffectMs);
}

bool UserSession::Close() const
{
    DWORD exitCode = 1234;
    return ClickToEnd(IDC_CANCEL_BUTTON, exitCode) && exitCode == 0;
}

bool UserSession::StillOpenAfter(DWORD ms) const
{
    DWORD exitCode = 0;
    return !Program.WaitForExit(exitCode, ms) && IsWindow(Dialog) && IsWindowVisible(Dialog);
}
