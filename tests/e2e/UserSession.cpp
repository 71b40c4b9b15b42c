#include "UserSession.h"

#include "HarnessLog.h"
#include "RealInput.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>

UserSession::UserSession() : Dialog(Program.WaitForDialog())
{
    DWORD exitCode = 0;
    if (!Program.Started()) {
        Trouble = "Wine could not start the program (error " + std::to_string(Program.StartError()) + ")";
    } else if (Dialog == nullptr && Program.WaitForExit(exitCode, 0)) {
        Trouble = "the program ended, with exit code " + std::to_string(exitCode) + ", without showing its dialog";
    } else if (Dialog == nullptr) {
        Trouble = "no settings dialog appeared within " + std::to_string(ProductProcess::DialogWaitMs / 1000) + " s";
    } else {
        Thread = GetWindowThreadProcessId(Dialog, nullptr);
        if (!Activate()) {
            Trouble = "the settings dialog did not come to the front";
        }
    }
}

bool UserSession::Activate() const
{
    SetForegroundWindow(Dialog);
    // As long as a start may take on a loaded machine: it ends once it holds.
    return Eventually([this] { return GetForegroundWindow() == Dialog; }, 10000);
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

bool UserSession::Click(int control) const
{
    RECT box;
    const HWND button = GetDlgItem(Dialog, control);
    if (button == nullptr || !GetWindowRect(button, &box)) {
        ADD_FAILURE() << "no control " << control << " to click in the dialog";
        return false;
    }
    // A point on the box or the caption's first letters, which the label always covers.
    return ClickAt({box.left + 6, (box.top + box.bottom) / 2});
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

// Says that an input was sent again, for tools/stress-test to count.
void NoteLostInput(const char* what, DWORD waitedMs)
{
    NoteToHarnessLog(std::string("input lost: ") + what + " within " + std::to_string(waitedMs) +
                     " ms, sent again");
}

// The check state and the pressed state; the focus is looked at on its own.
constexpr LRESULT SeenState = BST_CHECKED | BST_INDETERMINATE | BST_PUSHED;

}  // namespace

UserSession::View UserSession::Look() const
{
    if (!IsWindow(Dialog) || !IsWindowVisible(Dialog)) {
        return {};
    }
    View view{FocusedControl(), {}};
    for (HWND child = GetWindow(Dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        view.States.push_back(SendMessageA(child, BM_GETSTATE, 0, 0) & SeenState);
    }
    return view;
}

// A click can be lost half. For every position that a sent input moves the
// pointer to, Wine's X11 driver moves the X pointer there too, and the X
// server reports that move back; the desktop's thread turns the report into
// a mouse move of its own, whenever it gets to it. Under load the move back
// to the last click's position was seen to arrive between this click's
// button-down and button-up: the pressed button, holding the mouse, takes
// the pointer for gone and lets go, and the button-up then makes no click.
// What is left is the focus, which the button-down gave the control, and
// nothing pressed or changed.
bool UserSession::LostInput(const View& before, const View& now, int pressed)
{
    if (now == before) {
        return true;
    }
    return pressed != 0 && !now.States.empty() && now.States == before.States && now.Focus == pressed;
}

bool UserSession::Resend(const std::function<bool()>& send, const std::function<bool()>& effect, int pressed) const
{
    constexpr DWORD EffectMs = 3000;
    constexpr int Attempts = 3;
    const View before = Look();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (!send()) {
            return false;  // the platform did not take it, which its failure says
        }
        // Once more after the wait: an effect that came just after it is no
        // reason to give up.
        if (Eventually(effect, EffectMs) || effect()) {
            return true;
        }
        const View now = Look();
        if (!LostInput(before, now, pressed)) {
            return false;
        }
        NoteLostInput(now == before ? "nothing changed" : "the button-down came, but no click", EffectMs);
    }
    return false;
}

bool UserSession::SendUntil(const std::function<bool()>& send, const std::function<bool()>& effect) const
{
    return Resend(send, effect, 0);
}

bool UserSession::ClickUntil(int control, const std::function<bool()>& effect) const
{
    return Resend([this, control] { return Click(control); }, effect, control);
}

bool UserSession::HasEnded() const
{
    DWORD exitCode = 0;
    return Program.WaitForExit(exitCode, 0);
}

bool UserSession::ResendToEnd(const std::function<bool()>& send, int pressed, DWORD& exitCode) const
{
    Resend(send, [this] { return HasEnded(); }, pressed);
    return Program.WaitForExit(exitCode, 10000);
}

bool UserSession::SendToEnd(const std::function<bool()>& send, DWORD& exitCode) const
{
    return ResendToEnd(send, 0, exitCode);
}

bool UserSession::ClickToEnd(int control, DWORD& exitCode) const
{
    return ResendToEnd([this, control] { return Click(control); }, control, exitCode);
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
