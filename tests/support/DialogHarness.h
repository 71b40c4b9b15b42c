// Real settings dialogs for the tests: made by the platform from the real
// template (the test program links the same compiled resources as the
// product) and run by the real dialog procedure.
#pragma once

#include "SettingsDialog.h"
#include "StartupSettings.h"

#include <windows.h>

#include <array>
#include <functional>

// A modeless settings dialog: creating it runs WM_INITDIALOG, and so the
// load, at once; destroying it ends it. For tests of what the dialog shows
// and what OK stores. Another procedure than the program's runs the same
// template without the program's code.
class OpenDialog {
public:
    explicit OpenDialog(StartupSettings& settings, DLGPROC procedure = SettingsDialogProc);
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    HWND Window() const { return Dialog; }
    HWND Control(int id) const { return GetDlgItem(Dialog, id); }
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked) const;
    // The command that the OK button sends when it is clicked.
    void PressOk() const;

private:
    HWND Dialog = nullptr;
};

// What the eleven settings' controls show, in the order of settings_table::All;
// for the radio pair, whether API is selected.
using ControlStates = std::array<bool, 11>;
ControlStates ReadControlStates(HWND dialog);
ControlStates ReadControlStates(const OpenDialog& dialog);
// Sets every control; the radio pair gets exactly one button selected.
void WriteControlStates(const OpenDialog& dialog, const ControlStates& states);
ControlStates DefaultStates();
// Where the setting of that name stands in settings_table::All.
int SettingIndex(const char* name);
// Every state turned over.
ControlStates Opposite(ControlStates states);

struct ModalOutcome {
    bool Acted;          // the dialog showed and the action ran on it; false: nothing below says anything
    bool EndedByAction;  // false: still open a while after the action, then cancelled by the harness
    INT_PTR Result;      // what DialogBoxParamA returned
};

// Runs the modal dialog as the program does. Once it shows, act(dialog)
// runs on the dialog's own thread, from inside the dialog manager's loop.
ModalOutcome RunModal(StartupSettings& settings, const std::function<void(HWND)>& act);

// The same through the program's own RunSettingsDialog, with this test
// program's module (which holds the same resources) as the instance; its
// Result is 0, since RunSettingsDialog gives none.
ModalOutcome RunProgramDialog(StartupSettings& settings, const std::function<void(HWND)>& act);

// Posts a key stroke to the focused control, as the keyboard would deliver
// it; with no control focused, or a post that fails, the test fails.
void PostKey(WORD virtualKey);
