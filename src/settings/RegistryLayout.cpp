#include "RegistryLayout.h"

void StoreReadNumber(StartupSettings& settings, const RegistryValue& row, DWORD stored)
{
    switch (row.Rule) {
    case ReadRule::Nonzero:
        settings.*row.Flag = stored != 0;
        break;
    case ReadRule::ExactlyOne:
        settings.*row.Flag = stored == 1;
        break;
    case ReadRule::AsRead:
        settings.*row.Number = stored;
        break;
    }
}

bool SettingIsOn(const StartupSettings& settings, const RegistryValue& row)
{
    return row.Flag != nullptr ? settings.*row.Flag : settings.*row.Number != 0;
}
