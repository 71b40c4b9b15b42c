// One running copy of the built program, seen and operated from outside as
// a user would: its dialog found on the desktop, input sent through the
// platform, states read with the controls' own messages.
#pragma once

#include "ProductProcess.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class UserSession {
public:
    UserSession();

    // Whether the program started, showed its dialog and the dialog came to
    // the front; Problem says which of these did not happen, and why.
    bool Ready() const { return Trouble.empty(); }
    const std::string& Problem() const { return Trouble; }
    HWND Window() const { return Dialog; }

    // Brings the dialog to the front, where the keyboard reaches it, and
    // says whether it came there.
    bool Activate() const;
    // The control that has the keyboard focus in the program's thread.
    int FocusedControl() const;
    bool Checked(int control) const;
    // Clicks the control; false, with a test failure that says why, when
    // there is no such control or the platform did not take the click.
    bool Click(int control) const;
    // Whether the program's window menu (Alt+Space) is open.
    bool SystemMenuOpen() const;

    // Sends an input (send, which says whether the platform took it) until
    // its effect shows, and says whether it did.
    // Wine was seen to lose a real input now and then; a lost input leaves
    // everything the user sees as it was, and only then is it sent again,
    // within the time-out. An input that did something else is not sent
    // again: the test's own check of the effect then fails.
    bool SendUntil(const std::function<bool()>& send, const std::function<bool()>& effect) const;
    // The same for a click on the control. A click can also be lost half:
    // its button-down came and moved the focus to the control, but the press
    // was let go without a click (see LostInput), and it is sent again then
    // too.
    bool ClickUntil(int control, const std::function<bool()>& effect) const;
    // Sends an input that should end the program, and gives its exit code.
    bool SendToEnd(const std::function<bool()>& send, DWORD& exitCode) const;
    bool ClickToEnd(int control, DWORD& exitCode) const;
    // Cancel, as the user ends a look at the dialog; true when it ended with 0.
    bool Close() const;

    // Waits until predicate() holds, or a time-out.
    template <typename Predicate>
    bool Eventually(Predicate predicate, DWORD timeoutMs = 3000) const
    {
        const DWORD start = GetTickCount();
        while (!predicate()) {
            if (GetTickCount() - start > timeoutMs) {
                return false;
            }
            Sleep(20);
        }
        return true;
    }

    // Whether the dialog is still on screen now. Only an input handled after
    // the one that should not end it can show that it did not: check this
    // after waiting for such a later input's effect.
    bool StillOpen() const;
    bool HasEnded() const;
    bool Ended(DWORD& exitCode, DWORD timeoutMs = 10000) const { return Program.WaitForExit(exitCode, timeoutMs); }

private:
    // Everything an input can change that the user sees: the focus, and each
    // control's check state and whether it is held pressed; empty when the
    // dialog is gone.
    struct View {
        int Focus = 0;
        std::vector<LRESULT> States;
        bool operator==(const View& other) const { return Focus == other.Focus && States == other.States; }
        bool operator!=(const View& other) const { return !(*this == other); }
    };
    View Look() const;
    // Whether what the user sees now shows that the input did nothing: all
    // as before, or, after a click on the control pressed (0 for an input
    // that presses none), only the focus moved there.
    static bool LostInput(const View& before, const View& now, int pressed);
    bool Resend(const std::function<bool()>& send, const std::function<bool()>& effect, int pressed) const;
    bool ResendToEnd(const std::function<bool()>& send, int pressed, DWORD& exitCode) const;

    ProductProcess Program;
    HWND Dialog = nullptr;
    std::string Trouble;
    DWORD Thread = 0;
};
