#include "ProductModule.h"

std::string ProductPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + "MarquellConfig.exe";
}

ProductModule::ProductModule()
    : Module(LoadLibraryExA(ProductPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
{
}

ProductModule::~ProductModule()
{
    if (Module != nullptr) {
        FreeLibrary(Module);
    }
}

std::vector<BYTE> ResourceBytes(HMODULE module, LPCSTR type, WORD id)
{
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return {};
    }
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return std::vector<BYTE>(data, data + SizeofResource(module, found));
}
