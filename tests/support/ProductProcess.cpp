#include "ProductProcess.h"

#include "ProductModule.h"
#include "ProcessDialog.h"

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

HWND ProductProcess::WaitForDialog(DWORD timeoutMs) const
{
    if (!Started()) {
        return nullptr;
    }
    const DWORD start = GetTickCount();
    do {
        if (const HWND dialog = FindProcessDialog(Info.dwProcessId)) {
            return dialog;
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
