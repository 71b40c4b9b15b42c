// Entry point: one settings record, one modal dialog, exit code 0.
#include "StartupSettings.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine, int /*show*/)
{
    StartupSettings settings;
    settings.RunSettingsDialog(instance, commandLine);
    return 0;
}
