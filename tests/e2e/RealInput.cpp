#include "RealInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

INPUT KeyEvent(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool Send(std::vector<INPUT> inputs)
{
    const UINT taken = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (taken != inputs.size()) {
        ADD_FAILURE() << "SendInput took " << taken << " of " << inputs.size() << " events (error " << GetLastError()
                      << ")";
        return false;
    }
    return true;
}

}  // namespace

bool PressKey(WORD virtualKey)
{
    return Send({KeyEvent(virtualKey, false), KeyEvent(virtualKey, true)});
}

bool PressKeyWith(WORD modifier, WORD virtualKey)
{
    return Send({KeyEvent(modifier, false), KeyEvent(virtualKey, false), KeyEvent(virtualKey, true),
                 KeyEvent(modifier, true)});
}

bool ClickAt(POINT screenPoint)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screenPoint.x, 65535, width - 1);
    input.mi.dy = MulDiv(screenPoint.y, 65535, height - 1);
    std::vector<INPUT> click;
    for (DWORD button : {DWORD{0}, DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
        click.push_back(input);
    }
    return Send(click);
}
