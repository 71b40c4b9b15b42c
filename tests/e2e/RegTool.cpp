#include "RegTool.h"

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <vector>

int RunReg(const std::string& arguments, std::string* output)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return -1;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string commandLine = "reg.exe " + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }

    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        text.append(chunk, got);
    }
    CloseHandle(readEnd);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (output != nullptr) {
        *output = text;
    }
    return static_cast<int>(exitCode);
}

std::map<std::string, std::string> QueryKey(const std::string& key)
{
    std::string text;
    std::map<std::string, std::string> values;
    const int status = RunReg("query \"" + key + "\"", &text);
    if (status != 0) {
        std::fprintf(stderr, "reg query %s: exit %d: %s\n", key.c_str(), status, text.c_str());
        return values;
    }
    // Value lines are indented: "    NAME    TYPE    DATA"; the key's own
    // path and the names of subkeys stand at the margin.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("    ", 0) != 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string name, type, data;
        fields >> name >> type;
        std::getline(fields >> std::ws, data);
        values[name] = type + " " + data;
    }
    return values;
}
