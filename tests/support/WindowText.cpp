#include "WindowText.h"

std::u16string WindowText(HWND window)
{
    wchar_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}
