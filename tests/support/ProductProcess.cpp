#include "ProductProcess.h"

#include "ProductModule.h"

#include <vector>

ProductProcess::ProductProcess(const std::string& arguments)
{
    std::string commandLine = "\"" + ProductPath() + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &Info)) {
        Info = {};
    }
}

ProductProcess::~ProductProcess()
{
    if (!Started()) {
        return;
    }
    if (WaitForSingleObject(Info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(Info.hProcess, 1);
        WaitForSingleObject(Info.hProcess, 5000);
    }
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
}

namespace {

struct Search {
    DWORD ProcessId;
    HWND Found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16];
    if (owner == search.ProcessId && IsWindowVisible(window) && GetClassNameA(window, className, sizeof className) &&
        lstrcmpA(className, "#32770") == 0) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND ProductProcess::WaitForDialog(DWORD timeoutMs) const
{
    if (!Started()) {
        return nullptr;
    }
    const DWORD start = GetTickCount();
    do {
        Search search{Info.dwProcessId, nullptr};
        EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
        if (search.Found != nullptr) {
            return search.Found;
        }
        if (WaitForSingleObject(Info.hProcess, 50) == WAIT_OBJECT_0) {
            return nullptr;
        }
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool ProductProcess::WaitForExit(DWORD& exitCode, DWORD timeoutMs) const
{
    if (!Started() || WaitForSingleObject(Info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    return GetExitCodeProcess(Info.hProcess, &exitCode) != 0;
}
