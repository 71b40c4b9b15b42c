// The compiled resources of the built program, read back from
// MarquellConfig.exe itself and compared with the settings dialog as it
// must look: header, every item, the icon, and nothing else.
#include "ExpectedTemplate.h"
#include "ProductModule.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace expected_template;

constexpr WORD Japanese = 1041;
// Reads a classic dialog template field by field.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, std::size_t size) : Data(data), Size(size) {}

    template <typename T>
    T Next()
    {
        T value{};
        if (Offset + sizeof(T) > Size) {
            Overrun = true;
            return value;
        }
        std::memcpy(&value, Data + Offset, sizeof(T));
        Offset += sizeof(T);
        return value;
    }

    std::u16string String()
    {
        std::u16string text;
        for (char16_t c = Next<char16_t>(); c != 0 && !Overrun; c = Next<char16_t>()) {
            text += c;
        }
        return text;
    }

    // A menu or class field: 0xFFFF then an ordinal, or a string (returned in text).
    WORD OrdinalOrString(std::u16string& text)
    {
        const auto first = Next<char16_t>();
        if (first == 0xFFFF) {
            return Next<WORD>();
        }
        if (first != 0) {
            text = std::u16string(1, first) + String();
        }
        return 0;
    }

    void AlignToDword() { Offset = (Offset + 3) & ~std::size_t{3}; }
    std::size_t Position() const { return Offset; }
    bool Overran() const { return Overrun; }

private:
    const BYTE* Data;
    std::size_t Size;
    std::size_t Offset = 0;
    bool Overrun = false;
};

struct TemplateItem {
    DWORD Style;
    DWORD ExStyle;
    short X, Y, Cx, Cy;
    WORD Id;
    WORD ClassOrdinal;
    std::u16string ClassName;
    std::u16string Caption;
    WORD CreationDataSize;
};

struct DialogTemplate {
    DWORD Style;
    DWORD ExStyle;
    WORD ItemCount;
    short X, Y, Cx, Cy;
    WORD MenuOrdinal;
    std::u16string Menu;
    WORD ClassOrdinal;
    std::u16string ClassName;
    std::u16string Title;
    WORD PointSize;
    std::u16string Face;
    std::vector<TemplateItem> Items;
    std::size_t BytesRead;
    bool Overran;
};

// The classic template field by field, as the dialog manager reads it.
DialogTemplate Parse(const std::vector<BYTE>& bytes)
{
    TemplateReader in(bytes.data(), bytes.size());
    DialogTemplate dialog{};
    dialog.Style = in.Next<DWORD>();
    dialog.ExStyle = in.Next<DWORD>();
    dialog.ItemCount = in.Next<WORD>();
    dialog.X = in.Next<short>();
    dialog.Y = in.Next<short>();
    dialog.Cx = in.Next<short>();
    dialog.Cy = in.Next<short>();
    dialog.MenuOrdinal = in.OrdinalOrString(dialog.Menu);
    dialog.ClassOrdinal = in.OrdinalOrString(dialog.ClassName);
    dialog.Title = in.String();
    dialog.PointSize = in.Next<WORD>();
    dialog.Face = in.String();
    for (WORD i = 0; i < dialog.ItemCount && !in.Overran(); ++i) {
        in.AlignToDword();
        TemplateItem item{};
        item.Style = in.Next<DWORD>();
        item.ExStyle = in.Next<DWORD>();
        item.X = in.Next<short>();
        item.Y = in.Next<short>();
        item.Cx = in.Next<short>();
        item.Cy = in.Next<short>();
        item.Id = in.Next<WORD>();
        item.ClassOrdinal = in.OrdinalOrString(item.ClassName);
        in.OrdinalOrString(item.Caption);
        item.CreationDataSize = in.Next<WORD>();
        dialog.Items.push_back(item);
    }
    dialog.BytesRead = in.Position();
    dialog.Overran = in.Overran();
    return dialog;
}

class CompiledResources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Module.Handle(), nullptr) << "cannot load " << ProductPath(); }

    std::vector<BYTE> Resource(LPCSTR type, WORD id) const { return ResourceBytes(Module.Handle(), type, id); }

    ProductModule Module;
};

TEST_F(CompiledResources, DialogHeaderIsTheClassicCenteredCaptionedPopup)
{
    const std::vector<BYTE> bytes = Resource(RT_DIALOG, DialogId);
    ASSERT_EQ(bytes.size(), 1886u);
    const DialogTemplate dialog = Parse(bytes);

    EXPECT_EQ(dialog.Style, 0x90CA0840u);  // not 0xFFFF0001: no DLGTEMPLATEEX
    EXPECT_EQ(dialog.ExStyle, 0u);
    EXPECT_EQ(dialog.ItemCount, 26u);
    EXPECT_EQ(dialog.X, 0);
    EXPECT_EQ(dialog.Y, 0);
    EXPECT_EQ(dialog.Cx, Width);
    EXPECT_EQ(dialog.Cy, Height);
    EXPECT_EQ(dialog.MenuOrdinal, 0u);
    EXPECT_EQ(Utf8(dialog.Menu), "");
    EXPECT_EQ(dialog.ClassOrdinal, 0u);
    EXPECT_EQ(Utf8(dialog.ClassName), "");
    EXPECT_EQ(Utf8(dialog.Title), Utf8(Title));
    EXPECT_EQ(dialog.PointSize, PointSize);
    EXPECT_EQ(Utf8(dialog.Face), Utf8(FontFace));
    EXPECT_FALSE(dialog.Overran);
}

TEST_F(CompiledResources, DialogItemsAreTheSettingsControlsInTemplateOrder)
{
    const std::vector<BYTE> bytes = Resource(RT_DIALOG, DialogId);
    ASSERT_FALSE(bytes.empty());
    const DialogTemplate dialog = Parse(bytes);
    ASSERT_EQ(dialog.Items.size(), std::size(Items));

    for (std::size_t i = 0; i < dialog.Items.size(); ++i) {
        SCOPED_TRACE("item #" + std::to_string(i + 1));
        const TemplateItem& item = dialog.Items[i];
        const ExpectedItem& expected = Items[i];
        EXPECT_EQ(item.Style, expected.What.Style);
        EXPECT_EQ(item.ExStyle, 0u);
        EXPECT_EQ(item.X, expected.X);
        EXPECT_EQ(item.Y, expected.Y);
        EXPECT_EQ(item.Cx, expected.Cx);
        EXPECT_EQ(item.Cy, expected.Cy);
        EXPECT_EQ(item.Id, expected.Id);
        EXPECT_EQ(item.ClassOrdinal, expected.What.Class);
        EXPECT_EQ(Utf8(item.ClassName), "") << "the class must be an ordinal, not a name";
        EXPECT_EQ(Utf8(item.Caption), Utf8(expected.Caption));
        EXPECT_EQ(item.CreationDataSize, 0u) << "no creation data";
    }
    EXPECT_FALSE(dialog.Overran);
    EXPECT_EQ(dialog.BytesRead, bytes.size());
}

// The rules most easily lost to an editor or a converter, on the program's
// own strings.
TEST_F(CompiledResources, CaptionsKeepTheirExactCharacters)
{
    const DialogTemplate dialog = Parse(Resource(RT_DIALOG, DialogId));
    ASSERT_EQ(dialog.Items.size(), std::size(Items));
    EXPECT_EQ(Utf8(dialog.Items[23].Caption), "O     K") << "O, five spaces, K";
    ASSERT_FALSE(dialog.Items[1].Caption.empty());
    EXPECT_EQ(dialog.Items[1].Caption.back(), u'\uFF09') << "#2 ends in a full-width closing parenthesis";

    // Every text survives the trip through code page 932, which the ANSI
    // dialog functions make, unchanged: nothing lost, and half-width
    // katakana neither widened nor replaced.
    std::vector<std::u16string> texts{dialog.Title, dialog.Face};
    for (const TemplateItem& item : dialog.Items) {
        texts.push_back(item.Caption);
    }
    for (const std::u16string& text : texts) {
        const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
        BOOL lost = FALSE;
        char narrow[512];
        const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, -1, narrow, sizeof narrow, nullptr,
                                               &lost);
        EXPECT_FALSE(lost) << Utf8(text);
        wchar_t back[512];
        MultiByteToWideChar(932, 0, narrow, length, back, 512);
        EXPECT_EQ(Utf8(reinterpret_cast<const char16_t*>(back)), Utf8(text));
    }
    EXPECT_NE(dialog.Title.find(u'\uFF9A'), std::u16string::npos) << "the title keeps its half-width ﾚ";
}

TEST_F(CompiledResources, TheProgramHoldsExactlyThreeJapaneseResources)
{
    using Entry = std::tuple<ULONG_PTR, ULONG_PTR, WORD>;
    std::set<Entry> found;
    struct Walk {
        static BOOL CALLBACK Language(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR out)
        {
            reinterpret_cast<std::set<Entry>*>(out)->emplace(reinterpret_cast<ULONG_PTR>(type),
                                                             reinterpret_cast<ULONG_PTR>(name), language);
            return TRUE;
        }
        static BOOL CALLBACK Name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR out)
        {
            EXPECT_TRUE(IS_INTRESOURCE(name)) << "resource named by a string";
            EnumResourceLanguagesA(module, type, name, Language, out);
            return TRUE;
        }
        static BOOL CALLBACK Type(HMODULE module, LPSTR type, LONG_PTR out)
        {
            EXPECT_TRUE(IS_INTRESOURCE(type)) << "resource type named by a string";
            EnumResourceNamesA(module, type, Name, out);
            return TRUE;
        }
    };
    EnumResourceTypesA(Module.Handle(), Walk::Type, reinterpret_cast<LONG_PTR>(&found));

    const std::set<Entry> expected{
        {reinterpret_cast<ULONG_PTR>(RT_ICON), 1, Japanese},
        {reinterpret_cast<ULONG_PTR>(RT_DIALOG), DialogId, Japanese},
        {reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON), IconGroupId, Japanese},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(CompiledResources, IconGroupHoldsOne32By32SixteenColourImage)
{
    const std::vector<BYTE> group = Resource(RT_GROUP_ICON, IconGroupId);
    ASSERT_EQ(group.size(), 20u);
    TemplateReader in(group.data(), group.size());
    EXPECT_EQ(in.Next<WORD>(), 0u);   // reserved
    EXPECT_EQ(in.Next<WORD>(), 1u);   // icon
    EXPECT_EQ(in.Next<WORD>(), 1u);   // one image
    EXPECT_EQ(in.Next<BYTE>(), 32u);  // width
    EXPECT_EQ(in.Next<BYTE>(), 32u);  // height
    EXPECT_EQ(in.Next<BYTE>(), 16u);  // colours
    EXPECT_EQ(in.Next<BYTE>(), 0u);
    EXPECT_EQ(in.Next<WORD>(), 1u);   // planes
    EXPECT_EQ(in.Next<WORD>(), 4u);   // bits per pixel
    EXPECT_EQ(in.Next<DWORD>(), 744u);
    EXPECT_EQ(in.Next<WORD>(), 1u);   // image identifier
}

TEST_F(CompiledResources, IconImageIsAnOpaquePictureInTheStandardPalette)
{
    const std::vector<BYTE> image = Resource(RT_ICON, 1);
    ASSERT_EQ(image.size(), 744u);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64);
    EXPECT_EQ(header.biPlanes, 1u);
    EXPECT_EQ(header.biBitCount, 4u);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(header.biSizeImage, 640u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biClrImportant, 0u);

    const BYTE palette[16][3] = {
        {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
        {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) {
        const BYTE* quad = image.data() + 40 + 4 * i;  // blue, green, red, reserved
        EXPECT_EQ(std::make_tuple(quad[2], quad[1], quad[0], quad[3]),
                  std::make_tuple(palette[i][0], palette[i][1], palette[i][2], BYTE{0}))
            << "colour " << i;
    }

    std::set<int> colours;
    for (std::size_t i = 104; i < 104 + 512; ++i) {
        colours.insert(image[i] >> 4);
        colours.insert(image[i] & 0x0F);
    }
    EXPECT_GE(colours.size(), 3u) << "the icon should show a picture, not a blank square";
    for (std::size_t i = 104 + 512; i < image.size(); ++i) {
        EXPECT_EQ(image[i], 0u) << "mask byte " << i - 616 << " makes pixels transparent";
    }
}

}  // namespace
