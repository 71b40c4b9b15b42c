// Owners for the GDI objects that tests draw or measure with: a memory
// device context, and an object selected into one for as long as it lives.
#pragma once

#include <windows.h>

// A memory device context compatible with the screen.
class MemoryDc {
public:
    MemoryDc() : Dc(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() { DeleteDC(Dc); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return Dc; }

private:
    HDC Dc;
};

// Owns a font or bitmap and keeps it selected into a device context; puts
// the previous object back before deleting it, since a selected object
// cannot be deleted.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : Dc(dc), Object(object), Previous(SelectObject(dc, object)) {}
    ~SelectedObject()
    {
        SelectObject(Dc, Previous);
        DeleteObject(Object);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC Dc;
    HGDIOBJ Object;
    HGDIOBJ Previous;
};
