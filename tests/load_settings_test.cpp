// What the dialog shows when it opens, for what the registry holds.
#include "DialogHarness.h"
#include "RegistrySandbox.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace settings_table;

// Opens the dialog, as the program does, and returns what its controls show.
ControlStates ShownOnOpening(StartupSettings& settings)
{
    OpenDialog dialog(settings);
    EXPECT_NE(dialog.IsChecked(IDC_MODE_DIRECTDRAW), dialog.IsChecked(IDC_MODE_API))
        << "exactly one radio button must be selected";
    return ReadControlStates(dialog);
}

ControlStates ShownOnOpening()
{
    StartupSettings settings;
    return ShownOnOpening(settings);
}

ControlStates DefaultsExcept(std::initializer_list<std::pair<const char*, bool>> changes)
{
    ControlStates states = DefaultStates();
    for (const auto& [name, on] : changes) {
        states[SettingIndex(name)] = on;
    }
    return states;
}

TEST(LoadSettings, NothingStoredCreatesBothKeysAndShowsTheDefaults)
{
    RegistrySandbox registry;
    const ControlStates expected{false, false, true, false, true, true, true, true, true, true, false};
    EXPECT_EQ(ShownOnOpening(), expected);
    EXPECT_TRUE(registry.KeyExists(Main));
    EXPECT_TRUE(registry.KeyExists(Startup));
    const RegistryTree stored = registry.Snapshot();
    EXPECT_TRUE(stored.at(Main).empty() && stored.at(Startup).empty()) << DescribeTree(stored);
}

struct Conversion {
    DWORD Stored;
    bool NonzeroShows;
    bool ExactlyOneShows;
    bool ChoiceSelectsApi;
};

const Conversion Conversions[] = {
    {0, false, false, false},
    {1, true, true, true},
    {2, true, false, true},
    {5, true, false, true},
    {0xFFFFFFFF, true, false, true},
};

struct ConversionCase {
    int Setting;
    Conversion Number;
};

std::vector<ConversionCase> EverySettingWithEveryNumber()
{
    std::vector<ConversionCase> cases;
    for (int i = 0; i < Count; ++i) {
        for (const Conversion& number : Conversions) {
            cases.push_back({i, number});
        }
    }
    return cases;
}

class StoredNumber : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(StoredNumber, ShowsAsItsReadRuleSays)
{
    const Setting& setting = All[GetParam().Setting];
    const Conversion& number = GetParam().Number;
    RegistrySandbox registry;
    registry.SetDword(setting.Key, setting.Name, number.Stored);
    StartupSettings settings;

    const bool on = setting.HowRead == Nonzero      ? number.NonzeroShows
                    : setting.HowRead == ExactlyOne ? number.ExactlyOneShows
                                                    : number.ChoiceSelectsApi;
    EXPECT_EQ(ShownOnOpening(settings), DefaultsExcept({{setting.Name, on}}));
    if (setting.HowRead == Choice) {
        EXPECT_EQ(settings.FullScreenType, number.Stored) << "the number is kept as it was read";
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, StoredNumber, ::testing::ValuesIn(EverySettingWithEveryNumber()),
                         [](const auto& info) {
                             return std::string(All[info.param.Setting].Name) + "_" +
                                    std::to_string(info.param.Number.Stored);
                         });

TEST(LoadSettings, ValuesPresentOnlyInPartShowTheRestAsDefaults)
{
    RegistrySandbox registry;
    registry.SetDword(Main, "FullScreenType", 1);
    registry.SetDword(Startup, "RUN24", 1);
    registry.SetDword(Startup, "Thread", 0);  // a gap before and after
    registry.SetDword(Startup, "SSE", 1);
    EXPECT_EQ(ShownOnOpening(), DefaultsExcept({{"FullScreenType", true}, {"RUN24", true}, {"Thread", false},
                                                {"SSE", true}}));
}

TEST(LoadSettings, ValuesUnderTheWrongKeyAreNotSeen)
{
    RegistrySandbox registry;
    registry.SetDword(Startup, "MoveCursor", 0);
    registry.SetDword(Startup, "FullScreen", 1);
    registry.SetDword(Main, "RUN24", 1);
    registry.SetDword(Main, "MMX", 0);
    registry.SetDword("Software\\Tessaline", "SSE", 1);
    EXPECT_EQ(ShownOnOpening(), DefaultStates());
}

TEST(LoadSettings, AValueOfAnotherTypeCountsByItsBytes)
{
    RegistrySandbox registry;
    const BYTE one[] = {1};
    const BYTE eight[] = {1, 0, 0, 0, 0, 0, 0, 0};
    registry.SetValue(Startup, "RUN24", REG_BINARY, one, sizeof one);      // short: reads as 1
    registry.SetValue(Startup, "MMX", REG_BINARY, eight, sizeof eight);    // too long: not read
    registry.SetValue(Main, "MoveCursor", REG_SZ, "", 1);                  // one zero byte: reads as 0
    EXPECT_EQ(ShownOnOpening(), DefaultsExcept({{"RUN24", true}, {"MoveCursor", false}}));
}

// Every stored value differs from its default, so each control shows
// whether its value was read.
void StoreOpposites(RegistrySandbox& registry, const char* key)
{
    for (const Setting& setting : All) {
        if (std::string(setting.Key) == key) {
            registry.SetDword(setting.Key, setting.Name, setting.Default ? 0 : 1);
        }
    }
}

void StoreAllOpposite(RegistrySandbox& registry)
{
    StoreOpposites(registry, Main);
    StoreOpposites(registry, Startup);
}

ControlStates MainFrom(const ControlStates& main, const ControlStates& startup)
{
    ControlStates states = startup;
    for (int i = 0; i < Count; ++i) {
        if (std::string(All[i].Key) == Main) {
            states[i] = main[i];
        }
    }
    return states;
}

TEST(LoadSettings, DeniedMainKeyShowsItsDefaultsAndTheStoredStartupValues)
{
    RegistrySandbox registry;
    StoreAllOpposite(registry);
    KeyRestriction denied(registry, Main, KeyRestriction::DenyAll);
    EXPECT_EQ(ShownOnOpening(), MainFrom(DefaultStates(), Opposite(DefaultStates())));
}

struct UnavailableStartup {
    const char* Name;
    void (*Arrange)(RegistrySandbox& registry);
    KeyRestriction::Kind Restriction;
    bool Restricted;
};

const UnavailableStartup StartupFaults[] = {
    // A lasting Startup key cannot be created under a volatile main key.
    {"UnderVolatileMainKey", [](RegistrySandbox& r) { r.CreateKey(Main, REG_OPTION_VOLATILE); },
     KeyRestriction::DenyAll, false},
    {"Denied", [](RegistrySandbox&) {}, KeyRestriction::DenyAll, true},
    {"ReadOnly", [](RegistrySandbox&) {}, KeyRestriction::ReadOnly, true},
};

class StartupKeyUnavailable : public ::testing::TestWithParam<UnavailableStartup> {};

// The main-key settings that were read are shown all the same, so that an OK
// does not overwrite them with what an untouched template shows.
TEST_P(StartupKeyUnavailable, MainSettingsShowAsStoredAndStartupOnesAsDefaults)
{
    const UnavailableStartup& c = GetParam();
    RegistrySandbox registry;
    c.Arrange(registry);
    StoreOpposites(registry, Main);
    std::optional<KeyRestriction> restriction;
    if (c.Restricted) {
        StoreOpposites(registry, Startup);
        restriction.emplace(registry, Startup, c.Restriction);
    }
    EXPECT_EQ(ShownOnOpening(), MainFrom(Opposite(DefaultStates()), DefaultStates()));
}

INSTANTIATE_TEST_SUITE_P(Faults, StartupKeyUnavailable, ::testing::ValuesIn(StartupFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every WM_SETICON that this thread's windows receive while it lives; a
// new dialog has no icon either way, so only the message shows that the
// load set one.
class SetIconWatch {
public:
    struct Seen {
        WPARAM Which;
        LPARAM Icon;
    };

    SetIconWatch() : Hook(SetWindowsHookExA(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId()))
    {
        Current = this;
    }
    ~SetIconWatch()
    {
        UnhookWindowsHookEx(Hook);
        Current = nullptr;
    }
    SetIconWatch(const SetIconWatch&) = delete;
    SetIconWatch& operator=(const SetIconWatch&) = delete;

    // Whether the hook is in place: without it no message is seen.
    bool Watching() const { return Hook != nullptr; }
    std::vector<Seen> Messages;

private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->message == WM_SETICON && Current != nullptr) {
            Current->Messages.push_back({message->wParam, message->lParam});
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static SetIconWatch* Current;
    HHOOK Hook;
};
SetIconWatch* SetIconWatch::Current = nullptr;

TEST(LoadSettings, NullIconIsSetAndTheSettingsStillLoad)
{
    RegistrySandbox registry;
    registry.SetDword(Startup, "RUN24", 1);
    StartupSettings settings;
    settings.Icon = nullptr;
    SetIconWatch watch;
    ASSERT_TRUE(watch.Watching()) << "SetWindowsHookExA failed, error " << GetLastError();
    OpenDialog dialog(settings);
    ASSERT_EQ(watch.Messages.size(), 1u) << "the load sets the big icon once, and no small one";
    EXPECT_EQ(watch.Messages[0].Which, WPARAM{ICON_BIG});
    EXPECT_EQ(watch.Messages[0].Icon, 0) << "the null icon goes to the dialog unchanged";
    EXPECT_EQ(SendMessageA(dialog.Window(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(ReadControlStates(dialog), DefaultsExcept({{"RUN24", true}}));
}

}  // namespace
