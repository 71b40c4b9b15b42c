#include "DialogControls.h"

void ShowSetting(HWND dialog, const RegistryValue& row, bool on)
{
    if (row.ZeroControl != 0) {
        CheckRadioButton(dialog, row.ZeroControl, row.Control, on ? row.Control : row.ZeroControl);
        return;
    }
    SendMessageA(GetDlgItem(dialog, row.Control), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool ControlIsChecked(HWND dialog, int control)
{
    return SendMessageA(GetDlgItem(dialog, control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
