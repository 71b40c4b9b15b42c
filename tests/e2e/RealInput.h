// Key strokes and mouse clicks through the platform's input path
// (SendInput), as a user's keyboard and mouse make them.
#pragma once

#include <windows.h>

void PressKey(WORD virtualKey);
// Holds the modifier (VK_SHIFT, VK_MENU) down around the key.
void PressKeyWith(WORD modifier, WORD virtualKey);
// A left click at a point of the screen; every event of the click carries
// the same absolute position.
void ClickAt(POINT screenPoint);
