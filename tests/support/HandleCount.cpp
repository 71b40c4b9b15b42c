#include "HandleCount.h"

#include <windows.h>

#include <vector>

namespace {

// The entries of SystemHandleInformation, which winternl.h does not declare.
struct HandleEntry {
    ULONG OwnerProcessId;
    BYTE ObjectType;
    BYTE Flags;
    USHORT Value;
    PVOID Object;
    ULONG GrantedAccess;
};
struct HandleTable {
    ULONG Count;
    HandleEntry Handles[1];
};

constexpr ULONG SystemHandleInformation = 16;
using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

}  // namespace

long CountOwnHandles()
{
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return -1;
    }
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    while (query(SystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) {
        if (buffer.size() >= (1u << 26)) {
            return -1;
        }
        buffer.resize(buffer.size() * 2);
    }
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    long own = 0;
    for (ULONG i = 0; i < table->Count; ++i) {
        own += table->Handles[i].OwnerProcessId == GetCurrentProcessId();
    }
    return own;
}
