// Key strokes and mouse clicks through the platform's input path
// (SendInput), as a user's keyboard and mouse make them. Each says whether
// the platform took every event of it; one that it did not take adds a
// test failure that says so.
#pragma once

#include <windows.h>

bool PressKey(WORD virtualKey);
// Holds the modifier (VK_SHIFT, VK_MENU) down around the key.
bool PressKeyWith(WORD modifier, WORD virtualKey);
// A left click at a point of the screen; every event of the click carries
// the same absolute position.
bool ClickAt(POINT screenPoint);
