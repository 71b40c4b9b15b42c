#include "DialogControls.h"
#include "RegistryLayout.h"
#include "StartupSettings.h"

void StartupSettings::LoadSettingsIntoDialog(HWND dialog, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon));

    RegistryKey key;
    ForEachReachableValue(key, [&](const RegistryValue& row) {
        DWORD stored = 0;
        if (key.ReadDword(row.Name, &stored)) {
            StoreReadNumber(*this, row, stored);
        }
    });

    // Every control shows its setting even when a key could not be opened:
    // leaving them as the template has them (all clear) would make a plain
    // OK overwrite the stored values with 0.
    for (const RegistryValue& row : RegistryLayout) {
        ShowSetting(dialog, row, SettingIsOn(*this, row));
    }
}
