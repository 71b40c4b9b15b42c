// The built MarquellConfig.exe, which the build puts beside the tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Full path of MarquellConfig.exe in this test program's folder.
std::string ProductPath();

// The product loaded as a data file, for its resources; nothing of it runs.
class ProductModule {
public:
    ProductModule();
    ~ProductModule();
    ProductModule(const ProductModule&) = delete;
    ProductModule& operator=(const ProductModule&) = delete;
    HMODULE Handle() const { return Module; }

private:
    HMODULE Module = nullptr;
};

// The bytes of one resource of a loaded module; empty when it has none.
std::vector<BYTE> ResourceBytes(HMODULE module, LPCSTR type, WORD id);
