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
    ASSERT_TRUE(program.Started()) << "Wine could not start the program, error " << program.StartError();
    const HWND dialog = program.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "no settings dialog appeared";

    ASSERT_TRUE(PostMessageA(dialog, c.Message, c.WParam, 0)) << "could not post to the dialog, error "
                                                                << GetLastError();

    DWORD exitCode = 1234;
    ASSERT_TRUE(program.WaitForExit(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramExit, ::testing::ValuesIn(Exits),
                         [](const auto& info) { return std::string(info.param.Name); });

// A copy of the built program whose dialog template has been taken out (its
// icon stays), in a folder of its own that goes with it. Wine's
// UpdateResource does not remove a single resource, so every resource goes
// and the icon's two are put back. Problem names the step that failed.
class ProgramWithoutDialog {
public:
    ProgramWithoutDialog() { Problem = Make(); }
    ~ProgramWithoutDialog()
    {
        DeleteFileA(Path.c_str());
        RemoveDirectoryA(Folder.c_str());
    }
    ProgramWithoutDialog(const ProgramWithoutDialog&) = delete;
    ProgramWithoutDialog& operator=(const ProgramWithoutDialog&) = delete;

    std::string Folder, Path;
    std::string Problem;  // empty: the copy is ready

private:
    // The platform's error, taken before anything else can change it.
    static std::string Failed(const char* what)
    {
        const DWORD error = GetLastError();
        return std::string(what) + " failed, error " + std::to_string(error);
    }

    std::string Make()
    {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        if (length == 0 || length >= MAX_PATH) {
            return Failed("GetTempPathA");
        }
        Folder = std::string(temp) + "marquell-no-dialog-" + std::to_string(GetCurrentProcessId());
        if (!CreateDirectoryA(Folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return Failed("creating the folder");
        }
        Path = Folder + "\\MarquellConfig.exe";
        if (!CopyFileA(ProductPath().c_str(), Path.c_str(), FALSE)) {
            return Failed("copying the program");
        }
        std::vector<BYTE> image, group;
        {
            ProductModule product;
            image = ResourceBytes(product.Handle(), RT_ICON, 1);
            group = ResourceBytes(product.Handle(), RT_GROUP_ICON, expected_template::IconGroupId);
        }
        if (image.empty() || group.empty()) {
            return "the program's icon resources could not be read";
        }
        constexpr WORD Japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
        const HANDLE update = BeginUpdateResourceA(Path.c_str(), TRUE);
        if (update == nullptr) {
            return Failed("BeginUpdateResourceA");
        }
        if (!UpdateResourceA(update, RT_ICON, MAKEINTRESOURCEA(1), Japanese, image.data(),
                             static_cast<DWORD>(image.size())) ||
            !UpdateResourceA(update, RT_GROUP_ICON, MAKEINTRESOURCEA(expected_template::IconGroupId), Japanese,
                             group.data(), static_cast<DWORD>(group.size()))) {
            const std::string failed = Failed("putting the icon back");
            EndUpdateResourceA(update, TRUE);
            return failed;
        }
        if (!EndUpdateResourceA(update, FALSE)) {
            return Failed("EndUpdateResourceA");
        }
        const HMODULE copy = LoadLibraryExA(Path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (copy == nullptr) {
            return Failed("loading the copy for its resources");
        }
        const bool stripped = ResourceBytes(copy, RT_DIALOG, expected_template::DialogId).empty() &&
                              ResourceBytes(copy, RT_GROUP_ICON, expected_template::IconGroupId) == group;
        FreeLibrary(copy);
        return stripped ? "" : "the copy still has its dialog template, or lost its icon";
    }
};

// Whether the key is there; a key that cannot be opened for another reason
// than its absence fails the test.
bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << "opening HKCU\\" << path;
        return false;
    }
    RegCloseKey(key);
    return true;
}

TEST(ProgramExit, ExitCodeIsZeroWhenTheDialogCannotBeCreated)
{
    ProgramWithoutDialog program;
    ASSERT_TRUE(program.Problem.empty()) << "could not make a copy without the dialog template at " << program.Path
                                         << ": " << program.Problem;
    // The test prefix's own registry: with no dialog, nothing may reach it.
    const LONG cleared = RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tessaline");
    ASSERT_TRUE(cleared == ERROR_SUCCESS || cleared == ERROR_FILE_NOT_FOUND)
        << "removing HKCU\\Software\\Tessaline failed with status " << cleared;
    ASSERT_FALSE(KeyExists("Software\\Tessaline")) << "HKCU\\Software\\Tessaline is still there";

    ProductProcess process("", program.Path);
    ASSERT_TRUE(process.Started()) << "Wine could not start the copy, error " << process.StartError();
    DWORD exitCode = 1234;
    ASSERT_TRUE(process.WaitForExit(exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(KeyExists("Software\\Tessaline")) << "the registry was touched without a dialog";
}

}  // namespace
