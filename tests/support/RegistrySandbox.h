// Gives the test process a HKEY_CURRENT_USER of its own: a fresh, empty key
// that RegOverridePredefKey puts in HKEY_CURRENT_USER's place until the
// sandbox ends. Everything the program reads or writes then lands there.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct StoredValue {
    DWORD Type;
    std::vector<BYTE> Data;

    bool operator==(const StoredValue& other) const { return Type == other.Type && Data == other.Data; }
};

// Every key below the sandbox by path, each with its values by name.
using RegistryTree = std::map<std::string, std::map<std::string, StoredValue>>;

class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Creates keyPath (below the sandbox) with the given options if missing.
    void CreateKey(const std::string& keyPath, DWORD options = REG_OPTION_NON_VOLATILE);
    void SetValue(const std::string& keyPath, const char* name, DWORD type, const void* data, DWORD size);
    void SetDword(const std::string& keyPath, const char* name, DWORD value);
    std::optional<StoredValue> Value(const std::string& keyPath, const char* name) const;
    bool KeyExists(const std::string& keyPath) const;

    // Replaces the key's DACL: with no entry at all, or with one that lets
    // everyone read. The old access is given back before the sandbox is removed.
    void DenyAllAccess(const std::string& keyPath);
    void AllowReadOnly(const std::string& keyPath);

    RegistryTree Snapshot() const;

private:
    void SetDacl(const std::string& keyPath, PACL dacl);

    HKEY Root = nullptr;
    std::string RootPath;
    std::vector<HKEY> Restricted;  // held with WRITE_DAC, to lift the restriction
};

std::string DescribeTree(const RegistryTree& tree);
