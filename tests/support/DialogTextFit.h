// Whether every text of the settings dialog fits the room that its control
// gives it, measured from outside the program: the dialog's font is made
// again in this process from the template's description (the fonts of
// another process cannot be used here), and checked against the dialog's
// real size before any text is measured.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One text that does not fit its control, or that could not be measured:
// a text not measured is not known to fit.
struct Misfit {
    int Item;             // counted from 1 in template order
    int Id;               // the control's identifier, -1 for group boxes and hints
    std::u16string Text;
    const char* Across;   // "width" or "height"
    int Needed;           // pixels the text takes; NotMeasured when the platform did not measure it
    int Room;             // pixels the control leaves for it
};
constexpr int NotMeasured = -1;

struct FitReport {
    // The dialog's client size against what the template's size gives in the
    // remade font: when they differ, the remade font is not the dialog's and
    // no misfit below can be trusted.
    SIZE DialogClient;
    SIZE ExpectedClient;
    // The family that the dialog's font really draws with, from the font
    // file's own name table.
    std::u16string FamilyDrawn;
    // How many characters of the controls' texts that font has no glyph
    // for: drawn as empty boxes, whatever room they leave.
    int MissingGlyphs;
    std::vector<Misfit> Misfits;
};

FitReport MeasureDialogTextFit(HWND dialog);

// The family of the font file that a face name resolves to in this prefix.
std::u16string FamilyDrawnFor(const wchar_t* face, BYTE charset);

// "#2 (id -1): height needs 39 px, has 26 (13 short): ...", one a line.
std::string DescribeMisfits(const std::vector<Misfit>& misfits);
