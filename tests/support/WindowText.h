// A window's text as the platform holds it, in UTF-16, read through the
// wide function so that no code page stands between.
#pragma once

#include <windows.h>

#include <string>

std::u16string WindowText(HWND window);
