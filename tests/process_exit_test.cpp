// The built program as a process: whichever way its dialog ends, and when
// there is no dialog to show, it exits 0.
#include "ExpectedTemplate.h"
#include "ProductModule.h"
#include "ProductProcess.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ExitCase {
    const char* Name;
    UINT Message;
    WPARAM WParam;
    const char* Arguments;  // the program takes nothing from its command line
};

const ExitCase Exits[] = {
    {"AfterOk", WM_COMMAND, MAKEWPARAM(IDC_OK_BUTTON, BN_CLICKED), ""},
    {"AfterCancel", WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), ""},
    {"AfterClosingTheWindow", WM_CLOSE, 0, ""},
    {"AfterCancelWithArguments", WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED), "/x --reset 7"},
};

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, ExitCodeIsZero)
{
    const ExitCase& c = GetParam();
    ProductProcess program(c.Arguments);
    ASSERT_TRUE(program.Started());
    const HWND dialog = program.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no settings dialog appeared";

    PostMessageA(dialog, c.Message, c.WParam, 0);

    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramExit, ::testing::ValuesIn(Exits),
                         [](const auto& info) { return std::string(info.param.Name); });

// A copy of the built program whose dialog template has been taken out (its
// icon stays), in a folder of its own that goes with it. Wine's
// UpdateResource does not remove a single resource, so every resource goes
// and the icon's two are put back.
class ProgramWithoutDialog {
public:
    ProgramWithoutDialog()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        Folder = std::string(temp) + "marquell-no-dialog-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(Folder.c_str(), nullptr);
        Path = Folder + "\\MarquellConfig.exe";
        if (!CopyFileA(ProductPath().c_str(), Path.c_str(), FALSE)) {
            return;
        }
        std::vector<BYTE> image, group;
        {
            ProductModule product;
            image = ResourceBytes(product.Handle(), RT_ICON, 1);
            group = ResourceBytes(product.Handle(), RT_GROUP_ICON, expected_template::IconGroupId);
        }
        constexpr WORD Japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
        const HANDLE update = BeginUpdateResourceA(Path.c_str(), TRUE);
        Stripped = update != nullptr && !image.empty() && !group.empty() &&
                   UpdateResourceA(update, RT_ICON, MAKEINTRESOURCEA(1), Japanese, image.data(),
                                   static_cast<DWORD>(image.size())) &&
                   UpdateResourceA(update, RT_GROUP_ICON, MAKEINTRESOURCEA(expected_template::IconGroupId), Japanese,
                                   group.data(), static_cast<DWORD>(group.size())) &&
                   EndUpdateResourceA(update, FALSE);
        const HMODULE copy = LoadLibraryExA(Path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        Stripped = Stripped && copy != nullptr &&
                   ResourceBytes(copy, RT_DIALOG, expected_template::DialogId).empty() &&
                   ResourceBytes(copy, RT_GROUP_ICON, expected_template::IconGroupId) == group;
        if (copy != nullptr) {
            FreeLibrary(copy);
        }
    }
    ~ProgramWithoutDialog()
    {
        DeleteFileA(Path.c_str());
        RemoveDirectoryA(Folder.c_str());
    }
    ProgramWithoutDialog(const ProgramWithoutDialog&) = delete;
    ProgramWithoutDialog& operator=(const ProgramWithoutDialog&) = delete;

    std::string Folder, Path;
    bool Stripped = false;
};

bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

TEST(ProgramExit, ExitCodeIsZeroWhenTheDialogCannotBeCreated)
{
    ProgramWithoutDialog program;
    ASSERT_TRUE(program.Stripped) << "could not make a copy without the dialog template";
    // The test prefix's own registry: with no dialog, nothing may reach it.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tessaline");

    ProductProcess process("", program.Path);
    ASSERT_TRUE(process.Started());
    DWORD exitCode = 1234;
    ASSERT_TRUE(process.WaitForExit(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(KeyExists("Software\\Tessaline")) << "the registry was touched without a dialog";
}

}  // namespace
