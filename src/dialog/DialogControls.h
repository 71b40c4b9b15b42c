// Setting and reading the dialog's check boxes and radio pair.
#pragma once

#include "RegistryLayout.h"

#include <windows.h>

// Checks or clears the row's check box, or selects one button of its radio pair.
void ShowSetting(HWND dialog, const RegistryValue& row, bool on);

// True only when the control reports BST_CHECKED.
bool ControlIsChecked(HWND dialog, int control);
