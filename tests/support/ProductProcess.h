// The built MarquellConfig.exe started as a process of its own.
#pragma once

#include "ProductModule.h"

#include <windows.h>

#include <string>

class ProductProcess {
public:
    // The built program, or another copy of it at program.
    explicit ProductProcess(const std::string& arguments = "", const std::string& program = ProductPath());
    // A process still running here is terminated: no test leaves one behind.
    ~ProductProcess();
    ProductProcess(const ProductProcess&) = delete;
    ProductProcess& operator=(const ProductProcess&) = delete;

    bool Started() const { return Info.hProcess != nullptr; }
    // Why it did not start: CreateProcess's error at the last attempt.
    DWORD StartError() const { return LastStartError; }
    DWORD Id() const { return Info.dwProcessId; }

    // How long a start may take to show its dialog on a loaded machine.
    static constexpr DWORD DialogWaitMs = 30000;

    // The process's visible settings dialog, or null when none shows in time.
    HWND WaitForDialog(DWORD timeoutMs = DialogWaitMs) const;

    // The exit code, or nothing when the process does not end in time.
    bool WaitForExit(DWORD& exitCode, DWORD timeoutMs = 10000) const;

private:
    PROCESS_INFORMATION Info{};
    DWORD LastStartError = 0;
};
