#include "UserSession.h"

#include "RealInput.h"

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

bool UserSession::StillOpenAfter(DWORD ms) const
{
    DWORD exitCode = 0;
    return !Program.WaitForExit(exitCode, ms) && IsWindow(Dialog) && IsWindowVisible(Dialog);
}
