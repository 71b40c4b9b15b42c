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
