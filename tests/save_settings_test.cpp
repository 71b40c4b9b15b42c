// What OK stores: every setting, from what the controls show, as a REG_DWORD
// of 0 or 1, and nothing else.
#include "DialogHarness.h"
#include "RegistrySandbox.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace settings_table;

// Opens the dialog, sets the controls, and presses OK.
void SaveStates(const ControlStates& states)
{
    StartupSettings settings;
    OpenDialog dialog(settings);
    WriteControlStates(dialog, states);
    dialog.PressOk();
}

void ExpectStored(const RegistrySandbox& registry, const ControlStates& states)
{
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(registry.Value(All[i].Key, All[i].Name), Dword(states[i] ? 1 : 0)) << All[i].Name;
    }
}

TEST(SaveSettings, OkWithoutChangesStoresEveryDefault)
{
    RegistrySandbox registry;
    StartupSettings settings;
    OpenDialog dialog(settings);
    dialog.PressOk();
    const struct {
        const char* Key;
        const char* Name;
        DWORD Number;
    } expected[] = {
        {Main, "FullScreen", 0}, {Main, "FullScreenType", 0}, {Main, "MoveCursor", 1},
        {Startup, "RUN24", 0}, {Startup, "DSSoftware", 1}, {Startup, "DS61", 1}, {Startup, "Thread", 1},
        {Startup, "MultiTimer", 1}, {Startup, "TimerPeriod", 1}, {Startup, "MMX", 1}, {Startup, "SSE", 0},
    };
    for (const auto& value : expected) {
        EXPECT_EQ(registry.Value(value.Key, value.Name), Dword(value.Number)) << value.Name;
    }
}

TEST(SaveSettings, OkReplacesValuesOfOtherTypesAndNumbersWithDwordZeroOrOne)
{
    RegistrySandbox registry;
    for (const Setting& setting : All) {
        registry.SetValue(setting.Key, setting.Name, REG_SZ, "1", 2);
    }
    registry.SetDword(Main, "FullScreenType", 5);
    registry.SetDword(Main, "FullScreen", 2);
    const BYTE wide[] = {1, 0, 0, 0, 0, 0, 0, 0};
    registry.SetValue(Startup, "SSE", REG_QWORD, wide, sizeof wide);

    StartupSettings settings;
    OpenDialog dialog(settings);
    const ControlStates shown = ReadControlStates(dialog);
    dialog.PressOk();

    ExpectStored(registry, shown);
    EXPECT_EQ(registry.Value(Main, "FullScreenType"), Dword(1)) << "5 selects API, which stores 1";
    EXPECT_EQ(registry.Value(Main, "FullScreen"), Dword(1));
}

struct RadioCase {
    const char* Name;
    bool DirectDraw;
    bool Api;
    DWORD Stored;
};

class SavedChoice : public ::testing::TestWithParam<RadioCase> {};

TEST_P(SavedChoice, FollowsTheApiButtonAlone)
{
    const RadioCase& c = GetParam();
    RegistrySandbox registry;
    StartupSettings settings;
    OpenDialog dialog(settings);
    dialog.SetChecked(IDC_MODE_DIRECTDRAW, c.DirectDraw);
    dialog.SetChecked(IDC_MODE_API, c.Api);
    dialog.PressOk();
    EXPECT_EQ(registry.Value(Main, "FullScreenType"), Dword(c.Stored));
}

INSTANTIATE_TEST_SUITE_P(States, SavedChoice,
                         ::testing::Values(RadioCase{"DirectDraw", true, false, 0}, RadioCase{"Api", false, true, 1},
                                           RadioCase{"Neither", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct DeniedCase {
    const char* Name;
    const char* DeniedKey;
    const char* WrittenKey;
};

class SaveWithDeniedKey : public ::testing::TestWithParam<DeniedCase> {};

TEST_P(SaveWithDeniedKey, SkipsThatGroupAndWritesTheRest)
{
    const DeniedCase& c = GetParam();
    RegistrySandbox registry;
    registry.CreateKey(Startup);
    registry.SetDword(c.DeniedKey, "Other", 7);
    StartupSettings settings;
    OpenDialog dialog(settings);
    const ControlStates shown = ReadControlStates(dialog);
    {
        KeyRestriction denied(registry, c.DeniedKey, KeyRestriction::DenyAll);
        dialog.PressOk();
    }
    for (int i = 0; i < Count; ++i) {
        const std::optional<StoredValue> stored = registry.Value(All[i].Key, All[i].Name);
        if (std::string(All[i].Key) == c.WrittenKey) {
            EXPECT_EQ(stored, Dword(shown[i] ? 1 : 0)) << All[i].Name;
        } else {
            EXPECT_FALSE(stored) << All[i].Name << " was written through a denied key";
        }
    }
    EXPECT_EQ(registry.Value(c.DeniedKey, "Other"), Dword(7));
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveWithDeniedKey,
                         ::testing::Values(DeniedCase{"MainKey", Main, Startup}, DeniedCase{"StartupKey", Startup, Main}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SaveSettings, StartupKeyThatCannotBeCreatedLeavesTheMainValuesWritten)
{
    RegistrySandbox registry;
    registry.CreateKey(Main, REG_OPTION_VOLATILE);
    StartupSettings settings;
    OpenDialog dialog(settings);
    const ControlStates shown = ReadControlStates(dialog);
    dialog.PressOk();
    EXPECT_EQ(registry.Value(Main, "FullScreen"), Dword(shown[0]));
    EXPECT_EQ(registry.Value(Main, "FullScreenType"), Dword(shown[1]));
    EXPECT_EQ(registry.Value(Main, "MoveCursor"), Dword(shown[2]));
    EXPECT_FALSE(registry.KeyExists(Startup));
}

TEST(SaveSettings, OkTouchesNoOtherValueOrKey)
{
    RegistrySandbox registry;
    registry.SetValue(Main, "Other", REG_SZ, "keep", 5);
    registry.SetValue(Main, "", REG_SZ, "default", 8);
    registry.SetDword(Startup, "Extra", 7);
    registry.SetDword(std::string(Startup) + "\\Deeper", "RUN24", 9);
    registry.SetDword("Software\\Tessaline\\Other", "FullScreen", 9);
    registry.SetDword("Software\\Tessaline", "MMX", 9);
    const RegistryTree before = registry.Snapshot();

    SaveStates(DefaultStates());

    RegistryTree after = registry.Snapshot();
    for (const Setting& setting : All) {
        EXPECT_EQ(after[setting.Key].erase(setting.Name), 1u) << setting.Name;
    }
    EXPECT_EQ(after, before) << "before:\n" << DescribeTree(before) << "after, less the eleven:\n"
                             << DescribeTree(after);
}

TEST(SaveSettings, OkLeavesTheRecordAsTheLoadLeftIt)
{
    RegistrySandbox registry;
    registry.SetDword(Main, "FullScreenType", 5);
    StartupSettings settings;
    OpenDialog dialog(settings);
    dialog.SetChecked(IDC_SSE, true);
    dialog.SetChecked(IDC_MMX, false);
    dialog.PressOk();
    EXPECT_EQ(settings.FullScreenType, 5u);
    EXPECT_FALSE(settings.SSE);
    EXPECT_TRUE(settings.MMX);
}

// Every combination of the eleven controls' states survives OK and the next
// opening. One real dialog serves all 2048: its controls are scrambled
// between the save and the load, and each load starts from a new record, as
// a new run would. Hidden, the buttons skip repainting on every change,
// which would cost most of the time here.
TEST(SaveSettings, EveryCombinationOfStatesRoundTrips)
{
    RegistrySandbox registry;
    StartupSettings first;
    OpenDialog dialog(first);
    ShowWindow(dialog.Window(), SW_HIDE);
    int mismatches = 0;
    for (unsigned combination = 0; combination < (1u << Count); ++combination) {
        ControlStates states{};
        for (int i = 0; i < Count; ++i) {
            states[i] = (combination >> i) & 1;
        }
        WriteControlStates(dialog, states);
        first.SaveSettingsFromDialog(dialog.Window(), 0, 0);
        WriteControlStates(dialog, Opposite(states));

        StartupSettings next;
        next.LoadSettingsIntoDialog(dialog.Window(), 0, 0);
        if (ReadControlStates(dialog) != states && ++mismatches <= 5) {
            ADD_FAILURE() << "combination " << combination << " did not come back";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SaveSettings, WhatOkStoredIsWhatTheNextDialogShows)
{
    RegistrySandbox registry;
    for (const ControlStates& states : {Opposite(DefaultStates()), DefaultStates()}) {
        SaveStates(states);
        StartupSettings settings;
        OpenDialog reopened(settings);
        EXPECT_EQ(ReadControlStates(reopened), states);
    }
}

}  // namespace
