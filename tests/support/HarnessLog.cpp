#include "HarnessLog.h"

#include "OwnedHandle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

void NoteToHarnessLog(const std::string& line)
{
    const std::string text = line + "\n";
    std::fputs(text.c_str(), stderr);
    char log[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("MARQUELL_HARNESS_LOG_WIN", log, MAX_PATH);
    if (length == 0) {
        return;  // not run by the stress test
    }
    if (length >= MAX_PATH) {
        ADD_FAILURE() << "the harness log's name is too long for this note: " << line;
        return;
    }
    // Several test programs may note at once; each line is appended whole.
    const HANDLE opened = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open the harness log " << log << " (error " << GetLastError()
                      << ") to note: " << line;
        return;
    }
    const OwnedHandle file(opened);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    const DWORD error = GetLastError();
    if (!wrote || written != text.size()) {
        ADD_FAILURE() << "cannot write to the harness log " << log << " (error " << error << ") the note: " << line;
    }
}

void BeforeRetryingAStart(const std::string& what, const std::string& why, int attempt, int attempts)
{
    NoteToHarnessLog("step retried: Wine could not start " + what + " (" + why + "), attempt " +
                     std::to_string(attempt) + " of " + std::to_string(attempts));
    Sleep(500);
}
