// The registry as Wine's own reg.exe sees it: the end-to-end tests set up
// and read back the stored settings only through it, never through the
// program's code or ours. Every run is checked: it succeeds only when
// reg.exe ran to its end and exited 0, and otherwise says for which step
// it ran, with what arguments, and what became of it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Runs reg.exe with the arguments for step (what the test was doing, for
// the message), its output, converted to UTF-8, in output.
::testing::AssertionResult RunReg(const std::string& step, const std::string& arguments,
                                  std::string* output = nullptr);

// The values of an existing key as reg query prints them, by name:
// "REG_DWORD 0x1".
::testing::AssertionResult QueryValues(const std::string& step, const std::string& key,
                                       std::map<std::string, std::string>& values);

// The names of an existing key's direct subkeys: "Tessaline".
::testing::AssertionResult QuerySubkeys(const std::string& step, const std::string& key,
                                        std::set<std::string>& subkeys);
