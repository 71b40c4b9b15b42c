#include "DialogHarness.h"

#include "ProcessDialog.h"
#include "SettingsDialog.h"
#include "SettingsTable.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>

OpenDialog::OpenDialog(StartupSettings& settings, DLGPROC procedure)
{
    Dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, procedure,
                                reinterpret_cast<LPARAM>(&settings));
    if (Dialog == nullptr) {
        ADD_FAILURE() << "CreateDialogParamA failed, error " << GetLastError();
    }
}

OpenDialog::~OpenDialog()
{
    if (Dialog != nullptr) {
        DestroyWindow(Dialog);
    }
}

bool OpenDialog::IsChecked(int id) const
{
    return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void OpenDialog::SetChecked(int id, bool checked) const
{
    SendMessageA(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OpenDialog::PressOk() const
{
    SendMessageA(Dialog, WM_COMMAND, MAKEWPARAM(IDC_OK_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(IDC_OK_BUTTON)));
}

ControlStates ReadControlStates(HWND dialog)
{
    ControlStates states{};
    for (int i = 0; i < settings_table::Count; ++i) {
        states[i] = SendMessageA(GetDlgItem(dialog, settings_table::All[i].Control), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    return states;
}

ControlStates ReadControlStates(const OpenDialog& dialog)
{
    return ReadControlStates(dialog.Window());
}

void WriteControlStates(const OpenDialog& dialog, const ControlStates& states)
{
    for (int i = 0; i < settings_table::Count; ++i) {
        const settings_table::Setting& setting = settings_table::All[i];
        dialog.SetChecked(setting.Control, states[i]);
        if (setting.HowRead == settings_table::Choice) {
            dialog.SetChecked(IDC_MODE_DIRECTDRAW, !states[i]);
        }
    }
}

ControlStates DefaultStates()
{
    ControlStates states{};
    for (int i = 0; i < settings_table::Count; ++i) {
        states[i] = settings_table::All[i].Default;
    }
    return states;
}

int SettingIndex(const char* name)
{
    for (int i = 0; i < settings_table::Count; ++i) {
        if (std::string(settings_table::All[i].Name) == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no setting " << name;
    return 0;
}

ControlStates Opposite(ControlStates states)
{
    for (bool& state : states) {
        state = !state;
    }
    return states;
}

namespace {

// The harness acts on a timer tick and decides at a later tick whether the
// action ended the dialog. The platform delivers a timer message only when
// no posted message waits, so by the next tick everything that the action
// sent or posted (commands, key strokes) has been handled, and an ended
// dialog has left its loop; one more tick is a margin, not a guess.
constexpr UINT TickMs = 20;
constexpr int TicksAfterAction = 2;

struct ModalRun {
    const std::function<void(HWND)>* Act;
    HWND Dialog = nullptr;  // found, and acted on
    int TicksSinceAction = 0;
    bool EndedByHarness = false;
};
ModalRun* CurrentRun = nullptr;

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    ModalRun& run = *CurrentRun;
    if (run.Dialog == nullptr) {
        run.Dialog = FindProcessDialog(GetCurrentProcessId());
        if (run.Dialog != nullptr) {
            SetForegroundWindow(run.Dialog);
            (*run.Act)(run.Dialog);
        }
        return;
    }
    if (++run.TicksSinceAction == TicksAfterAction && IsWindow(run.Dialog)) {
        run.EndedByHarness = true;
        SendMessageA(run.Dialog, WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), 0);
    }
}

ModalOutcome RunWithActor(const std::function<INT_PTR()>& runDialog, const std::function<void(HWND)>& act)
{
    ModalRun run{&act};
    CurrentRun = &run;
    // Without its timer nothing would act on the dialog or end it.
    const UINT_PTR timer = SetTimer(nullptr, 0, TickMs, OnTick);
    if (timer == 0) {
        ADD_FAILURE() << "SetTimer failed, error " << GetLastError() << "; the dialog was not run";
        CurrentRun = nullptr;
        return {false, false, 0};
    }
    const INT_PTR result = runDialog();
    KillTimer(nullptr, timer);
    CurrentRun = nullptr;
    return {run.Dialog != nullptr, !run.EndedByHarness, result};
}

}  // namespace

ModalOutcome RunModal(StartupSettings& settings, const std::function<void(HWND)>& act)
{
    return RunWithActor(
        [&] {
            return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr,
                                   SettingsDialogProc, reinterpret_cast<LPARAM>(&settings));
        },
        act);
}

ModalOutcome RunProgramDialog(StartupSettings& settings, const std::function<void(HWND)>& act)
{
    char noArguments[] = "";
    return RunWithActor(
        [&] {
            settings.RunSettingsDialog(GetModuleHandleA(nullptr), noArguments);
            return INT_PTR{0};
        },
        act);
}

void PostKey(WORD virtualKey)
{
    // A null window would post to the thread's queue, where no control sees it.
    const HWND focus = GetFocus();
    if (focus == nullptr) {
        ADD_FAILURE() << "no control has the focus to take the key " << virtualKey;
        return;
    }
    const UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    if (!PostMessageA(focus, WM_KEYDOWN, virtualKey, 1 | (scan << 16)) ||
        !PostMessageA(focus, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30))) {
        ADD_FAILURE() << "could not post the key " << virtualKey << ", error " << GetLastError();
    }
}
