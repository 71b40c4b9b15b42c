// The compiled resources of the built program, read back from
// MarquellConfig.exe itself and compared with the settings dialog as it
// must look: header, every item, the icon, and nothing else.
#include "ExpectedTemplate.h"
#include "ProductModule.h"
#include "Utf8.h"
#include "resource.h"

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

class CompiledResources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Module.Handle(), nullptr) << "cannot load " << ProductPath(); }

    std::vector<BYTE> Resource(LPCSTR type, WORD id) const
    {
        HRSRC found = FindResourceA(Module.Handle(), MAKEINTRESOURCEA(id), type);
        if (found == nullptr) {
            return {};
        }
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(Module.Handle(), found)));
        return std::vector<BYTE>(data, data + SizeofResource(Module.Handle(), found));
    }

    ProductModule Module;
};

TEST_F(CompiledResources, DialogHeaderIsTheClassicCenteredCaptionedPopup)
{
    const std::vector<BYTE> bytes = Resource(RT_DIALOG, IDD_SETTINGS);
    ASSERT_EQ(bytes.size(), 1886u);
    TemplateReader in(bytes.data(), bytes.size());

    EXPECT_EQ(in.Next<DWORD>(), 0x90CA0840u);  // not 0xFFFF0001: no DLGTEMPLATEEX
    EXPECT_EQ(in.Next<DWORD>(), 0u);
    EXPECT_EQ(in.Next<WORD>(), 26u);
    EXPECT_EQ(in.Next<short>(), 0);
    EXPECT_EQ(in.Next<short>(), 0);
    EXPECT_EQ(in.Next<short>(), 339);
    EXPECT_EQ(in.Next<short>(), 279);
    std::u16string menu, windowClass;
    EXPECT_EQ(in.OrdinalOrString(menu), 0u);
    EXPECT_EQ(menu, u"");
    EXPECT_EQ(in.OrdinalOrString(windowClass), 0u);
    EXPECT_EQ(windowClass, u"");
    EXPECT_EQ(Utf8(in.String()), Utf8(Title));
    EXPECT_EQ(in.Next<WORD>(), 9u);
    EXPECT_EQ(Utf8(in.String()), Utf8(FontFace));
    EXPECT_FALSE(in.Overran());
}

TEST_F(CompiledResources, DialogItemsAreTheSettingsControlsInTemplateOrder)
{
    const std::vector<BYTE> bytes = Resource(RT_DIALOG, IDD_SETTINGS);
    ASSERT_FALSE(bytes.empty());
    TemplateReader in(bytes.data(), bytes.size());
    in.Next<DWORD>();
    in.Next<DWORD>();
    const WORD count = in.Next<WORD>();
    ASSERT_EQ(count, std::size(Items));
    for (int i = 0; i < 4; ++i) {
        in.Next<short>();
    }
    std::u16string ignored;
    in.OrdinalOrString(ignored);
    in.OrdinalOrString(ignored);
    in.String();
    in.Next<WORD>();
    in.String();

    int number = 0;
    for (const ExpectedItem& expected : Items) {
        SCOPED_TRACE("item #" + std::to_string(++number));
        in.AlignToDword();
        EXPECT_EQ(in.Next<DWORD>(), expected.What.Style);
        EXPECT_EQ(in.Next<DWORD>(), 0u);
        EXPECT_EQ(in.Next<short>(), expected.X);
        EXPECT_EQ(in.Next<short>(), expected.Y);
        EXPECT_EQ(in.Next<short>(), expected.Cx);
        EXPECT_EQ(in.Next<short>(), expected.Cy);
        EXPECT_EQ(in.Next<WORD>(), expected.Id);
        std::u16string className;
        EXPECT_EQ(in.OrdinalOrString(className), expected.What.Class);
        EXPECT_EQ(Utf8(className), "") << "the class must be an ordinal, not a name";
        std::u16string caption;
        in.OrdinalOrString(caption);
        EXPECT_EQ(Utf8(caption), Utf8(expected.Caption));
        EXPECT_EQ(in.Next<WORD>(), 0u) << "no creation data";
    }
    EXPECT_FALSE(in.Overran());
    EXPECT_EQ(in.Position(), bytes.size());
}

TEST_F(CompiledResources, CaptionsKeepTheirExactCharacters)
{
    // The rules most easily lost to an editor or a converter.
    EXPECT_EQ(std::u16string(Items[23].Caption).size(), 7u);
    EXPECT_EQ(std::u16string(Items[1].Caption).back(), u'\uFF09');
    // Every character survives the trip through the code page of the ANSI dialog functions.
    for (const ExpectedItem& item : Items) {
        BOOL lost = FALSE;
        char out[512];
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(item.Caption), -1, out,
                            sizeof out, nullptr, &lost);
        EXPECT_FALSE(lost) << Utf8(item.Caption);
    }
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
        {reinterpret_cast<ULONG_PTR>(RT_DIALOG), IDD_SETTINGS, Japanese},
        {reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON), IDI_APP, Japanese},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(CompiledResources, IconGroupHoldsOne32By32SixteenColourImage)
{
    const std::vector<BYTE> group = Resource(RT_GROUP_ICON, IDI_APP);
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
