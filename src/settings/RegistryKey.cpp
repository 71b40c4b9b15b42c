#include "RegistryKey.h"

bool RegistryKey::Open(const char* keyPath)
{
    Close();
    DWORD disposition = 0;
    const LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                        nullptr, &Handle, &disposition);
    if (status != ERROR_SUCCESS) {
        Handle = nullptr;
        return false;
    }
    return true;
}

void RegistryKey::Close()
{
    if (Handle == nullptr) {
        return;
    }
    RegCloseKey(Handle);
    Handle = nullptr;
}

bool RegistryKey::ReadDword(const char* name, DWORD* value) const
{
    if (Handle == nullptr) {
        return false;
    }
    // A value shorter than four bytes fills only the first bytes of the
    // buffer; starting from zero makes it that little-endian number. The
    // caller's variable changes only on success, so a missing or oversized
    // value leaves it as it was.
    DWORD data = 0;
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG status = RegQueryValueExA(Handle, name, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&data), &size);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    *value = data;
    return true;
}

bool RegistryKey::WriteDword(const char* name, DWORD value) const
{
    if (Handle == nullptr) {
        return false;
    }
    // Windows is little-endian, so the number's own bytes are REG_DWORD's layout.
    return RegSetValueExA(Handle, name, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}
