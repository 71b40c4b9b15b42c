// RegistryKey against the real registry, inside a sandboxed HKEY_CURRENT_USER.
#include "RegistryKey.h"
#include "RegistryKeyProbe.h"
#include "RegistrySandbox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr DWORD Untouched = 0xA5A5A5A5;
const char* const Path = "Software\\Tessaline\\Marquell\\Startup";

// The holder's handle was closed: either the platform no longer knows it, or
// a newer Open got the same value back, which it can only once the old one
// was closed.
void ExpectClosed(HKEY old, const RegistryKey& key)
{
    EXPECT_TRUE(!IsOpenKey(old) || RegistryKeyProbe::Handle(key) == old);
}

TEST(RegistryKeyOpen, CreatesTheKeyWithEveryMissingParent)
{
    RegistrySandbox registry;
    RegistryKey key;
    ASSERT_FALSE(registry.KeyExists("Software\\Tessaline"));
    EXPECT_TRUE(key.Open(Path));
    EXPECT_TRUE(registry.KeyExists(Path));
    EXPECT_TRUE(IsOpenKey(RegistryKeyProbe::Handle(key)));
}

TEST(RegistryKeyOpen, CreatesKeysThatOutlastARestart)
{
    // A volatile key vanishes, settings and all, when the system restarts.
    // Only under a lasting key can a lasting child be created: under a
    // volatile one the platform refuses with ERROR_CHILD_MUST_BE_VOLATILE.
    RegistrySandbox registry;
    RegistryKey key;
    ASSERT_TRUE(key.Open(Path));
    key.Close();
    for (const char* created : {"Software\\Tessaline", "Software\\Tessaline\\Marquell", Path}) {
        HKEY child = nullptr;
        const LONG status = RegCreateKeyExA(registry.RootKey(), (std::string(created) + "\\Lasting").c_str(), 0,
                                            nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                                            nullptr);
        EXPECT_EQ(status, ERROR_SUCCESS) << created << " is volatile";
        if (child != nullptr) {
            RegCloseKey(child);
        }
    }
}

TEST(RegistryKeyOpen, OpensAnExistingKeyWithItsValues)
{
    RegistrySandbox registry;
    registry.SetDword(Path, "MMX", 7);
    RegistryKey key;
    ASSERT_TRUE(key.Open(Path));
    DWORD value = 0;
    EXPECT_TRUE(key.ReadDword("MMX", &value));
    EXPECT_EQ(value, 7u);
}

struct ReopenCase {
    const char* Name;
    const char* SecondPath;
    bool Denied;  // the second key refuses all access
    bool SecondOpens;
};

class RegistryKeyReopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(RegistryKeyReopen, ClosesTheHeldKeyFirst)
{
    const ReopenCase& c = GetParam();
    RegistrySandbox registry;
    registry.CreateKey("Denied");
    KeyRestriction restriction(registry, "Denied", c.Denied ? KeyRestriction::DenyAll : KeyRestriction::ReadOnly);
    RegistryKey key;
    ASSERT_TRUE(key.Open(Path));
    const HKEY first = RegistryKeyProbe::Handle(key);

    EXPECT_EQ(key.Open(c.SecondPath), c.SecondOpens);

    ExpectClosed(first, key);
    if (c.SecondOpens) {
        EXPECT_TRUE(IsOpenKey(RegistryKeyProbe::Handle(key)));
    } else {
        EXPECT_EQ(RegistryKeyProbe::Handle(key), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryKeyReopen,
                         ::testing::Values(ReopenCase{"SamePath", Path, false, true},
                                           ReopenCase{"OtherPath", "Software\\Other", false, true},
                                           ReopenCase{"DeniedPath", "Denied", true, false},
                                           ReopenCase{"ReadOnlyPath", "Denied", false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A holder in each state in which it holds no key.
struct EmptyHolderCase {
    const char* Name;
    void (*Prepare)(RegistryKey& key, RegistrySandbox& registry);
};

const EmptyHolderCase EmptyHolders[] = {
    {"New", [](RegistryKey&, RegistrySandbox&) {}},
    {"AfterClose",
     [](RegistryKey& key, RegistrySandbox&) {
         key.Open(Path);
         key.Close();
     }},
    {"AfterSecondClose",
     [](RegistryKey& key, RegistrySandbox&) {
         key.Open(Path);
         key.Close();
         key.Close();
     }},
    {"AfterFailedOpen",
     [](RegistryKey& key, RegistrySandbox& registry) {
         registry.CreateKey("Volatile", REG_OPTION_VOLATILE);
         EXPECT_FALSE(key.Open("Volatile\\Child"));  // a lasting key cannot live under a volatile one
     }},
};

class RegistryKeyWithoutKey : public ::testing::TestWithParam<EmptyHolderCase> {};

TEST_P(RegistryKeyWithoutKey, ReadsAndWritesFailAndTouchNothing)
{
    RegistrySandbox registry;
    registry.SetDword(Path, "RUN24", 1);
    RegistryKey key;
    GetParam().Prepare(key, registry);
    ASSERT_EQ(RegistryKeyProbe::Handle(key), nullptr);
    const RegistryTree before = registry.Snapshot();

    DWORD value = Untouched;
    EXPECT_FALSE(key.ReadDword("RUN24", &value));
    EXPECT_EQ(value, Untouched);
    EXPECT_FALSE(key.WriteDword("RUN24", 0));
    EXPECT_FALSE(key.WriteDword("SSE", 1));

    EXPECT_EQ(registry.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(States, RegistryKeyWithoutKey, ::testing::ValuesIn(EmptyHolders),
                         [](const auto& info) { return std::string(info.param.Name); });

struct StoredCase {
    const char* Name;
    DWORD Type;
    std::vector<BYTE> Data;
    bool Reads;
    DWORD Number;  // when it reads
};

// What a read gives for what may be stored. A value shorter than four bytes
// reads as the little-endian number of its bytes, the rest zero.
const StoredCase StoredValues[] = {
    {"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, true, 0x12345678},
    {"DwordAllOnes", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, true, 0xFFFFFFFF},
    {"Qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false, 0},
    {"Binary0", REG_BINARY, {}, true, 0},
    {"Binary1", REG_BINARY, {0xAB}, true, 0xAB},
    {"Binary2", REG_BINARY, {0xAB, 0xCD}, true, 0xCDAB},
    {"Binary3", REG_BINARY, {0x01, 0x02, 0x03}, true, 0x030201},
    {"Binary4", REG_BINARY, {0x01, 0x00, 0x00, 0x00}, true, 1},
    {"Binary5", REG_BINARY, {1, 2, 3, 4, 5}, false, 0},
    {"Binary8", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}, false, 0},
    {"NoneType4", REG_NONE, {0x02, 0x00, 0x00, 0x00}, true, 2},
    {"NoneTypeEmpty", REG_NONE, {}, true, 0},
    {"StringOf3Chars", REG_SZ, {'a', 'b', 'c', 0}, true, 0x00636261},
    {"StringOf1Char", REG_SZ, {'1', 0}, true, 0x31},
    {"LongString", REG_SZ, {'1', '2', '3', '4', '5', 0}, false, 0},
    {"MultiStringShort", REG_MULTI_SZ, {'a', 0, 0}, true, 0x61},
    {"MultiStringLong", REG_MULTI_SZ, {'a', 'b', 0, 'c', 'd', 0, 0}, false, 0},
};

// A holder that has the key of a value "Value" stored as the case says.
class OverStoredValue : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override
    {
        const StoredCase& c = GetParam();
        registry.SetValue(Path, "Value", c.Type, c.Data.data(), static_cast<DWORD>(c.Data.size()));
        ASSERT_TRUE(key.Open(Path));
    }

    RegistrySandbox registry;
    RegistryKey key;  // closed before the sandbox goes
};

class RegistryKeyRead : public OverStoredValue {};

// Leaves a pattern in the stack below the caller's frame, where the locals
// of the next call will lie, so that a number completed from whatever was
// there shows every time rather than by chance.
[[gnu::noinline]] void LitterTheStack()
{
    volatile BYTE litter[4096];
    for (volatile BYTE& byte : litter) {
        byte = 0xA5;
    }
}

TEST_P(RegistryKeyRead, GivesTheStoredBytesOnlyWhenTheyFitInFour)
{
    const StoredCase& c = GetParam();
    DWORD value = Untouched;
    LitterTheStack();
    EXPECT_EQ(key.ReadDword("Value", &value), c.Reads);
    EXPECT_EQ(value, c.Reads ? c.Number : Untouched);
}

INSTANTIATE_TEST_SUITE_P(Types, RegistryKeyRead, ::testing::ValuesIn(StoredValues),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RegistryKeyRead, MissingValueFailsAndLeavesTheVariable)
{
    RegistrySandbox registry;
    RegistryKey key;
    ASSERT_TRUE(key.Open(Path));
    DWORD value = Untouched;
    EXPECT_FALSE(key.ReadDword("SSE", &value));
    EXPECT_EQ(value, Untouched);
}

class RegistryKeyWrite : public OverStoredValue {};

TEST_P(RegistryKeyWrite, StoresAFourByteDwordWhateverStoodThere)
{
    EXPECT_TRUE(key.WriteDword("Value", 1));
    EXPECT_TRUE(key.WriteDword("Fresh", 0x01020304));

    EXPECT_EQ(registry.Value(Path, "Value"), (StoredValue{REG_DWORD, {1, 0, 0, 0}}));
    EXPECT_EQ(registry.Value(Path, "Fresh"), (StoredValue{REG_DWORD, {4, 3, 2, 1}}));
    DWORD back = 0;
    EXPECT_TRUE(key.ReadDword("Value", &back));
    EXPECT_EQ(back, 1u);
}

INSTANTIATE_TEST_SUITE_P(OverTypes, RegistryKeyWrite, ::testing::ValuesIn(StoredValues),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RegistryKeyWrite, FailsWhenThePlatformRefusesTheWrite)
{
    // A handle keeps the access that it was granted when it was opened, so a
    // new DACL cannot refuse the write; a key deleted under it does.
    RegistrySandbox registry;
    RegistryKey key;
    ASSERT_TRUE(key.Open("Software\\Doomed"));
    ASSERT_EQ(RegDeleteKeyA(registry.RootKey(), "Software\\Doomed"), ERROR_SUCCESS);
    EXPECT_FALSE(key.WriteDword("Value", 1));
    EXPECT_NE(RegistryKeyProbe::Handle(key), nullptr) << "a failed write keeps the key";
}

TEST(RegistryKeyLifetime, DestructionClosesTheHeldKey)
{
    RegistrySandbox registry;
    HKEY held = nullptr;
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Path));
        held = RegistryKeyProbe::Handle(key);
        ASSERT_TRUE(IsOpenKey(held));
    }
    EXPECT_FALSE(IsOpenKey(held));
}

TEST(RegistryKeyLifetime, UnwindingByAnExceptionClosesTheHeldKey)
{
    RegistrySandbox registry;
    HKEY held = nullptr;
    try {
        RegistryKey key;
        ASSERT_TRUE(key.Open(Path));
        held = RegistryKeyProbe::Handle(key);
        ASSERT_TRUE(IsOpenKey(held));
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(IsOpenKey(held));
}

}  // namespace
