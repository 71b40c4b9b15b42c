#include "RegTool.h"

#include "HarnessLog.h"
#include "OwnedHandle.h"
#include "Utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

constexpr DWORD RunTimeoutMs = 30000;
constexpr int StartAttempts = 3;

// What became of one start of reg.exe.
struct RegRun {
    bool Refused = false;  // Wine could not start it (NotRun says how): it never ran
    std::string NotRun;    // why it did not run; empty: it ran, ExitCode and Output are its own
    bool TimedOut = false;
    DWORD ExitCode = 0;
    std::string Output;
};

// An exit code or error as a number, an NTSTATUS in hexadecimal.
std::string Code(DWORD number)
{
    if (number < 0x10000) {
        return std::to_string(number);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(number));
    return text;
}

// Its output, written in the OEM code page (932 in the tests' locale), as UTF-8.
std::string Readable(const std::string& bytes)
{
    if (bytes.empty()) {
        return bytes;
    }
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(GetOEMCP(), 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) {
        return bytes;
    }
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(GetOEMCP(), 0, bytes.data(), length, reinterpret_cast<wchar_t*>(wide.data()), size);
    return Utf8(wide);
}

// Reads what is in the pipe now, without waiting for more.
void Drain(HANDLE pipe, std::string& text)
{
    char chunk[4096];
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe, chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr) || got == 0) {
            return;
        }
        text.append(chunk, got);
    }
}

// The loader's statuses for a process that died before any code of reg.exe
// ran: Wine made the process but could not start the program in it.
bool DiedInTheLoader(DWORD exitCode)
{
    constexpr DWORD DllNotFound = 0xC0000135;
    constexpr DWORD DllInitFailed = 0xC0000142;
    return exitCode == DllNotFound || exitCode == DllInitFailed;
}

RegRun RunOnce(const std::string& arguments)
{
    RegRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readHandle = nullptr, writeHandle = nullptr;
    if (!CreatePipe(&readHandle, &writeHandle, &inherit, 0)) {
        run.NotRun = "no pipe for its output: CreatePipe failed, error " + Code(GetLastError());
        return run;
    }
    const OwnedHandle readEnd(readHandle);
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    DWORD startError = 0;
    {
        // Closed once reg.exe has its copy, so that the pipe ends with it.
        const OwnedHandle writeEnd(writeHandle);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd.Get();
        startup.hStdError = writeEnd.Get();
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        std::string commandLine = "reg.exe " + arguments;
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process);
        startError = GetLastError();
    }
    if (!started) {
        run.Refused = true;
        run.NotRun = "CreateProcess failed, error " + Code(startError);
        return run;
    }
    const OwnedHandle regProcess(process.hProcess);
    const OwnedHandle regThread(process.hThread);

    // The pipe is read while reg.exe runs, so that it never waits for room
    // to write, and once more after it ended.
    const DWORD start = GetTickCount();
    bool ended = false;
    while (!ended) {
        ended = WaitForSingleObject(regProcess.Get(), 20) == WAIT_OBJECT_0;
        Drain(readEnd.Get(), run.Output);
        if (!ended && GetTickCount() - start > RunTimeoutMs) {
            TerminateProcess(regProcess.Get(), 1);
            WaitForSingleObject(regProcess.Get(), 5000);
            run.TimedOut = true;
            break;
        }
    }
    DWORD exitCode = 0;
    const bool known = GetExitCodeProcess(regProcess.Get(), &exitCode) != 0;
    run.Output = Readable(run.Output);
    if (known && !run.TimedOut && DiedInTheLoader(exitCode)) {
        run.Refused = true;
        run.NotRun = "its process died in Wine's loader, status " + Code(exitCode);
        return run;
    }
    run.ExitCode = known ? exitCode : static_cast<DWORD>(-1);
    return run;
}

// Its output for a message: one line after the other, without the last line end.
std::string Said(std::string output)
{
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output.empty() ? "(nothing)" : output;
}

}  // namespace

::testing::AssertionResult RunReg(const std::string& step, const std::string& arguments, std::string* output)
{
    const std::string command = "reg.exe " + arguments;
    RegRun run;
    // Only a start that Wine refused is tried again: reg.exe never ran then.
    // A reg.exe that ran is never run again, whatever it reported.
    for (int attempt = 1; attempt <= StartAttempts; ++attempt) {
        run = RunOnce(arguments);
        if (!run.Refused || attempt == StartAttempts) {
            break;
        }
        BeforeRetryingAStart(command + " for " + step, run.NotRun, attempt, StartAttempts);
    }
    if (output != nullptr) {
        *output = run.Output;
    }
    if (run.Refused) {
        return ::testing::AssertionFailure() << step << ": Wine could not start " << command << " in "
                                             << StartAttempts << " attempts (" << run.NotRun << ")";
    }
    if (!run.NotRun.empty()) {
        return ::testing::AssertionFailure() << step << ": " << command << " was not run: " << run.NotRun;
    }
    if (run.TimedOut) {
        return ::testing::AssertionFailure() << step << ": " << command << " did not end within "
                                             << RunTimeoutMs / 1000 << " s; it printed: " << Said(run.Output);
    }
    if (run.ExitCode != 0) {
        return ::testing::AssertionFailure() << step << ": " << command << " exited " << Code(run.ExitCode)
                                             << ", saying: " << Said(run.Output);
    }
    return ::testing::AssertionSuccess();
}

namespace {

// reg query's lines without their CR: values indented ("    NAME    TYPE
// DATA"), the key's own path and its subkeys' paths at the margin.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

::testing::AssertionResult QueryValues(const std::string& step, const std::string& key,
                                       std::map<std::string, std::string>& values)
{
    std::string text;
    values.clear();
    if (::testing::AssertionResult ran = RunReg(step, "query \"" + key + "\"", &text); !ran) {
        return ran;
    }
    for (const std::string& line : Lines(text)) {
        if (line.rfind("    ", 0) != 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string name, type, data;
        fields >> name >> type;
        std::getline(fields >> std::ws, data);
        values[name] = type + " " + data;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult QuerySubkeys(const std::string& step, const std::string& key,
                                        std::set<std::string>& subkeys)
{
    std::string text;
    subkeys.clear();
    if (::testing::AssertionResult ran = RunReg(step, "query \"" + key + "\"", &text); !ran) {
        return ran;
    }
    // A subkey's line is the key's path and one more name; reg prints the
    // root as HKEY_CURRENT_USER whatever it was asked with.
    const std::size_t depth = std::count(key.begin(), key.end(), '\\') + 1;
    for (const std::string& line : Lines(text)) {
        const auto separators = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\\'));
        if (line.empty() || line[0] == ' ' || separators != depth) {
            continue;
        }
        subkeys.insert(line.substr(line.rfind('\\') + 1));
    }
    return ::testing::AssertionSuccess();
}
