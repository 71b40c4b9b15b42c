#include "DialogControls.h"
#include "RegistryLayout.h"
#include "StartupSettings.h"

void StartupSettings::SaveSettingsFromDialog(HWND dialog, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Straight from the controls: what the user sees is what is stored.
    RegistryKey key;
    ForEachReachableValue(key, [&](const RegistryValue& row) {
        key.WriteDword(row.Name, ControlIsChecked(dialog, row.Control) ? 1 : 0);
    });
}
