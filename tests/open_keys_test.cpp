// No registry key stays open while the dialog waits for the user, whether
// the keys opened or not.
#include "DialogHarness.h"
#include "HandleCount.h"
#include "OwnedHandle.h"
#include "ProductProcess.h"
#include "RegistrySandbox.h"
#include "SettingsTable.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace settings_table;

struct Arrangement {
    const char* Name;
    const char* RestrictedKey;  // null: every key opens
};

class OpenKeys : public ::testing::TestWithParam<Arrangement> {};

// The template run by a procedure that does nothing: the handles that a
// process's first dialog brings with it (classes, fonts, the desktop's) are
// then counted in "before", and nothing that the program's own load could
// leave open is.
INT_PTR CALLBACK DoesNothing(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST_P(OpenKeys, NoneAfterLoadingOrSaving)
{
    RegistrySandbox registry;
    registry.CreateKey(Startup);
    std::unique_ptr<KeyRestriction> restriction;
    if (GetParam().RestrictedKey != nullptr) {
        restriction = std::make_unique<KeyRestriction>(registry, GetParam().RestrictedKey, KeyRestriction::DenyAll);
    }
    {
        StartupSettings unused;
        OpenDialog warmUp(unused, DoesNothing);
        ASSERT_NE(warmUp.Window(), nullptr);
    }
    const long before = CountOwnHandles();
    ASSERT_GT(before, 0) << "the platform does not report this process's handles";

    StartupSettings settings;
    OpenDialog dialog(settings);
    EXPECT_EQ(CountOwnHandles(), before) << "after the load";
    dialog.PressOk();
    EXPECT_EQ(CountOwnHandles(), before) << "after the save";
}

INSTANTIATE_TEST_SUITE_P(Keys, OpenKeys,
                         ::testing::Values(Arrangement{"AllOpen", nullptr}, Arrangement{"MainDenied", Main},
                                           Arrangement{"StartupDenied", Startup}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The built program, as its users start it: while its dialog waits, none of
// the keys that it holds is one of its own. Wine's libraries keep keys of
// their own open (fonts, locale, display), so the keys are told by name.
TEST(OpenKeysOfTheProgram, NoneOfItsOwnWhileItsDialogWaits)
{
    ProductProcess program;
    ASSERT_TRUE(program.Started()) << "Wine could not start the program, error " << program.StartError();
    const HWND dialog = program.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no settings dialog appeared";
    const OwnedHandle process(OpenProcess(PROCESS_DUP_HANDLE | PROCESS_QUERY_INFORMATION, FALSE, program.Id()));
    ASSERT_NE(process.Get(), nullptr);

    const OpenKeyList keys = OpenKeysOf(process.Get());
    EXPECT_TRUE(PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), 0))
        << "could not post Cancel to the dialog, error " << GetLastError();

    ASSERT_TRUE(keys.Readable) << "the platform does not report the program's handles";
    ASSERT_FALSE(keys.Names.empty()) << "no key of the program's own process was seen at all";
    std::string ours;
    for (const std::string& name : keys.Names) {
        if (name.find("\\Software\\Tessaline\\") != std::string::npos) {
            ours += "\n  " + name;
        }
    }
    EXPECT_EQ(ours, "") << "held while the dialog waits";
    DWORD exitCode = 1234;
    EXPECT_TRUE(program.WaitForExit(exitCode)) << "the program did not end";
}

}  // namespace
