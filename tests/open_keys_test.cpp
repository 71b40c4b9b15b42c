// No registry key stays open while the dialog waits for the user, whether
// the keys opened or not.
#include "DialogHarness.h"
#include "HandleCount.h"
#include "RegistrySandbox.h"
#include "SettingsTable.h"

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

TEST_P(OpenKeys, NoneAfterLoadingOrSaving)
{
    RegistrySandbox registry;
    registry.CreateKey(Startup);
    std::unique_ptr<KeyRestriction> restriction;
    if (GetParam().RestrictedKey != nullptr) {
        restriction = std::make_unique<KeyRestriction>(registry, GetParam().RestrictedKey, KeyRestriction::DenyAll);
    }
    {
        StartupSettings warmUp;  // the first window of a process brings handles of its own
        OpenDialog first(warmUp);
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

}  // namespace
