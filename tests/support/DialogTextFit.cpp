#include "DialogTextFit.h"

#include "ExpectedTemplate.h"
#include "GdiObjects.h"
#include "Utf8.h"
#include "WindowText.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace {

HFONT MakeFont(HDC dc, int points, const wchar_t* face, BYTE charset)
{
    const int pixels = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontW(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, charset, 0, 0, PROOF_QUALITY,
                       FF_DONTCARE, face);
}

unsigned BigEndian16(const std::vector<BYTE>& data, std::size_t at)
{
    return at + 1 < data.size() ? (data[at] << 8) | data[at + 1] : 0;
}

// Family name (name ID 1) from an OpenType 'name' table, in English where the
// font has it.
std::u16string FamilyFromNameTable(const std::vector<BYTE>& table)
{
    const unsigned count = BigEndian16(table, 2);
    const unsigned strings = BigEndian16(table, 4);
    std::u16string best;
    int bestRank = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t record = 6 + 12 * std::size_t{i};
        const unsigned platform = BigEndian16(table, record);
        const unsigned language = BigEndian16(table, record + 4);
        const unsigned nameId = BigEndian16(table, record + 6);
        const unsigned length = BigEndian16(table, record + 8);
        const std::size_t offset = strings + BigEndian16(table, record + 10);
        if (nameId != 1 || offset + length > table.size()) {
            continue;
        }
        std::u16string name;
        if (platform == 3 || platform == 0) {  // UTF-16, big-endian
            for (unsigned j = 0; j + 1 < length; j += 2) {
                name += static_cast<char16_t>(BigEndian16(table, offset + j));
            }
        } else if (platform == 1) {  // Macintosh Roman: ASCII is enough to tell families apart
            for (unsigned j = 0; j < length; ++j) {
                name += static_cast<char16_t>(table[offset + j]);
            }
        }
        const int rank = platform == 3 && language == 0x0409 ? 3 : platform == 3 ? 2 : 1;
        if (rank > bestRank && !name.empty()) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}

std::u16string FamilyOfSelectedFont(HDC dc)
{
    constexpr DWORD NameTag = 'n' | ('a' << 8) | ('m' << 16) | ('e' << 24);
    const DWORD size = GetFontData(dc, NameTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) {
        return u"(no name table)";
    }
    std::vector<BYTE> table(size);
    if (GetFontData(dc, NameTag, 0, table.data(), size) != size) {
        return u"(name table unreadable)";
    }
    return FamilyFromNameTable(table);
}

bool ClassIs(HWND window, const wchar_t* name)
{
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    return lstrcmpiW(className, name) == 0;
}

// The size that the text takes, or nothing when the platform did not
// measure it: a failed DrawTextW leaves the box as it was, which would pass
// for a text that fits.
std::optional<SIZE> Measure(HDC dc, const std::u16string& text, UINT format, int width)
{
    RECT box{0, 0, width, 0};
    const int height = DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()),
                                 &box, format | DT_CALCRECT);
    if (height == 0 && !text.empty()) {
        return std::nullopt;
    }
    return SIZE{box.right - box.left, box.bottom - box.top};
}

// Characters of text (control characters aside) that the selected font has
// no glyph for.
int GlyphsMissing(HDC dc, const std::u16string& text)
{
    std::vector<WORD> glyphs(text.size() + 1);
    GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        missing += text[i] >= u' ' && glyphs[i] == 0xFFFF;
    }
    return missing;
}

}  // namespace

std::u16string FamilyDrawnFor(const wchar_t* face, BYTE charset)
{
    MemoryDc dc;
    SelectedObject font(dc.Get(), MakeFont(dc.Get(), expected_template::PointSize, face, charset));
    return FamilyOfSelectedFont(dc.Get());
}

FitReport MeasureDialogTextFit(HWND dialog)
{
    FitReport report{};
    MemoryDc screen;
    const HDC dc = screen.Get();
    // The template's font, weight and italic left to the platform, as the
    // dialog manager asks for it.
    SelectedObject font(dc, MakeFont(dc, expected_template::PointSize,
                                     reinterpret_cast<const wchar_t*>(expected_template::FontFace), DEFAULT_CHARSET));
    report.FamilyDrawn = FamilyOfSelectedFont(dc);

    // The dialog's base units, worked out as the dialog manager does.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE alphabet{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
    const int baseX = (alphabet.cx / 26 + 1) / 2;
    const int baseY = metrics.tmHeight;
    report.ExpectedClient = {MulDiv(expected_template::Width, baseX, 4), MulDiv(expected_template::Height, baseY, 8)};
    RECT client{};
    GetClientRect(dialog, &client);
    report.DialogClient = {client.right, client.bottom};

    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    INT zeroWidth = 0;
    GetCharWidth32W(dc, L'0', L'0', &zeroWidth);
    // What the platform's button control keeps for its box, left of the caption.
    const int boxAndGap = 12 * dpi / 96 + 1 + zeroWidth / 2 + 1;

    auto check = [&](int item, HWND control, const std::u16string& text, const char* across, int needed, int room) {
        if (needed > room) {
            report.Misfits.push_back({item, GetDlgCtrlID(control), text, across, needed, room});
        }
    };

    int item = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        ++item;
        const std::u16string text = WindowText(control);
        report.MissingGlyphs += GlyphsMissing(dc, text);
        RECT room{};
        GetClientRect(control, &room);
        const int width = room.right;
        const int height = room.bottom;
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        // Static text wraps within its width; a button's caption is one line.
        const bool isStatic = ClassIs(control, L"Static");
        const std::optional<SIZE> measured = isStatic ? Measure(dc, text, DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK, width)
                                                      : Measure(dc, text, DT_SINGLELINE, 0);
        if (!measured) {
            report.Misfits.push_back({item, GetDlgCtrlID(control), text, "width", NotMeasured, width});
            continue;
        }
        const SIZE needed = *measured;
        if (isStatic) {
            check(item, control, text, "width", needed.cx, width);
            check(item, control, text, "height", needed.cy, height);
            continue;
        }
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            check(item, control, text, "width", needed.cx, width - boxAndGap);
            check(item, control, text, "height", needed.cy, height);
            break;
        case BS_GROUPBOX:
            check(item, control, text, "width", needed.cx, width - 8);
            break;
        case BS_DEFPUSHBUTTON:
            check(item, control, text, "width", needed.cx, width - 6);
            check(item, control, text, "height", needed.cy, height - 6);
            break;
        default:
            check(item, control, text, "width", needed.cx, width - 4);
            check(item, control, text, "height", needed.cy, height - 4);
            break;
        }
    }
    return report;
}

std::string DescribeMisfits(const std::vector<Misfit>& misfits)
{
    std::string text;
    for (const Misfit& misfit : misfits) {
        char line[160];
        if (misfit.Needed == NotMeasured) {
            std::snprintf(line, sizeof line, "#%d (id %d): could not be measured: ", misfit.Item, misfit.Id);
        } else {
            std::snprintf(line, sizeof line, "#%d (id %d): %s needs %d px, has %d (%d short): ", misfit.Item,
                          misfit.Id, misfit.Across, misfit.Needed, misfit.Room, misfit.Needed - misfit.Room);
        }
        text += line + Utf8(misfit.Text) + "\n";
    }
    return text;
}
