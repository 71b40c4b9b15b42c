// Where each setting is stored, how a stored number becomes the setting, and
// which control shows it. Load and save both walk this one table.
#pragma once

#include "RegistryKey.h"
#include "StartupSettings.h"
#include "resource.h"

#include <iterator>

inline constexpr char MainKeyPath[] = "Software\\Tessaline\\Marquell";
inline constexpr char StartupKeyPath[] = "Software\\Tessaline\\Marquell\\Startup";

enum class ReadRule {
    Nonzero,     // on when the stored number is not 0
    AsRead,      // the number itself, whatever it is
    ExactlyOne,  // on only when the stored number is 1
};

struct RegistryValue {
    // Rows of one group share one Open of their key; the main key is opened
    // twice, once for each of its two groups.
    int Group;
    const char* KeyPath;
    const char* Name;
    ReadRule Rule;
    bool StartupSettings::*Flag;     // the setting, for the two on/off rules
    DWORD StartupSettings::*Number;  // the setting, for AsRead
    // The control whose check state is the setting's "on" (and what OK
    // stores as 1). For the radio pair, ZeroControl is the button that
    // stands for 0; check boxes have none.
    int Control;
    int ZeroControl;
};

inline constexpr RegistryValue RegistryLayout[] = {
    {1, MainKeyPath, "FullScreen", ReadRule::Nonzero, &StartupSettings::FullScreen, nullptr, IDC_FULLSCREEN, 0},
    {1, MainKeyPath, "FullScreenType", ReadRule::AsRead, nullptr, &StartupSettings::FullScreenType, IDC_MODE_API, IDC_MODE_DIRECTDRAW},
    {2, MainKeyPath, "MoveCursor", ReadRule::Nonzero, &StartupSettings::MoveCursor, nullptr, IDC_MOVECURSOR, 0},
    {3, StartupKeyPath, "RUN24", ReadRule::ExactlyOne, &StartupSettings::RUN24, nullptr, IDC_RUN24, 0},
    {3, StartupKeyPath, "DSSoftware", ReadRule::ExactlyOne, &StartupSettings::DSSoftware, nullptr, IDC_DSSOFTWARE, 0},
    {3, StartupKeyPath, "DS61", ReadRule::ExactlyOne, &StartupSettings::DS61, nullptr, IDC_DS61, 0},
    {3, StartupKeyPath, "Thread", ReadRule::ExactlyOne, &StartupSettings::Thread, nullptr, IDC_THREAD, 0},
    {3, StartupKeyPath, "MultiTimer", ReadRule::ExactlyOne, &StartupSettings::MultiTimer, nullptr, IDC_MULTITIMER, 0},
    {3, StartupKeyPath, "TimerPeriod", ReadRule::ExactlyOne, &StartupSettings::TimerPeriod, nullptr, IDC_TIMERPERIOD, 0},
    {3, StartupKeyPath, "MMX", ReadRule::ExactlyOne, &StartupSettings::MMX, nullptr, IDC_MMX, 0},
    {3, StartupKeyPath, "SSE", ReadRule::ExactlyOne, &StartupSettings::SSE, nullptr, IDC_SSE, 0},
};

inline constexpr std::size_t RegistryValueCount = std::size(RegistryLayout);

// Takes a number that was read from the registry into the row's setting.
void StoreReadNumber(StartupSettings& settings, const RegistryValue& row, DWORD stored);

// Whether the row's control should show "on" for the record's setting.
bool SettingIsOn(const StartupSettings& settings, const RegistryValue& row);

// Walks the layout group by group: opens each group's key afresh through key
// and, only when that Open succeeded, calls visit(row) for each of its rows,
// in table order.
template <typename Visit>
void ForEachReachableValue(RegistryKey& key, Visit visit)
{
    int openGroup = 0;
    bool opened = false;
    for (const RegistryValue& row : RegistryLayout) {
        if (row.Group != openGroup) {
            openGroup = row.Group;
            opened = key.Open(row.KeyPath);
        }
        if (opened) {
            visit(row);
        }
    }
}
