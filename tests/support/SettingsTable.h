// The eleven settings as a user meets them, written down for the tests
// independently of the program's own layout table: where each is stored, the
// control that shows it, how a stored number shows, and its default.
#pragma once

#include "resource.h"

#include <windows.h>

namespace settings_table {

inline constexpr char Main[] = "Software\\Tessaline\\Marquell";
inline constexpr char Startup[] = "Software\\Tessaline\\Marquell\\Startup";

enum Rule {
    Nonzero,     // any number but 0 shows the box checked
    ExactlyOne,  // only 1 shows the box checked
    Choice,      // 0 selects DirectDraw, any other number API
};

struct Setting {
    const char* Name;
    const char* Key;
    int Control;  // for the radio pair: IDC_MODE_API, checked for "on"
    Rule HowRead;
    bool Default;
};

// In the order of the registry layout, which is the order of ControlStates.
inline constexpr Setting All[] = {
    {"FullScreen", Main, IDC_FULLSCREEN, Nonzero, false},
    {"FullScreenType", Main, IDC_MODE_API, Choice, false},
    {"MoveCursor", Main, IDC_MOVECURSOR, Nonzero, true},
    {"RUN24", Startup, IDC_RUN24, ExactlyOne, false},
    {"DSSoftware", Startup, IDC_DSSOFTWARE, ExactlyOne, true},
    {"DS61", Startup, IDC_DS61, ExactlyOne, true},
    {"Thread", Startup, IDC_THREAD, ExactlyOne, true},
    {"MultiTimer", Startup, IDC_MULTITIMER, ExactlyOne, true},
    {"TimerPeriod", Startup, IDC_TIMERPERIOD, ExactlyOne, true},
    {"MMX", Startup, IDC_MMX, ExactlyOne, true},
    {"SSE", Startup, IDC_SSE, ExactlyOne, false},
};

inline constexpr int Count = 11;

}  // namespace settings_table
