// Gives the test process a HKEY_CURRENT_USER of its own: a fresh, empty key
// that RegOverridePredefKey puts in HKEY_CURRENT_USER's place until the
// sandbox ends. Everything the program reads or writes then lands there.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct StoredValue {
    DWORD Type;
    std::vector<BYTE> Data;

    bool operator==(const StoredValue& other) const { return Type == other.Type && Data == other.Data; }
};

// For test messages: "type 4: 01 00 00 00".
void PrintTo(const StoredValue& value, std::ostream* out);

// A REG_DWORD value of the number, as the program stores one.
inline StoredValue Dword(DWORD number)
{
    return {REG_DWORD, {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                        static_cast<BYTE>(number >> 24)}};
}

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

    RegistryTree Snapshot() const;

    HKEY RootKey() const { return Root; }

private:
    HKEY Root = nullptr;
    std::string RootPath;
};

// Replaces a key's DACL for as long as it lives, then opens the key to
// everyone again, so that the sandbox can be removed.
class KeyRestriction {
public:
    enum Kind {
        DenyAll,       // a DACL with no entry: nobody may open the key
        ReadOnly,      // everyone may read, nobody may open it for all access
        ReadAndWrite,  // everyone may read and set values, nobody may open it for all access
    };
    KeyRestriction(const RegistrySandbox& sandbox, const std::string& keyPath, Kind kind);
    ~KeyRestriction();
    KeyRestriction(const KeyRestriction&) = delete;
    KeyRestriction& operator=(const KeyRestriction&) = delete;

private:
    HKEY Key = nullptr;  // held with WRITE_DAC: the access granted on opening outlives the new DACL
};

std::string DescribeTree(const RegistryTree& tree);
