// The handles that a process holds, as the platform's handle table reports
// them; a registry key left open shows up here.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How many handles this process holds; -1 when the platform cannot tell.
long CountOwnHandles();

// The full names (\REGISTRY\USER\...) of the registry keys that another
// process holds open, each handle copied into this process to be asked its
// type and name; process must grant PROCESS_DUP_HANDLE. Readable is false
// when the platform cannot tell, a handle could not be copied, or the
// platform did not answer for a handle's type or a key's name.
struct OpenKeyList {
    bool Readable = false;
    std::vector<std::string> Names;
};
OpenKeyList OpenKeysOf(HANDLE process);
