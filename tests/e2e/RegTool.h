// The registry as Wine's own reg.exe sees it: the end-to-end tests set up
// and read back the stored settings only through it, never through the
// program's code or ours.
#pragma once

#include <map>
#include <string>

// Runs reg.exe with the arguments; returns its exit code, with its output in output.
int RunReg(const std::string& arguments, std::string* output = nullptr);

// The values of a key as reg query prints them, by name: "REG_DWORD 0x1".
std::map<std::string, std::string> QueryKey(const std::string& key);
