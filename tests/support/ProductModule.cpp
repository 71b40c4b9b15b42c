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
