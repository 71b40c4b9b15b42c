// Owner of one kernel handle (a process, a copied handle): closed when the
// owner ends.
#pragma once

#include <windows.h>

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : Handle(handle) {}
    ~OwnedHandle()
    {
        if (Handle != nullptr) {
            CloseHandle(Handle);
        }
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return Handle; }

private:
    HANDLE Handle;
};
