// The built MarquellConfig.exe as its users meet it: started as a process of
// its own, operated only by key strokes and mouse clicks through the
// platform, its registry set up and read back with Wine's reg.exe.
#include "DialogHarness.h"
#include "ExpectedTemplate.h"
#include "RealInput.h"
#include "RegTool.h"
#include "SettingsTable.h"
#include "UserSession.h"
#include "WindowText.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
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

using Stored = std::map<std::string, std::string>;  // "Key\Name" -> "REG_DWORD 0x1"

// What reg.exe reads from the program's two keys, which must both be there.
::testing::AssertionResult ReadStored(const std::string& step, Stored& all)
{
    all.clear();
    for (const char* path : {settings_table::Main, settings_table::Startup}) {
        const std::string key = std::string("HKCU\\") + path;
        std::map<std::string, std::string> values;
        if (::testing::AssertionResult read = QueryValues(step, key, values); !read) {
            return read;
        }
        for (const auto& [name, value] : values) {
            all[key + "\\" + name] = value;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadStored(Stored& all)
{
    return ReadStored("reading back the stored settings", all);
}

Stored AsStored(const States& states)
{
    Stored all;
    for (int i = 0; i < settings_table::Count; ++i) {
        all[RegKey(All[i]) + "\\" + All[i].Name] = states[i] ? "REG_DWORD 0x1" : "REG_DWORD 0x0";
    }
    return all;
}

// Removes every key of the program's, and reads back that they are gone.
::testing::AssertionResult ForgetStoredSettings()
{
    const std::string step = "forgetting the stored settings";
    std::set<std::string> subkeys;
    if (::testing::AssertionResult read = QuerySubkeys(step, "HKCU\\Software", subkeys); !read) {
        return read;
    }
    if (subkeys.count("Tessaline") == 0) {
        return ::testing::AssertionSuccess();
    }
    if (::testing::AssertionResult deleted = RunReg(step, "delete \"HKCU\\Software\\Tessaline\" /f"); !deleted) {
        return deleted;
    }
    if (::testing::AssertionResult read = QuerySubkeys(step, "HKCU\\Software", subkeys); !read) {
        return read;
    }
    if (subkeys.count("Tessaline") != 0) {
        return ::testing::AssertionFailure() << step << ": HKCU\\Software\\Tessaline is still there after reg delete";
    }
    return ::testing::AssertionSuccess();
}

// Stores the states as the program would, over nothing stored, and reads
// them back.
::testing::AssertionResult Store(const States& states)
{
    const std::string step = "storing the settings";
    for (int i = 0; i < settings_table::Count; ++i) {
        const ::testing::AssertionResult added =
            RunReg(step, "add \"" + RegKey(All[i]) + "\" /v " + All[i].Name + " /t REG_DWORD /d " +
                             (states[i] ? "1" : "0") + " /f");
        if (!added) {
            return added;
        }
    }
    Stored back;
    if (::testing::AssertionResult read = ReadStored(step, back); !read) {
        return read;
    }
    if (back != AsStored(states)) {
        return ::testing::AssertionFailure() << step << ": reg query reads back "
                                             << ::testing::PrintToString(back) << ", not what was stored, "
                                             << ::testing::PrintToString(AsStored(states));
    }
    return ::testing::AssertionSuccess();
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
    ADD_FAILURE() << "no setting is shown by control " << control;
    return 0;
}

// One thing that the user does, or sees.
enum class Act { Key, ShiftKey, AltKey, SystemMenuKey, Click, FocusIs, CheckedIs, UncheckedIs, StaysOpen };
struct Step {
    Act What;
    int Arg;
};

bool IsInput(const Step& step)
{
    return step.What == Act::Key || step.What == Act::ShiftKey || step.What == Act::AltKey ||
           step.What == Act::SystemMenuKey || step.What == Act::Click;
}

// Whether what the step expects holds now.
bool Holds(const UserSession& user, const Step& step)
{
    switch (step.What) {
    case Act::FocusIs:
        return user.FocusedControl() == step.Arg;
    case Act::CheckedIs:
        return user.Checked(step.Arg);
    case Act::UncheckedIs:
        return !user.Checked(step.Arg);
    default:
        return true;
    }
}

// Sends the input of the step. effect, when there is one, is what the next
// step expects, or the program's end after the last input of a case that
// ends; it lets a lost input be sent again. An input that the platform did
// not take fails the test where it was sent.
void Send(const UserSession& user, const Step& step, const std::function<bool()>& effect)
{
    const auto once = [&](const std::function<bool()>& input) {
        if (effect) {
            user.SendUntil(input, effect);
        } else {
            input();
        }
    };
    const auto key = static_cast<WORD>(step.Arg);
    switch (step.What) {
    case Act::Key:
        once([key] { return PressKey(key); });
        break;
    case Act::ShiftKey:
        once([key] { return PressKeyWith(VK_SHIFT, key); });
        break;
    case Act::AltKey:
        once([key] { return PressKeyWith(VK_MENU, key); });
        break;
    case Act::SystemMenuKey:  // the window menu, then one of its items by its key
        EXPECT_TRUE(user.SendUntil([] { return PressKeyWith(VK_MENU, VK_SPACE); },
                                   [&] { return user.SystemMenuOpen(); }))
            << "Alt+Space did not open the window menu";
        once([key] { return PressKey(key); });
        break;
    case Act::Click:
        if (effect) {
            user.ClickUntil(step.Arg, effect);
        } else {
            user.Click(step.Arg);
        }
        break;
    default:
        break;
    }
}

void Check(const UserSession& user, const Step& step)
{
    switch (step.What) {
    case Act::FocusIs:
        EXPECT_TRUE(user.Eventually([&] { return Holds(user, step); }))
            << "focus on " << user.FocusedControl() << ", expected " << step.Arg;
        break;
    case Act::CheckedIs:
    case Act::UncheckedIs:
        EXPECT_TRUE(user.Eventually([&] { return Holds(user, step); }))
            << "control " << step.Arg << " should be " << (step.What == Act::CheckedIs ? "checked" : "clear");
        break;
    case Act::StaysOpen:
        EXPECT_TRUE(user.StillOpen()) << "the dialog closed";
        break;
    default:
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
    steps.push_back({Act::StaysOpen, 0});
    return steps;
}

const UserCase Cases[] = {
    // Escape and the Space after it go through one input queue, in order:
    // once the Space has toggled the focused box, the Escape before it has
    // been handled, and a dialog still open then has stayed open.
    {"EscapeLeavesTheDialogOpen",
     {{Act::Key, VK_ESCAPE}, {Act::Key, VK_SPACE}, {Act::CheckedIs, IDC_RUN24}, {Act::StaysOpen, 0},
      {Act::Key, VK_ESCAPE}, {Act::Key, VK_SPACE}, {Act::UncheckedIs, IDC_RUN24}, {Act::StaysOpen, 0}},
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
    {"CancelAfterChangesWritesNothing",
     {{Act::Click, IDC_RUN24}, {Act::CheckedIs, IDC_RUN24}, {Act::Click, IDC_CANCEL_BUTTON}},
     Ending::WritesNothing},
    {"AltF4EndsLikeCancel", {{Act::Click, IDC_SSE}, {Act::CheckedIs, IDC_SSE}, {Act::AltKey, VK_F4}},
     Ending::WritesNothing},
    {"SystemMenuCloseEndsLikeCancel", {{Act::Click, IDC_SSE}, {Act::CheckedIs, IDC_SSE}, {Act::SystemMenuKey, 'C'}},
     Ending::WritesNothing},
};

class AsAUser : public ::testing::TestWithParam<UserCase> {
protected:
    void SetUp() override { ASSERT_TRUE(ForgetStoredSettings()); }
};

TEST_P(AsAUser, TheDialogDoesWhatTheUserAsks)
{
    const UserCase& c = GetParam();
    UserSession user;
    ASSERT_TRUE(user.Ready()) << user.Problem();
    Stored before;
    ASSERT_TRUE(ReadStored(before));

    States lastShown = Shown(user);
    for (std::size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& step = c.Steps[i];
        if (!IsInput(step)) {
            Check(user, step);
            continue;
        }
        lastShown = Shown(user);  // what the user saw before the step that may end it
        std::function<bool()> effect;
        if (i + 1 < c.Steps.size() && !IsInput(c.Steps[i + 1]) && c.Steps[i + 1].What != Act::StaysOpen) {
            const Step& next = c.Steps[i + 1];
            effect = [&user, &next] { return Holds(user, next); };
        } else if (i + 1 == c.Steps.size() && c.End != Ending::StaysOpen) {
            effect = [&user] { return user.HasEnded(); };
        }
        Send(user, step, effect);
    }

    DWORD exitCode = 1234;
    if (c.End == Ending::StaysOpen) {
        EXPECT_TRUE(user.StillOpen());
        ASSERT_TRUE(user.ClickToEnd(IDC_CANCEL_BUTTON, exitCode)) << "the program did not end";
    } else {
        ASSERT_TRUE(user.Ended(exitCode)) << "the program did not end";
    }
    EXPECT_EQ(exitCode, 0u);
    Stored after;
    ASSERT_TRUE(ReadStored(after));
    EXPECT_EQ(after, c.End == Ending::Saves ? AsStored(lastShown) : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsAUser, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

class FirstScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ForgetStoredSettings()); }
};

TEST_F(FirstScreen, ShowsTheJapaneseTitleAndCaptionsTheDefaultsAndFocusOnRun24)
{
    UserSession user;
    ASSERT_TRUE(user.Ready()) << user.Problem();
    EXPECT_EQ(user.FocusedControl(), IDC_RUN24);
    EXPECT_EQ(Shown(user), DefaultStates());
    EXPECT_TRUE(user.Checked(IDC_MODE_DIRECTDRAW));

    const std::u16string title = WindowText(user.Window());
    EXPECT_EQ(title, expected_template::Title);
    EXPECT_EQ(title.find(u'?'), std::u16string::npos);
    std::size_t item = 0;
    for (HWND child = GetWindow(user.Window(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        ASSERT_LT(item, expected_template::ItemCount);
        const std::u16string caption = WindowText(child);
        EXPECT_EQ(caption, expected_template::Items[item].Caption) << "item #" << item + 1;
        EXPECT_EQ(caption.find(u'?'), std::u16string::npos) << "item #" << item + 1;
        ++item;
    }
    EXPECT_EQ(item, expected_template::ItemCount);
    EXPECT_TRUE(user.Close()) << "Cancel did not end the program with exit code 0";
}

// Clicks a control until the dialog shows exactly the expected states.
void ClickTo(const UserSession& user, int control, const States& expected)
{
    EXPECT_TRUE(user.ClickUntil(control, [&] { return Shown(user) == expected; }))
        << "after a click on " << control;
}

TEST_F(FirstScreen, ShowsWhatRegStoredAndTheNextRunShowsWhatOkWrote)
{
    const States stored = Opposite(DefaultStates());
    ASSERT_TRUE(Store(stored));
    States changed = stored;
    {
        UserSession user;
        ASSERT_TRUE(user.Ready()) << user.Problem();
        EXPECT_EQ(Shown(user), stored);
        changed[IndexOf(IDC_MMX)] = !changed[IndexOf(IDC_MMX)];
        ClickTo(user, IDC_MMX, changed);
        changed[IndexOf(IDC_MODE_API)] = false;
        ClickTo(user, IDC_MODE_DIRECTDRAW, changed);
        DWORD exitCode = 1234;
        ASSERT_TRUE(user.SendToEnd([] { return PressKey(VK_RETURN); }, exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    Stored written;
    ASSERT_TRUE(ReadStored(written));
    EXPECT_EQ(written, AsStored(changed));
    UserSession next;
    ASSERT_TRUE(next.Ready()) << next.Problem();
    EXPECT_EQ(Shown(next), changed);
    EXPECT_TRUE(next.Close());
}

// Every other setting stored against its default, so that each control that
// a click must not touch shows whether it kept what was stored.
TEST_F(FirstScreen, ClicksChangeOnlyTheirControlsAndNothingIsWrittenBeforeOk)
{
    States stored = DefaultStates();
    for (int i = 0; i < settings_table::Count; i += 2) {
        stored[i] = !stored[i];
    }
    ASSERT_TRUE(Store(stored));
    UserSession user;
    ASSERT_TRUE(user.Ready()) << user.Problem();
    Stored before;
    ASSERT_TRUE(ReadStored(before));
    ASSERT_EQ(before, AsStored(stored));
    ASSERT_EQ(Shown(user), stored);

    States expected = stored;
    for (int control : {IDC_SSE, IDC_MMX, IDC_MODE_API, IDC_MOVECURSOR, IDC_FULLSCREEN}) {
        const std::size_t changed = IndexOf(control);
        expected[changed] = control == IDC_MODE_API || !expected[changed];
        ClickTo(user, control, expected);
        EXPECT_NE(user.Checked(IDC_MODE_DIRECTDRAW), expected[IndexOf(IDC_MODE_API)]);
        Stored now;
        ASSERT_TRUE(ReadStored(now));
        EXPECT_EQ(now, before) << "a click on " << control << " wrote to the registry";
    }
    DWORD exitCode = 1234;
    ASSERT_TRUE(user.ClickToEnd(IDC_OK_BUTTON, exitCode));
    EXPECT_EQ(exitCode, 0u);
    Stored written;
    ASSERT_TRUE(ReadStored(written));
    EXPECT_EQ(written, AsStored(expected));
}

TEST(TwoCopies, EachShowsWhatWasStoredWhenItOpenedAndTheLastOkDecidesEveryValue)
{
    ASSERT_TRUE(ForgetStoredSettings());
    const States stored = DefaultStates();
    ASSERT_TRUE(Store(stored));
    UserSession older;
    UserSession newer;  // opens centred too, on top of the older one
    ASSERT_TRUE(older.Ready()) << older.Problem();
    ASSERT_TRUE(newer.Ready()) << newer.Problem();
    EXPECT_EQ(Shown(older), stored);
    EXPECT_EQ(Shown(newer), stored);

    ASSERT_TRUE(newer.Activate()) << "the newer dialog did not come to the front";
    States first = stored;
    first[IndexOf(IDC_FULLSCREEN)] = true;
    ClickTo(newer, IDC_FULLSCREEN, first);
    DWORD exitCode = 1234;
    ASSERT_TRUE(newer.ClickToEnd(IDC_OK_BUTTON, exitCode));
    EXPECT_EQ(exitCode, 0u);
    Stored written;
    ASSERT_TRUE(ReadStored(written));
    EXPECT_EQ(written, AsStored(first));

    ASSERT_TRUE(older.Activate()) << "the older dialog did not come to the front";
    EXPECT_EQ(Shown(older), stored) << "an open dialog does not reload";
    States last = stored;
    last[IndexOf(IDC_SSE)] = true;
    ClickTo(older, IDC_SSE, last);
    ASSERT_TRUE(older.ClickToEnd(IDC_OK_BUTTON, exitCode));
    EXPECT_EQ(exitCode, 0u);
    ASSERT_TRUE(ReadStored(written));
    EXPECT_EQ(written, AsStored(last)) << "the last OK wrote every value, FullScreen included";
}

}  // namespace
