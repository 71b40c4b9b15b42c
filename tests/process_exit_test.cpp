// The built program as a process: whichever way its dialog ends, it exits 0.
#include "ProductProcess.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExitCase {
    const char* Name;
    UINT Message;
    WPARAM WParam;
    const char* Arguments;  // the program takes nothing from its command line
};

const ExitCase Exits[] = {
    {"AfterOk", WM_COMMAND, MAKEWPARAM(IDC_OK_BUTTON, BN_CLICKED), ""},
    {"AfterCancel", WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), ""},
    {"AfterClosingTheWindow", WM_CLOSE, 0, ""},
    {"AfterCancelWithArguments", WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), "/x --reset 7"},
};

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, ExitCodeIsZero)
{
    const ExitCase& c = GetParam();
    ProductProcess program(c.Arguments);
    ASSERT_TRUE(program.Started());
    const HWND dialog = program.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no settings dialog appeared";

    PostMessageA(dialog, c.Message, c.WParam, 0);

    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramExit, ::testing::ValuesIn(Exits),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
