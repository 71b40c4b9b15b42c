// Holder of at most one open key below HKEY_CURRENT_USER. Every operation
// reports only whether its one platform call returned ERROR_SUCCESS.
#pragma once

#include <windows.h>

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }

    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Closes any held key, then creates or opens keyPath (and every missing
    // key above it) for full access.
    bool Open(const char* keyPath);
    void Close();

    // On success value holds the data; otherwise it is left untouched.
    bool ReadDword(const char* name, DWORD* value) const;
    bool WriteDword(const char* name, DWORD value) const;

private:
    friend struct RegistryKeyProbe;  // lets tests ask the platform about Handle

    HKEY Handle = nullptr;
};
