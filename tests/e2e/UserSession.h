// One running copy of the built program, seen and operated from outside as
// a user would: its dialog found on the desktop, input sent through the
// platform, states read with the controls' own messages.
#pragma once

#include "ProductProcess.h"

#include <windows.h>

#include <string>

class UserSession {
public:
    UserSession();

    bool Ready() const { return Dialog != nullptr; }
    HWND Window() const { return Dialog; }

    // Brings the dialog to the front, where the keyboard reaches it.
    void Activate() const;
    // The control that has the keyboard focus in the program's thread.
    int FocusedControl() const;
    bool Checked(int control) const;
    std::u16string Text(HWND window) const;
    void Click(int control) const;

    // Clicks the control until the program ends, and gives its exit code.
    // Wine was seen to lose a click now and then, so a click whose effect
    // does not show within a few seconds is sent again, while the dialog
    // is still there; false when the program does not end in time.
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

    bool StillOpenAfter(DWORD ms) const;
    bool Ended(DWORD& exitCode, DWORD timeoutMs = 10000) const { return Program.WaitForExit(exitCode, timeoutMs); }

private:
    ProductProcess Program;
    HWND Dialog = nullptr;
    DWORD Thread = 0;
};
