#include "HandleCount.h"

#include "OwnedHandle.h"
#include "Utf8.h"

#include <winternl.h>

#include <optional>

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
using QueryObject = LONG(WINAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

template <typename Function>
Function NtFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// The handle values that the process with this id holds, or nothing when
// the platform cannot tell.
std::optional<std::vector<USHORT>> HandlesOf(DWORD processId)
{
    const auto query = NtFunction<QuerySystemInformation>("NtQuerySystemInformation");
    if (query == nullptr) {
        return std::nullopt;
    }
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    while (query(SystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) {
        if (buffer.size() >= (1u << 26)) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    std::vector<USHORT> handles;
    for (ULONG i = 0; i < table->Count; ++i) {
        if (table->Handles[i].OwnerProcessId == processId) {
            handles.push_back(table->Handles[i].Value);
        }
    }
    return handles;
}

// What NtQueryObject says of a handle: a UNICODE_STRING at the start of
// its answer, for the type and for the name alike; nothing when it does not
// answer. Wine answers some of its own objects with an empty type.
std::optional<std::u16string> ObjectText(QueryObject query, HANDLE handle, OBJECT_INFORMATION_CLASS what)
{
    alignas(UNICODE_STRING) BYTE answer[4096];
    ULONG size = 0;
    if (query(handle, what, answer, sizeof answer, &size) != 0) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(answer);
    return std::u16string(reinterpret_cast<const char16_t*>(text->Buffer), text->Length / sizeof(WCHAR));
}

}  // namespace

long CountOwnHandles()
{
    const std::optional<std::vector<USHORT>> handles = HandlesOf(GetCurrentProcessId());
    return handles ? static_cast<long>(handles->size()) : -1;
}

OpenKeyList OpenKeysOf(HANDLE process)
{
    OpenKeyList keys;
    const auto query = NtFunction<QueryObject>("NtQueryObject");
    const std::optional<std::vector<USHORT>> handles = HandlesOf(GetProcessId(process));
    if (query == nullptr || !handles || handles->empty()) {
        return keys;
    }
    keys.Readable = true;
    for (const USHORT value : *handles) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)), GetCurrentProcess(),
                             &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            keys.Readable = false;  // it might be the key looked for
            continue;
        }
        // A handle whose type, or a key whose name, the platform does not
        // tell might be the key looked for.
        const OwnedHandle own(copy);
        const std::optional<std::u16string> type = ObjectText(query, own.Get(), ObjectTypeInformation);
        if (!type) {
            keys.Readable = false;
            continue;
        }
        if (*type == u"Key") {
            const std::optional<std::u16string> name = ObjectText(query, own.Get(), ObjectNameInformation);
            if (!name || name->empty()) {
                keys.Readable = false;
                continue;
            }
            keys.Names.push_back(Utf8(*name));
        }
    }
    return keys;
}
