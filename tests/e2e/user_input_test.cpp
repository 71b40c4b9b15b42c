// The built MarquellConfig.exe as its users meet it: started as a process of
// its own, operated only by key strokes and mouse clicks through the
// platform, its registry set up and read back with Wine's reg.exe.
#include "DialogHarness.h"
#include "ExpectedTemplate.h"
#include "RealInput.h"
#include "RegTool.h"
#include "SettingsTable.h"
#include "UserSession.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using expected_template::TabStops;
using settings_table::All;
using States = ControlStates;

// The keys as reg.exe names them.
std::string RegKey(const settings_table::Setting& setting)
{
    return std::string("HKCU\\") + setting.Key;
}

void ForgetStoredSettings()
{
    RunReg("delete \"HKCU\\Software\\Tessaline\" /f");
}

void Store(const States& states)
{
    for (int i = 0; i < settings_table::Count; ++i) {
        RunReg("add \"" + RegKey(All[i]) + "\" /v " + All[i].Name + " /t REG_DWORD /d " + (states[i] ? "1" : "0") +
               " /f");
    }
}

using Stored = std::map<std::string, std::string>;  // "Key\Name" -> "REG_DWORD 0x1"

Stored ReadStored()
{
    Stored all;
    for (const char* path : {settings_table::Main, settings_table::Startup}) {
        const std::string key = std::string("HKCU\\") + path;
        for (const auto& [name, value] : QueryKey(key)) {
            all[key + "\\" + name] = value;
        }
    }
    return all;
}

Stored AsStored(const States& states)
{
    Stored all;
    for (int i = 0; i < settings_table::Count; ++i) {
        all[RegKey(All[i]) + "\\" + All[i].Name] = states[i] ? "REG_DWORD 0x1" : "REG_DWORD 0x0";
    }
    return all;
}

States Shown(const UserSession& user)
{
    States states{};
    for (int i = 0; i < settings_table::Count; ++i) {
        states[i] = user.Checked(All[i].Control);
    }
    return states;
}

std::size_t IndexOf(int control)
{
    for (int i = 0; i < settings_table::Count; ++i) {
        if (All[i].Control == control) {
            return static_cast<std::size_t>(i);
        }
    }
    return 0;
}

// One thing that the user does, or sees.
enum class Act { Key, ShiftKey, AltKey, AltSpaceThen, Click, FocusIs, CheckedIs, UncheckedIs, StaysOpen };
struct Step {
    Act What;
    int Arg;
};

void Perform(const UserSession& user, const Step& step)
{
    switch (step.What) {
    case Act::Key:
        PressKey(static_cast<WORD>(step.Arg));
        break;
    case Act::ShiftKey:
        PressKeyWith(VK_SHIFT, static_cast<WORD>(step.Arg));
        break;
    case Act::AltKey:
        PressKeyWith(VK_MENU, static_cast<WORD>(step.Arg));
        break;
    case Act::AltSpaceThen:  // the system menu, then one of its items by its key
        PressKeyWith(VK_MENU, VK_SPACE);
        Sleep(300);
        PressKey(static_cast<WORD>(step.Arg));
        break;
    case Act::Click:
        user.Click(step.Arg);
        break;
    case Act::FocusIs:
        EXPECT_TRUE(user.Eventually([&] { return user.FocusedControl() == step.Arg; }))
            << "focus on " << user.FocusedControl() << ", expected " << step.Arg;
        break;
    case Act::CheckedIs:
    case Act::UncheckedIs: {
        const bool expected = step.What == Act::CheckedIs;
        EXPECT_TRUE(user.Eventually([&] { return user.Checked(step.Arg) == expected; }))
            << "control " << step.Arg << " should be " << (expected ? "checked" : "clear");
        break;
    }
    case Act::StaysOpen:
        EXPECT_TRUE(user.StillOpenAfter(static_cast<DWORD>(step.Arg))) << "the dialog closed";
        break;
    }
}

enum class Ending {
    Saves,        // ends; the registry then holds what the controls showed last
    WritesNothing,  // ends; the registry is as it was
    StaysOpen,    // still open after the steps; the test closes it with the Cancel button
};

struct UserCase {
    const char* Name;
    std::vector<Step> Steps;
    Ending End;
};

std::vector<Step> TabWalk(bool backwards)
{
    std::vector<Step> steps{{Act::FocusIs, IDC_RUN24}};
    const std::size_t count = TabStops.size();
    for (std::size_t i = 1; i <= count; ++i) {
        const int next = backwards ? TabStops[(count - i) % count] : TabStops[i % count];
        steps.push_back({backwards ? Act::ShiftKey : Act::Key, VK_TAB});
        steps.push_back({Act::FocusIs, next});
    }
    steps.push_back({Act::StaysOpen, 300});
    return steps;
}

const UserCase Cases[] = {
    {"EscapeLeavesTheDialogOpen", {{Act::Key, VK_ESCAPE}, {Act::StaysOpen, 700}, {Act::Key, VK_ESCAPE}, {Act::StaysOpen, 700}},
     Ending::StaysOpen},
    {"EnterPressesOk", {{Act::FocusIs, IDC_RUN24}, {Act::Key, VK_RETURN}}, Ending::Saves},
    {"EnterOnCancelPressesCancel",
     {{Act::ShiftKey, VK_TAB}, {Act::FocusIs, IDC_CANCEL_BUTTON}, {Act::Key, VK_RETURN}},
     Ending::WritesNothing},
    {"TabWalksTheStopsAndWraps", TabWalk(false), Ending::StaysOpen},
    {"ShiftTabWalksBack", TabWalk(true), Ending::StaysOpen},
    {"SpaceTogglesTheFocusedBox",
     {{Act::FocusIs, IDC_RUN24}, {Act::UncheckedIs, IDC_RUN24}, {Act::Key, VK_SPACE}, {Act::CheckedIs, IDC_RUN24},
      {Act::Key, VK_TAB}, {Act::FocusIs, IDC_FULLSCREEN}, {Act::Key, VK_SPACE}, {Act::CheckedIs, IDC_FULLSCREEN},
      {Act::Key, VK_SPACE}, {Act::UncheckedIs, IDC_FULLSCREEN}, {Act::Click, IDC_OK_BUTTON}},
     Ending::Saves},
    {"ClicksChangeOnlyTheirControls",
     {{Act::Click, IDC_SSE}, {Act::CheckedIs, IDC_SSE}, {Act::Click, IDC_MMX}, {Act::UncheckedIs, IDC_MMX},
      {Act::Click, IDC_MODE_API}, {Act::CheckedIs, IDC_MODE_API}, {Act::UncheckedIs, IDC_MODE_DIRECTDRAW},
      {Act::Click, IDC_MOVECURSOR}, {Act::UncheckedIs, IDC_MOVECURSOR}, {Act::StaysOpen, 300},
      {Act::Click, IDC_OK_BUTTON}},
     Ending::Saves},
    {"CancelAfterChangesWritesNothing",
     {{Act::Click, IDC_RUN24}, {Act::CheckedIs, IDC_RUN24}, {Act::Click, IDC_CANCEL_BUTTON}},
     Ending::WritesNothing},
    {"AltF4EndsLikeCancel", {{Act::Click, IDC_SSE}, {Act::CheckedIs, IDC_SSE}, {Act::AltKey, VK_F4}},
     Ending::WritesNothing},
    {"SystemMenuCloseEndsLikeCancel", {{Act::Click, IDC_SSE}, {Act::CheckedIs, IDC_SSE}, {Act::AltSpaceThen, 'C'}},
     Ending::WritesNothing},
};

class AsAUser : public ::testing::TestWithParam<UserCase> {
protected:
    void SetUp() override { ForgetStoredSettings(); }
};

TEST_P(AsAUser, TheDialogDoesWhatTheUserAsks)
{
    const UserCase& c = GetParam();
    UserSession user;
    ASSERT_TRUE(user.Ready()) << "no settings dialog appeared";
    const Stored before = ReadStored();

    States lastShown = Shown(user);
    for (const Step& step : c.Steps) {
        if (step.What == Act::Key || step.What == Act::AltKey || step.What == Act::AltSpaceThen ||
            step.What == Act::Click) {
            lastShown = Shown(user);  // what the user saw before the step that may end it
        }
        Perform(user, step);
    }

    if (c.End == Ending::StaysOpen) {
        EXPECT_TRUE(user.StillOpenAfter(100));
        user.Click(IDC_CANCEL_BUTTON);
    }
    DWORD exitCode = 1234;
    ASSERT_TRUE(user.Ended(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadStored(), c.End == Ending::Saves ? AsStored(lastShown) : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsAUser, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

class FirstScreen : public ::testing::Test {
protected:
    void SetUp() override { ForgetStoredSettings(); }
};

TEST_F(FirstScreen, ShowsTheJapaneseTitleAndCaptionsTheDefaultsAndFocusOnRun24)
{
    UserSession user;
    ASSERT_TRUE(user.Ready());
    EXPECT_EQ(user.FocusedControl(), IDC_RUN24);
    EXPECT_EQ(Shown(user), DefaultStates());
    EXPECT_TRUE(user.Checked(IDC_MODE_DIRECTDRAW));

    const std::u16string title = user.Text(user.Window());
    EXPECT_EQ(title, expected_template::Title);
    EXPECT_EQ(title.find(u'?'), std::u16string::npos);
    std::size_t item = 0;
    for (HWND child = GetWindow(user.Window(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        ASSERT_LT(item, expected_template::ItemCount);
        const std::u16string caption = user.Text(child);
        EXPECT_EQ(caption, expected_template::Items[item].Caption) << "item #" << item + 1;
        EXPECT_EQ(caption.find(u'?'), std::u16string::npos) << "item #" << item + 1;
        ++item;
    }
    EXPECT_EQ(item, expected_template::ItemCount);
    user.Click(IDC_CANCEL_BUTTON);
    DWORD exitCode = 1234;
    EXPECT_TRUE(user.Ended(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(FirstScreen, ShowsWhatRegStoredAndTheNextRunShowsWhatOkWrote)
{
    const States stored = Opposite(DefaultStates());
    Store(stored);
    States changed = stored;
    {
        UserSession user;
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(Shown(user), stored);
        user.Click(IDC_MMX);
        user.Click(IDC_MODE_DIRECTDRAW);
        changed[IndexOf(IDC_MMX)] = !changed[IndexOf(IDC_MMX)];
        changed[IndexOf(IDC_MODE_API)] = false;
        EXPECT_TRUE(user.Eventually([&] { return Shown(user) == changed; }));
        PressKey(VK_RETURN);
        DWORD exitCode = 1234;
        ASSERT_TRUE(user.Ended(exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    EXPECT_EQ(ReadStored(), AsStored(changed));
    UserSession next;
    ASSERT_TRUE(next.Ready());
    EXPECT_EQ(Shown(next), changed);
    next.Click(IDC_CANCEL_BUTTON);
    DWORD exitCode = 1234;
    EXPECT_TRUE(next.Ended(exitCode));
}

TEST(TwoCopies, EachShowsWhatWasStoredWhenItOpenedAndTheLastOkDecidesEveryValue)
{
    ForgetStoredSettings();
    const States stored = DefaultStates();
    Store(stored);
    UserSession older;
    UserSession newer;  // opens centred too, on top of the older one
    ASSERT_TRUE(older.Ready() && newer.Ready());
    EXPECT_EQ(Shown(older), stored);
    EXPECT_EQ(Shown(newer), stored);

    newer.Activate();
    newer.Click(IDC_FULLSCREEN);
    EXPECT_TRUE(newer.Eventually([&] { return newer.Checked(IDC_FULLSCREEN); }));
    newer.Click(IDC_OK_BUTTON);
    DWORD exitCode = 1234;
    ASSERT_TRUE(newer.Ended(exitCode));
    EXPECT_EQ(exitCode, 0u);
    States first = stored;
    first[IndexOf(IDC_FULLSCREEN)] = true;
    EXPECT_EQ(ReadStored(), AsStored(first));

    older.Activate();
    EXPECT_EQ(Shown(older), stored) << "an open dialog does not reload";
    older.Click(IDC_SSE);
    EXPECT_TRUE(older.Eventually([&] { return older.Checked(IDC_SSE); }));
    States last = stored;
    last[IndexOf(IDC_SSE)] = true;
    older.Click(IDC_OK_BUTTON);
    ASSERT_TRUE(older.Ended(exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadStored(), AsStored(last)) << "the last OK wrote every value, FullScreen included";
}

}  // namespace
