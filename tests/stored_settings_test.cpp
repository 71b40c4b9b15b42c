// The program as a whole over what is already stored: its own
// RunSettingsDialog opens the dialog, which shows every setting, and a
// plain OK then writes them back. Every setting is stored, so each one
// shows whether it was read and whether OK kept it.
#include "DialogHarness.h"
#include "RegistrySandbox.h"
#include "SettingsTable.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace settings_table;

// Runs the program's dialog, takes what it shows, and presses OK.
ControlStates ShownThenOk()
{
    StartupSettings settings;
    ControlStates shown{};
    const ModalOutcome outcome = RunProgramDialog(settings, [&](HWND dialog) {
        shown = ReadControlStates(dialog);
        SendMessageA(GetDlgItem(dialog, IDC_OK_BUTTON), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(outcome.Acted) << "the program's dialog never showed";
    EXPECT_TRUE(outcome.EndedByAction) << "OK did not end the dialog";
    return shown;
}

// What a plain OK leaves: the stored tree with each of the eleven values
// replaced by what its control showed, where the program may write.
RegistryTree AfterOk(RegistryTree stored, const ControlStates& shown, const char* closedKey = nullptr)
{
    for (int i = 0; i < Count; ++i) {
        if (closedKey == nullptr || std::string(All[i].Key) != closedKey) {
            stored[All[i].Key][All[i].Name] = Dword(shown[i] ? 1 : 0);
        }
    }
    return stored;
}

// A value stored otherwise than as four bytes.
struct OddValue {
    const char* Setting;
    DWORD Type;
    std::vector<BYTE> Data;
    bool Shows;  // what its control shows: a short value counts by its bytes, a long one is not read
};

struct OddCase {
    const char* Name;
    std::vector<OddValue> Values;
};

// Each odd value stands before a value of its group, or, at the end of the
// first group, before the first value of the next: the read after an odd
// one must be like any other. A four-byte value fits after a too-long one
// whatever the read before left, so the too-long one is followed by a
// shorter one that is still too long: neither may be read.
const OddCase OddCases[] = {
    {"OneByteEndingTheFirstGroup", {{"FullScreenType", REG_BINARY, {1}, true}}},
    {"TwoBytesAmidTheStartupValues", {{"DSSoftware", REG_NONE, {0, 0}, false}}},
    {"ThreeBytesAmidTheStartupValues", {{"Thread", REG_BINARY, {1, 0, 0}, true}}},
    {"TooLongTwiceInARow",
     {{"MMX", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}, true}, {"SSE", REG_BINARY, {1, 0, 0, 0, 0}, false}}},
};

class BesideAnOddValue : public ::testing::TestWithParam<OddCase> {};

TEST_P(BesideAnOddValue, EveryOtherSettingShowsAsStoredAndOkWritesItBackUnchanged)
{
    RegistrySandbox registry;
    ControlStates expected = Opposite(DefaultStates());
    for (int i = 0; i < Count; ++i) {
        registry.SetDword(All[i].Key, All[i].Name, expected[i] ? 1 : 0);
    }
    for (const OddValue& odd : GetParam().Values) {
        const Setting& setting = All[SettingIndex(odd.Setting)];
        registry.SetValue(setting.Key, setting.Name, odd.Type, odd.Data.data(), static_cast<DWORD>(odd.Data.size()));
        expected[SettingIndex(odd.Setting)] = odd.Shows;
    }
    const RegistryTree stored = registry.Snapshot();

    EXPECT_EQ(ShownThenOk(), expected);
    EXPECT_EQ(registry.Snapshot(), AfterOk(stored, expected));
}

INSTANTIATE_TEST_SUITE_P(Values, BesideAnOddValue, ::testing::ValuesIn(OddCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A number that shows against the setting's default, and that OK, which
// writes only 0 and 1, would not write back as it is where it can.
DWORD AgainstTheDefault(const Setting& setting)
{
    switch (setting.HowRead) {
    case Nonzero:
        return setting.Default ? 0 : 2;
    case ExactlyOne:
        return setting.Default ? 2 : 1;
    case Choice:
        return 5;
    }
    return 0;
}

struct KeyCase {
    const char* Name;
    const char* Key;
};

class KeyGrantingOnlyReadAndWrite : public ::testing::TestWithParam<KeyCase> {};

// The program opens its keys for all access: a key that grants less is one
// that it cannot open, so its settings show their defaults and OK leaves it
// as it was, while the other key is read and written as always.
TEST_P(KeyGrantingOnlyReadAndWrite, ShowsItsSettingsAsDefaultsAndOkWritesNothingThere)
{
    const char* closedKey = GetParam().Key;
    RegistrySandbox registry;
    ControlStates expected = Opposite(DefaultStates());
    for (int i = 0; i < Count; ++i) {
        registry.SetDword(All[i].Key, All[i].Name, AgainstTheDefault(All[i]));
        if (std::string(All[i].Key) == closedKey) {
            expected[i] = All[i].Default;
        }
    }
    const RegistryTree stored = registry.Snapshot();
    const KeyRestriction restriction(registry, closedKey, KeyRestriction::ReadAndWrite);

    EXPECT_EQ(ShownThenOk(), expected);
    EXPECT_EQ(registry.Snapshot(), AfterOk(stored, expected, closedKey));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyGrantingOnlyReadAndWrite,
                         ::testing::Values(KeyCase{"StartupKey", Startup}, KeyCase{"MainKey", Main}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
