#include "ProductProcess.h"

#include "HarnessLog.h"
#include "ProcessDialog.h"

#include <vector>

ProductProcess::ProductProcess(const std::string& arguments, const std::string& program)
{
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // A start that the platform refuses is not the program's doing; under
    // load Wine was seen to refuse one now and then, so it is asked again,
    // and the stress test counts it.
    constexpr int Attempts = 3;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &Info)) {
            return;
        }
        LastStartError = GetLastError();
        Info = {};
        if (attempt < Attempts) {
            BeforeRetryingAStart(program, "error " + std::to_string(LastStartError), attempt, Attempts);
        }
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
