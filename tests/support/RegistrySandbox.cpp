#include "RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

// Under the real HKEY_CURRENT_USER of the test prefix, one key per sandbox.
constexpr char SandboxParent[] = "Software\\MarquellConfigTests";

void Check(LONG status, const char* what)
{
    if (status != ERROR_SUCCESS) {
        ADD_FAILURE() << what << " failed with status " << status;
    }
}

void CheckWin(BOOL done, const char* what)
{
    if (!done) {
        ADD_FAILURE() << what << " failed, error " << GetLastError();
    }
}

// A key or value that is not there is an answer; any other failure is not,
// and fails the test instead of passing for "not there".
bool Found(LONG status, const std::string& what)
{
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        ADD_FAILURE() << "reading " << what << " failed with status " << status;
    }
    return status == ERROR_SUCCESS;
}

// Whether an enumeration goes on: it ends with ERROR_NO_MORE_ITEMS, and any
// other failure would leave the snapshot short.
bool More(LONG status, const std::string& path)
{
    if (status != ERROR_SUCCESS && status != ERROR_NO_MORE_ITEMS) {
        ADD_FAILURE() << "listing " << (path.empty() ? "the sandbox key" : path) << " failed with status " << status;
    }
    return status == ERROR_SUCCESS;
}

void Collect(HKEY key, const std::string& path, RegistryTree& tree)
{
    auto& values = tree[path];
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE data[1024];
        DWORD dataSize = sizeof data;
        if (!More(RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize), path)) {
            break;
        }
        values[name] = StoredValue{type, std::vector<BYTE>(data, data + dataSize)};
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (!More(RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr), path)) {
            break;
        }
        const std::string childPath = path.empty() ? name : path + "\\" + name;
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            Collect(child, childPath, tree);
            RegCloseKey(child);
        } else {
            tree[childPath + " (unreadable)"];
        }
    }
}

}  // namespace

RegistrySandbox::RegistrySandbox()
{
    static unsigned counter = 0;
    char name[64];
    std::snprintf(name, sizeof name, "%lu-%u", GetCurrentProcessId(), ++counter);
    RootPath = std::string(SandboxParent) + "\\" + name;
    // A test program that was ended in a test can leave its sandbox behind,
    // and a later one of the same process id would start on its keys.
    const LONG cleared = RegDeleteTreeA(HKEY_CURRENT_USER, RootPath.c_str());
    if (cleared != ERROR_FILE_NOT_FOUND) {
        Check(cleared, ("removing the sandbox left at " + RootPath).c_str());
    }
    DWORD disposition = 0;
    Check(RegCreateKeyExA(HKEY_CURRENT_USER, RootPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &Root, &disposition),
          "creating the sandbox key");
    if (Root != nullptr && disposition != REG_CREATED_NEW_KEY) {
        ADD_FAILURE() << "the sandbox key " << RootPath << " was there already: the sandbox is not empty";
    }
    Check(RegOverridePredefKey(HKEY_CURRENT_USER, Root), "RegOverridePredefKey");
}

RegistrySandbox::~RegistrySandbox()
{
    Check(RegOverridePredefKey(HKEY_CURRENT_USER, nullptr), "giving HKEY_CURRENT_USER back");
    RegCloseKey(Root);
    Check(RegDeleteTreeA(HKEY_CURRENT_USER, RootPath.c_str()), ("removing the sandbox key " + RootPath).c_str());
}

void RegistrySandbox::CreateKey(const std::string& keyPath, DWORD options)
{
    HKEY key = nullptr;
    Check(RegCreateKeyExA(Root, keyPath.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, nullptr),
          ("creating " + keyPath).c_str());
    RegCloseKey(key);
}

void RegistrySandbox::SetValue(const std::string& keyPath, const char* name, DWORD type, const void* data,
                               DWORD size)
{
    HKEY key = nullptr;
    Check(RegCreateKeyExA(Root, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
          ("opening " + keyPath).c_str());
    Check(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), name);
    RegCloseKey(key);
}

void RegistrySandbox::SetDword(const std::string& keyPath, const char* name, DWORD value)
{
    SetValue(keyPath, name, REG_DWORD, &value, sizeof value);
}

std::optional<StoredValue> RegistrySandbox::Value(const std::string& keyPath, const char* name) const
{
    HKEY key = nullptr;
    if (!Found(RegOpenKeyExA(Root, keyPath.c_str(), 0, KEY_READ, &key), "the key " + keyPath)) {
        return std::nullopt;
    }
    DWORD type = 0;
    BYTE data[1024];
    DWORD size = sizeof data;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (!Found(status, "the value " + keyPath + "\\" + name)) {
        return std::nullopt;
    }
    return StoredValue{type, std::vector<BYTE>(data, data + size)};
}

bool RegistrySandbox::KeyExists(const std::string& keyPath) const
{
    HKEY key = nullptr;
    if (!Found(RegOpenKeyExA(Root, keyPath.c_str(), 0, KEY_READ, &key), "the key " + keyPath)) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

namespace {

void SetDacl(HKEY key, PACL dacl)
{
    SECURITY_DESCRIPTOR descriptor;
    CheckWin(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION), "InitializeSecurityDescriptor");
    // A null DACL lets everyone in; an empty one lets nobody in.
    CheckWin(SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE), "SetSecurityDescriptorDacl");
    Check(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), "RegSetKeySecurity");
}

}  // namespace

KeyRestriction::KeyRestriction(const RegistrySandbox& sandbox, const std::string& keyPath, Kind kind)
{
    Check(RegCreateKeyExA(sandbox.RootKey(), keyPath.c_str(), 0, nullptr, 0, WRITE_DAC | READ_CONTROL, nullptr,
                          &Key, nullptr),
          ("opening for its DACL " + keyPath).c_str());
    alignas(DWORD) BYTE buffer[256];
    auto* acl = reinterpret_cast<PACL>(buffer);
    // An entry that failed to go in would leave the DACL empty: a denied key
    // where the test meant another restriction.
    CheckWin(InitializeAcl(acl, sizeof buffer, ACL_REVISION), "InitializeAcl");
    if (kind != DenyAll) {
        BYTE everyone[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof everyone;
        CheckWin(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize), "CreateWellKnownSid");
        CheckWin(AddAccessAllowedAce(acl, ACL_REVISION, kind == ReadOnly ? KEY_READ : KEY_READ | KEY_WRITE, everyone),
                 "AddAccessAllowedAce");
    }
    SetDacl(Key, acl);
}

KeyRestriction::~KeyRestriction()
{
    SetDacl(Key, nullptr);
    RegCloseKey(Key);
}

RegistryTree RegistrySandbox::Snapshot() const
{
    RegistryTree tree;
    Collect(Root, "", tree);
    return tree;
}

void PrintTo(const StoredValue& value, std::ostream* out)
{
    *out << "type " << value.Type << ":";
    for (const BYTE byte : value.Data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        *out << hex;
    }
}

std::string DescribeTree(const RegistryTree& tree)
{
    std::string text;
    for (const auto& [path, values] : tree) {
        text += "[" + path + "]\n";
        for (const auto& [name, value] : values) {
            char line[64];
            std::snprintf(line, sizeof line, "  type %lu, %u bytes", value.Type,
                          static_cast<unsigned>(value.Data.size()));
            text += "  " + name + ":" + line + "\n";
        }
    }
    return text;
}
