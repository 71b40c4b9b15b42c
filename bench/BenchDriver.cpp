// Starts the program and the baseline in turn, many times, and reports for
// each the median time to a ready dialog, the median time until the process
// has ended after OK, the median peak memory and the file size.
//
// Usage: bench_driver RUNS PROGRAM.exe BASELINE.exe
// Prints one CSV line per executable:
//   name,ready_ms,ended_ms,peak_working_set_kib,peak_private_kib,file_bytes
#include "ProcessDialog.h"
#include "resource.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Sample {
    double ReadyMs;
    double EndedMs;
    double PeakWorkingSetKib;
    double PeakPrivateKib;
};

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool RunOnce(const std::string& exe, Sample& sample)
{
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // Ready: the dialog is shown (its controls were set before it became
    // visible) and its message loop waits for the user.
    WaitForInputIdle(process.hProcess, 30000);
    HWND dialog = FindProcessDialog(process.dwProcessId);
    while (dialog == nullptr && Now() - start < 30000) {
        Sleep(1);
        dialog = FindProcessDialog(process.dwProcessId);
    }
    sample.ReadyMs = Now() - start;

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);

    bool ok = dialog != nullptr;
    if (ok) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_OK_BUTTON, BN_CLICKED), 0);
    }
    ok = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0 && ok;
    sample.EndedMs = Now() - start;
    if (!ok) {
        TerminateProcess(process.hProcess, 1);
    }
    sample.PeakWorkingSetKib = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
    sample.PeakPrivateKib = static_cast<double>(memory.PeakPagefileUsage) / 1024.0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long long FileBytes(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_driver RUNS PROGRAM.exe BASELINE.exe\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string exes[2] = {argv[2], argv[3]};
    const char* names[2] = {"program", "baseline"};
    std::vector<Sample> samples[2];

    // One warm-up each, then alternate so that drift hits both alike.
    for (int round = -1; round < runs; ++round) {
        for (int which = 0; which < 2; ++which) {
            Sample sample{};
            if (!RunOnce(exes[which], sample)) {
                std::fprintf(stderr, "%s did not run to the end\n", exes[which].c_str());
                return 1;
            }
            if (round >= 0) {
                samples[which].push_back(sample);
            }
        }
    }

    for (int which = 0; which < 2; ++which) {
        std::vector<double> ready, ended, working, privateBytes;
        for (const Sample& s : samples[which]) {
            ready.push_back(s.ReadyMs);
            ended.push_back(s.EndedMs);
            working.push_back(s.PeakWorkingSetKib);
            privateBytes.push_back(s.PeakPrivateKib);
        }
        std::printf("%s,%.2f,%.2f,%.0f,%.0f,%lld\n", names[which], Median(ready), Median(ended), Median(working),
                    Median(privateBytes), FileBytes(exes[which]));
    }
    return 0;
}
