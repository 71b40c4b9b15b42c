// The settings dialog as the dialog manager runs it: how each way of ending
// it ends, keyboard focus and tab order, the radio pair, and the frame.
#include "DialogHarness.h"
#include "ExpectedTemplate.h"
#include "GdiObjects.h"
#include "ProductModule.h"
#include "RegistryLayout.h"
#include "RegistrySandbox.h"
#include "SettingsDialog.h"
#include "SettingsTable.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using expected_template::TabStops;

void SendCommand(HWND dialog, WORD id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct EndingCase {
    const char* Name;
    void (*Act)(HWND dialog);
    bool Ends;
    INT_PTR Result;  // when it ends
    bool Saves;
};

const EndingCase Endings[] = {
    {"OkButton", [](HWND d) { SendCommand(d, IDC_OK_BUTTON); }, true, DialogSaved, true},
    {"CancelButton", [](HWND d) { SendCommand(d, IDC_CANCEL_BUTTON); }, true, DialogDismissed, false},
    {"CloseBox", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, true, DialogDismissed, false},
    {"WmClose", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, true, DialogDismissed, false},
    {"EscapeKey", [](HWND) { PostKey(VK_ESCAPE); }, false, 0, false},
    {"IdCancelCommand", [](HWND d) { SendCommand(d, IDCANCEL); }, false, 0, false},
    {"IdOkCommand", [](HWND d) { SendCommand(d, IDOK); }, false, 0, false},
    {"EnterKey", [](HWND) { PostKey(VK_RETURN); }, true, DialogSaved, true},
    {"EnterKeyOnCancel",
     [](HWND d) {
         SendMessageA(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_CANCEL_BUTTON)), TRUE);
         PostKey(VK_RETURN);
     },
     true, DialogDismissed, false},
};

class DialogEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(DialogEnding, EndsAsItShouldAndSavesOnlyOnOk)
{
    const EndingCase& c = GetParam();
    RegistrySandbox registry;
    StartupSettings settings;

    const ModalOutcome outcome = RunModal(settings, c.Act);

    ASSERT_TRUE(outcome.Acted) << "the dialog never showed";
    EXPECT_EQ(outcome.EndedByAction, c.Ends);
    if (c.Ends) {
        EXPECT_EQ(outcome.Result, c.Result);
    }
    const RegistryTree stored = registry.Snapshot();
    std::set<std::string> written, expected;
    for (const auto& [path, namesAndValues] : stored) {
        for (const auto& [name, value] : namesAndValues) {
            written.insert(path + "\\" + name);
        }
    }
    if (c.Saves) {
        for (const settings_table::Setting& setting : settings_table::All) {
            expected.insert(std::string(setting.Key) + "\\" + setting.Name);
        }
    }
    EXPECT_EQ(written, expected) << DescribeTree(stored);
}

INSTANTIATE_TEST_SUITE_P(Endings, DialogEnding, ::testing::ValuesIn(Endings),
                         [](const auto& info) { return std::string(info.param.Name); });

int DialogId(HWND control) { return GetDlgCtrlID(control); }

TEST(DialogKeyboard, FocusStartsOnRun24AndTabWalksThe13StopsBothWays)
{
    RegistrySandbox registry;
    StartupSettings settings;
    int initialFocus = 0;
    std::vector<int> forward, backward;
    const ModalOutcome outcome = RunModal(settings, [&](HWND dialog) {
        HWND focus = GetFocus();
        initialFocus = DialogId(focus);
        HWND at = focus;
        for (std::size_t i = 0; i < TabStops.size(); ++i) {
            at = GetNextDlgTabItem(dialog, at, FALSE);
            forward.push_back(DialogId(at));
        }
        for (std::size_t i = 0; i < TabStops.size(); ++i) {
            at = GetNextDlgTabItem(dialog, at, TRUE);
            backward.push_back(DialogId(at));
        }
        SendCommand(dialog, IDC_CANCEL_BUTTON);
    });

    ASSERT_TRUE(outcome.Acted) << "the dialog never showed";
    EXPECT_EQ(initialFocus, IDC_RUN24);
    std::vector<int> expectedForward(TabStops.begin() + 1, TabStops.end());
    expectedForward.push_back(IDC_RUN24);  // wraps from Cancel
    EXPECT_EQ(forward, expectedForward);
    std::vector<int> expectedBackward(TabStops.rbegin(), TabStops.rend());
    EXPECT_EQ(backward, expectedBackward);
}

struct RadioCase {
    bool FullScreen;
    bool DSSoftware;
};

class RadioPair : public ::testing::TestWithParam<RadioCase> {};

TEST_P(RadioPair, ClickingOneButtonClearsTheOtherAndNothingElse)
{
    const RadioCase c = GetParam();
    RegistrySandbox registry;
    StartupSettings settings;
    OpenDialog dialog(settings);
    dialog.SetChecked(IDC_FULLSCREEN, c.FullScreen);
    dialog.SetChecked(IDC_DSSOFTWARE, c.DSSoftware);

    SendMessageA(dialog.Control(IDC_MODE_API), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.IsChecked(IDC_MODE_API));
    EXPECT_FALSE(dialog.IsChecked(IDC_MODE_DIRECTDRAW));
    EXPECT_EQ(dialog.IsChecked(IDC_FULLSCREEN), c.FullScreen);
    EXPECT_EQ(dialog.IsChecked(IDC_DSSOFTWARE), c.DSSoftware);

    SendMessageA(dialog.Control(IDC_MODE_DIRECTDRAW), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.IsChecked(IDC_MODE_DIRECTDRAW));
    EXPECT_FALSE(dialog.IsChecked(IDC_MODE_API));
    EXPECT_EQ(dialog.IsChecked(IDC_FULLSCREEN), c.FullScreen);
    EXPECT_EQ(dialog.IsChecked(IDC_DSSOFTWARE), c.DSSoftware);
    EXPECT_TRUE(registry.Snapshot().count("Software\\Tessaline\\Marquell"));
    EXPECT_FALSE(registry.Value(MainKeyPath, "FullScreenType")) << "a click must not write";
}

INSTANTIATE_TEST_SUITE_P(NeighbourStates, RadioPair,
                         ::testing::Values(RadioCase{true, false}, RadioCase{false, true}));

TEST(DialogFrame, CanBeMinimizedButNeitherMaximizedNorResized)
{
    RegistrySandbox registry;
    StartupSettings settings;
    OpenDialog dialog(settings);
    const HWND window = dialog.Window();

    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    // No edge or corner of the frame offers a sizing handle.
    RECT frame;
    GetWindowRect(window, &frame);
    const POINT edges[] = {
        {frame.left, (frame.top + frame.bottom) / 2}, {frame.right - 1, (frame.top + frame.bottom) / 2},
        {(frame.left + frame.right) / 2, frame.bottom - 1}, {frame.right - 1, frame.bottom - 1},
    };
    for (const POINT& p : edges) {
        const LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        EXPECT_TRUE(hit < HTSIZEFIRST || hit > HTSIZELAST) << "hit test " << hit << " at " << p.x << "," << p.y;
    }

    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(window));
}

// The icon's 32 x 32 pixels as the platform draws it, top row first, as
// 0xRRGGBB.
std::vector<DWORD> DrawnPixels(HICON icon)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    MemoryDc memory;
    const HDC dc = memory.Get();
    const HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas == nullptr) {
        ADD_FAILURE() << "CreateDIBSection failed; the icon was not drawn";
        return {};
    }
    SelectedObject bitmap(dc, canvas);
    PatBlt(dc, 0, 0, 32, 32, WHITENESS);
    if (!DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL)) {
        ADD_FAILURE() << "DrawIconEx could not draw the dialog's icon, error " << GetLastError();
        return {};
    }
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + 32 * 32);
    for (DWORD& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
    return pixels;
}

// The same pixels as the built program's icon image says them: 4-bit
// palette indices, bottom row first, every pixel opaque.
std::vector<DWORD> ResourcePixels()
{
    ProductModule product;
    const std::vector<BYTE> image = ResourceBytes(product.Handle(), RT_ICON, 1);
    if (image.size() != 744) {
        return {};
    }
    const BYTE* palette = image.data() + 40;
    const BYTE* rows = palette + 16 * 4;
    std::vector<DWORD> pixels;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const BYTE pair = rows[(31 - y) * 16 + x / 2];
            const BYTE* quad = palette + 4 * (x % 2 == 0 ? pair >> 4 : pair & 0x0F);  // blue, green, red
            pixels.push_back(DWORD{quad[2]} << 16 | DWORD{quad[1]} << 8 | quad[0]);
        }
    }
    return pixels;
}

TEST(DialogFrame, ShowsTheProgramsOwnIconAsItsBigIcon)
{
    RegistrySandbox registry;
    StartupSettings settings;
    std::vector<DWORD> shown;
    const ModalOutcome outcome = RunProgramDialog(settings, [&](HWND dialog) {
        if (const auto icon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0))) {
            shown = DrawnPixels(icon);
        }
        SendCommand(dialog, IDC_CANCEL_BUTTON);
    });
    ASSERT_TRUE(outcome.Acted) << "the program's dialog never showed";
    const std::vector<DWORD> expected = ResourcePixels();
    ASSERT_EQ(expected.size(), 32u * 32u) << "cannot read the icon image of " << ProductPath();
    ASSERT_FALSE(shown.empty()) << "the dialog has no big icon";
    EXPECT_EQ(shown, expected) << "the big icon is not the program's own picture";
}

// Only a 64-bit process has addresses above 4 GiB, where a 32-bit user-data
// slot would cut the record's address; the x86 build has nothing to check.
TEST(DialogFrame, KeepsTheWholeAddressOfARecordAbove4GiB)
{
#ifndef _WIN64
    GTEST_SKIP() << "a 32-bit process has no address above 4 GiB";
#else
    // Wine gives a 64-bit process its stack and heap below 4 GiB, so the
    // record goes where the highest free page is.
    void* memory = VirtualAlloc(nullptr, sizeof(StartupSettings), MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN,
                                PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    ASSERT_GT(reinterpret_cast<std::uintptr_t>(memory), std::uintptr_t{0xFFFFFFFF});
    auto* settings = new (memory) StartupSettings;
    {
        RegistrySandbox registry;
        OpenDialog dialog(*settings);
        EXPECT_EQ(GetWindowLongPtrA(dialog.Window(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(settings))
            << "the dialog must keep the record's whole address";
        dialog.SetChecked(IDC_SSE, true);
        dialog.PressOk();
        EXPECT_EQ(registry.Value(settings_table::Startup, "SSE"), (StoredValue{REG_DWORD, {1, 0, 0, 0}}));
    }
    settings->~StartupSettings();
    VirtualFree(memory, 0, MEM_RELEASE);
#endif
}

TEST(DialogFrame, ShowsTheLoadedIconAsItsBigIcon)
{
    RegistrySandbox registry;
    StartupSettings settings;
    settings.Icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(settings.Icon, nullptr);
    OpenDialog dialog(settings);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog.Window(), WM_GETICON, ICON_BIG, 0)), settings.Icon);
}

}  // namespace
