// Resource identifiers shared by the resource script and the dialog code.
// The resource compiler understands only preprocessor definitions, so these
// stay macros; the C++ code never redefines or computes them.
#pragma once

#define IDD_SETTINGS            101
#define IDI_APP                 102

#define IDC_FULLSCREEN          1000
#define IDC_MODE_DIRECTDRAW     1001
#define IDC_MODE_API            1002
#define IDC_MOVECURSOR          1003
#define IDC_RUN24               1004
#define IDC_DSSOFTWARE          1005
#define IDC_DS61                1006
#define IDC_THREAD              1007
#define IDC_MULTITIMER          1008
#define IDC_TIMERPERIOD         1009
#define IDC_MMX                 1010
#define IDC_OK_BUTTON           1011
#define IDC_CANCEL_BUTTON       1012
#define IDC_SSE                 1013

// Group boxes and hint texts are never addressed by the code.
#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif
