// The registry settings store against the registry of the Wine prefix: the stored form of the
// values, names without regard to letter case, missing keys and values, Unicode.

#include "platform/win32/registry_settings_store.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>

#include "platform/win32/win32_text.h"
#include "settings/registry_settings.h"

namespace quillon::platform::win32 {
namespace {

using settings::ByteField;
using settings::LongField;
using settings::SettingsField;
using settings::SettingsTable;
using settings::StringField;
using settings::ULongField;

// A record with one field of each type.
struct SampleRecord {
    // Zero and empty start values, so a read that finds nothing leaves a record equal to a fresh
    // one, and the missing-key test starts from non-zero values to see them reset.
    std::uint8_t flag = 0;
    std::int32_t number = 0;
    std::uint32_t unsignedNumber = 0;
    std::string text;

    // The array is a function-local static, so it outlives the call and the returned table can
    // refer to it; each entry pairs a registry value name with the member it fills.
    static SettingsTable<SampleRecord> Fields() {
        using R = SampleRecord;
        static constexpr std::array<SettingsField<R>, 4> kFields = {
            ByteField("S:FLAG", &R::flag),
            LongField("S:NUMBER", &R::number),
            ULongField("S:UNSIGNED", &R::unsignedNumber),
            StringField("S:TEXT", 20, &R::text),
        };
        return kFields;
    }
};

// A value as the registry API returns it, without the store in between; a failed read leaves
// REG_NONE and empty data.
struct RawValue {
    DWORD type = REG_NONE;
    // Kept whole, so a test can see whether the store wrote exactly one NUL after the text.
    std::wstring data;  // as stored, terminating NULs included
};

// Each test object gets its own key tree under HKEY_CURRENT_USER, so tests in one process or in
// parallel processes never see each other's values.
class RegistrySettingsStoreTest : public ::testing::Test {
protected:
    // RegDeleteTreeW removes base_ with every subkey and value beneath it, including the
    // Brackwell\Quillon key the tests write into.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, WideFromUtf8(base_).c_str()); }

    // Goes around the store, so a test can tell whether reading or writing actually created the
    // key.
    bool KeyExists() const {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(keyPath_).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            return false;
        }
        ::RegCloseKey(key);
        return true;
    }

    // Written as another program would.
    void WriteRaw(const std::wstring& name, DWORD type, const void* data, DWORD bytes) const {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(keyPath_).c_str(), 0, nullptr,
                                    0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            ::RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes),
            ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    // RRF_RT_ANY accepts every value type and RRF_NOEXPAND leaves expandable strings as stored;
    // the byte count becomes wide characters, so "90" with its NUL (6 bytes) gives 3 units.
    RawValue ReadRaw(const std::wstring& name) const {
        RawValue value;
        std::array<wchar_t, 8192> data{};
        DWORD bytes = sizeof data;
        if (::RegGetValueW(HKEY_CURRENT_USER, WideFromUtf8(keyPath_).c_str(), name.c_str(),
                           RRF_RT_ANY | RRF_NOEXPAND, &value.type, data.data(),
                           &bytes) == ERROR_SUCCESS) {
            value.data.assign(data.data(), bytes / sizeof(wchar_t));
        }
        return value;
    }

    // The process id separates test programs run at the same time and the counter separates
    // fixtures within one, giving for example "Software\QuillonTests\4242-0", then "-1".
    static std::string UniqueBase() {
        static std::atomic<int> counter{0};
        return "Software\\QuillonTests\\" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(counter++);
    }

    // base_ must stay declared before keyPath_, which is built from it during member
    // initialisation.
    std::string base_ = UniqueBase();
    std::string keyPath_ = base_ + "\\Brackwell\\Quillon";
    RegistrySettingsStore store_;
    // Declared after store_, which it is constructed from.
    settings::RegistrySettings settings_{store_};
};

// Blanks replace what the record held (1, 2, 3, "old" become 0, 0, 0, ""), and neither ReadGroup
// nor ReadKey creates the missing key.
TEST_F(RegistrySettingsStoreTest, ReadingAMissingKeyGivesBlanksAndCreatesNothing) {
    SampleRecord record{1, 2, 3, "old"};
    settings_.ReadGroup(record, keyPath_);
    EXPECT_EQ(record.flag, 0);
    EXPECT_EQ(record.number, 0);
    EXPECT_EQ(record.unsignedNumber, 0u);
    EXPECT_EQ(record.text, "");
    EXPECT_FALSE(store_.ReadKey(keyPath_).has_value());
    EXPECT_FALSE(KeyExists());
}

TEST_F(RegistrySettingsStoreTest, TheFirstWriteCreatesTheKeyOfTextValues) {
    // The trailing spaces of "AS   " are not stored, and 4000000000 is too large for a signed
    // 32-bit value yet is written as its decimal text.
    const SampleRecord written{1, 90, 4000000000u, "AS   "};
    // A false result is what a write that succeeds gives here, as the checks that follow show.
    EXPECT_FALSE(settings_.WriteGroup(written, keyPath_));
    ASSERT_TRUE(KeyExists());
    struct Case {
        const wchar_t* name;
        const wchar_t* stored;
    };
    const Case cases[] = {{L"S:FLAG", L"1"},
                          {L"S:NUMBER", L"90"},
                          {L"S:UNSIGNED", L"4000000000"},
                          {L"S:TEXT", L"AS"}};
    for (const Case& c : cases) {
        const RawValue raw = ReadRaw(c.name);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ)) << Utf8FromWide(c.name);
        // Every field, whatever its type, is stored as REG_SZ text followed by one NUL.
        EXPECT_EQ(raw.data, std::wstring(c.stored) + L'\0') << "the text and its terminating NUL";
    }
    SampleRecord read;
    settings_.ReadGroup(read, keyPath_);
    EXPECT_EQ(read.flag, 1);
    EXPECT_EQ(read.number, 90);
    EXPECT_EQ(read.unsignedNumber, 4000000000u);
    EXPECT_EQ(read.text, "AS");
}

TEST_F(RegistrySettingsStoreTest, NamesMatchWithoutRegardToLetterCase) {
    const std::wstring one = L"1";
    // 4 bytes are the UTF-16 "1" and its NUL, written in lower case to differ from the name the
    // store is asked for.
    WriteRaw(L"hotkey:flagctrl", REG_SZ, one.c_str(), 4);
    EXPECT_EQ(settings_.ReadValue("HOTKEY:FLAGCTRL", keyPath_), "1");

    EXPECT_FALSE(settings_.WriteValue("HOTKEY:FLAGCTRL", keyPath_, "0"));
    const auto values = store_.ReadKey(keyPath_);
    ASSERT_TRUE(values.has_value());
    // The upper-case write found the lower-case value and overwrote it instead of adding a second
    // value.
    ASSERT_EQ(values->size(), 1u) << "the value was replaced, not added";
    EXPECT_EQ((*values)[0].text, "0");
    EXPECT_EQ(settings_.ReadValue("Hotkey:FlagCtrl", keyPath_), "0");
}

TEST_F(RegistrySettingsStoreTest, UnicodeNamesAndTextsRoundTripAsUtf16) {
    // The text holds a character outside the Basic Multilingual Plane, so its UTF-16 form needs a
    // surrogate pair.
    const std::string text = "Ærø — Σ 𝄞 naïve";
    const std::string name = "LOGON:DATABASE·Größe";
    EXPECT_FALSE(settings_.WriteValue(name, keyPath_, text));
    EXPECT_EQ(settings_.ReadValue(name, keyPath_), text);
    EXPECT_EQ(ReadRaw(WideFromUtf8(name)).data, WideFromUtf8(text) + L'\0');
}

TEST_F(RegistrySettingsStoreTest, ValuesOfOtherProgramsReadForgivingly) {
    const DWORD number = 1234;
    // A REG_DWORD holding 1234 is read back as the number 1234, although the store itself writes
    // text.
    WriteRaw(L"S:NUMBER", REG_DWORD, &number, sizeof number);
    const std::wstring noTerminator = L"AS";
    // 4 bytes are the two UTF-16 units of "AS" only, so the stored value has no terminating NUL.
    WriteRaw(L"S:TEXT", REG_SZ, noTerminator.data(), 4);  // without its NUL
    SampleRecord read;
    settings_.ReadGroup(read, keyPath_);
    EXPECT_EQ(read.number, 1234) << "a DWORD reads as its number";
    EXPECT_EQ(read.text, "AS");
    EXPECT_EQ(settings_.ReadValue("S:MISSING", keyPath_), "") << "a missing value is empty";
}

TEST_F(RegistrySettingsStoreTest, AValueTooLongForTheReadBuffersEndsTheRead) {
    // 5000 characters exceed what the store reads per value; because this value comes first in
    // either enumeration order, the read stops before reaching S:TEXT, which then reads empty.
    const std::wstring longText(5000, L'x');
    // Written first and first by name: Windows enumerates values in the order they were
    // written, Wine by name.
    WriteRaw(L"A:TOO-LONG", REG_SZ, longText.c_str(),
             static_cast<DWORD>((longText.size() + 1) * sizeof(wchar_t)));
    EXPECT_FALSE(settings_.WriteValue("S:TEXT", keyPath_, "later"));
    EXPECT_EQ(settings_.ReadValue("S:TEXT", keyPath_), "") << "met before the wanted value";
}

TEST_F(RegistrySettingsStoreTest, AKeyPathOfNothingNamesNoKey) {
    // Empty, blank and a lone backslash would all name the hive root; SetValue gives false and
    // ReadKey gives nothing for each.
    for (const char* path : {"", "   ", "\\"}) {
        EXPECT_FALSE(store_.SetValue(path, "QUILLON:TEST", "1")) << '"' << path << '"';
        EXPECT_FALSE(store_.ReadKey(path).has_value());
    }
    HKEY root = nullptr;
    // A null subkey opens HKEY_CURRENT_USER itself, to confirm no value landed at the top of the
    // hive.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_QUERY_VALUE, &root),
              ERROR_SUCCESS);
    EXPECT_NE(::RegQueryValueExW(root, L"QUILLON:TEST", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS)
        << "nothing was written into the hive itself";
    ::RegCloseKey(root);
}

}  // namespace
}  // namespace quillon::platform::win32
