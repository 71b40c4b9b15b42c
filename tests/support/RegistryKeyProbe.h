// Lets a test ask the platform about the key that a RegistryKey holds.
#pragma once

#include "RegistryKey.h"

struct RegistryKeyProbe {
    static HKEY Handle(const RegistryKey& key) { return key.Handle; }
};

// Whether the platform still knows handle as an open key.
inline bool IsOpenKey(HKEY handle)
{
    DWORD values = 0;
    return RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
