/*
 * Tests RegistrySettings, which keeps registry-style key paths in plain text files through a
 * SettingsFileStore: the key path chooses a .conf file below the store's root, and each line of
 * that file holds NAME=VALUE. A record lists its labelled fields in a settings table, and
 * ReadGroup or WriteGroup walks that table to read or store every labelled field. WriteValue
 * returns false when the value was stored and true when it could not be. The tests write raw file
 * texts to check how names are matched, how values are escaped and converted, and what a failed
 * write leaves behind.
 */
#include "settings/registry_settings.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "platform/store/data_folder.h"
#include "platform/store/settings_file_store.h"
#include "settings/settings_records.h"
#include "support/temp_dir.h"

namespace quillon::settings {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// By the FileFor cases below, the store drops the leading SOFTWARE part and keeps
// Brackwell/Quillon.conf below its root.
constexpr std::string_view kKeyPath = "SOFTWARE\\Brackwell\\Quillon";

// A record with one field of each type, and one without a label.
struct SampleRecord {
    std::uint8_t flag = 0;
    std::int32_t number = 0;
    std::uint32_t unsignedNumber = 0;
    std::string text;
    std::int32_t unlabelled = 0;

    // The 20 given to StringField is the length in characters that a read cuts the text to. The
    // cutting test below checks this: three umlauts plus seventeen letters make 20 characters.
    static SettingsTable<SampleRecord> Fields() {
        using R = SampleRecord;
        static constexpr std::array<SettingsField<R>, 5> kFields = {
            ByteField("S:FLAG", &R::flag),
            LongField("S:NUMBER", &R::number),
            ULongField("S:UNSIGNED", &R::unsignedNumber),
            StringField("S:TEXT", 20, &R::text),
            LongField("", &R::unlabelled),
        };
        return kFields;
    }
};

class RegistrySettingsTest : public ::testing::Test {
protected:
    // The file that holds kKeyPath: the store's root, followed by the key path's parts after
    // SOFTWARE, with .conf added.
    std::filesystem::path File() const { return dir_ / "Brackwell/Quillon.conf"; }

    TempDir dir_;
    // Members are built in the order they are declared, so dir_ exists before store_ takes its
    // path, and store_ exists before settings_ keeps a reference to it.
    platform::store::SettingsFileStore store_{dir_.path()};
    RegistrySettings settings_{store_};
};

TEST_F(RegistrySettingsTest, ReadingAMissingKeyGivesBlanksAndCreatesNothing) {
    // The non-zero starting values show that a read overwrites each labelled field even when
    // nothing is stored.
    SampleRecord record{1, 2, 3, "old", 4};
    settings_.ReadGroup(record, kKeyPath);
    EXPECT_EQ(record.flag, 0);
    EXPECT_EQ(record.number, 0);
    EXPECT_EQ(record.unsignedNumber, 0u);
    EXPECT_EQ(record.text, "");
    EXPECT_EQ(record.unlabelled, 4) << "a field without a label is left alone";
    EXPECT_EQ(settings_.ReadValue("S:TEXT", kKeyPath), "");
    // A read never creates the folder or the file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Brackwell"));
}

TEST_F(RegistrySettingsTest, FirstWriteCreatesTheFileAndValuesRoundTrip) {
    // 4000000000 does not fit an int32 but does fit the uint32 field. The trailing blanks in "AS
    // " are dropped on storing, as the expected file text shows.
    const SampleRecord written{1, 90, 4000000000u, "AS   ", 7};
    EXPECT_TRUE(settings_.WriteGroup(written, kKeyPath))
        << "the unlabelled field counts as skipped";
    // Lines appear in the order of the table, and the unlabelled field gets no line.
    EXPECT_EQ(ReadFile(File()), "S:FLAG=1\nS:NUMBER=90\nS:UNSIGNED=4000000000\nS:TEXT=AS\n");

    SampleRecord read;
    settings_.ReadGroup(read, kKeyPath);
    EXPECT_EQ(read.flag, 1);
    EXPECT_EQ(read.number, 90);
    EXPECT_EQ(read.unsignedNumber, 4000000000u);
    EXPECT_EQ(read.text, "AS");
}

TEST_F(RegistrySettingsTest, NamesMatchWithoutRegardToLetterCaseAndTheFirstMatchWins) {
    // Two names that differ only in letter case: lookups find the first line.
    WriteFile(File(), "prefer:ontop=7\nPREFER:ONTOP=8\n");
    EXPECT_EQ(settings_.ReadValue("PREFER:ONTOP", kKeyPath), "7");
    // Trailing blanks in the requested name are ignored when names are compared.
    EXPECT_EQ(settings_.ReadValue("Prefer:OnTop  ", kKeyPath), "7");

    EXPECT_FALSE(settings_.WriteValue("PREFER:ONTOP", kKeyPath, "1"));
    EXPECT_EQ(ReadFile(File()), "prefer:ontop=1\nPREFER:ONTOP=8\n")
        << "written in place, keeping the stored name's letter case";
}

TEST_F(RegistrySettingsTest, AValueTooLongForTheStoreMakesLaterReadsEmpty) {
    // Each is one character above its store limit.
    const std::string longText(RegistrySettings::kMaxTextLength + 1, 'x');
    const std::string longName(RegistrySettings::kMaxNameLength + 1, 'n');
    WriteFile(File(), "A=1\nB=" + longText + "\nC=3\n" + longName + "=4\nD=5\n");
    // Lookups walk the lines in order and stop at the first over-long value. A, which comes before
    // it, is still found, but C and D, which come after it, read as empty.
    EXPECT_EQ(settings_.ReadValue("A", kKeyPath), "1") << "found before the long value";
    EXPECT_EQ(settings_.ReadValue("B", kKeyPath), "");
    EXPECT_EQ(settings_.ReadValue("C", kKeyPath), "") << "the enumeration stopped in an error";
    EXPECT_EQ(settings_.ReadValue("D", kKeyPath), "");
}

TEST_F(RegistrySettingsTest, TextsAreConvertedToFieldsAsAnAssignmentWould) {
    struct Case {
        std::string stored;
        std::uint8_t flag;
        std::int32_t number;
        std::uint32_t unsignedNumber;
    };
    // Expected values follow C++ integer conversion. " -1" gives 255 as a byte and 4294967295 as a
    // uint32. "300x" is read up to its digits, so 300 becomes 300 - 256 = 44 in the byte.
    // "4294967295" becomes -1 in the int32. Empty or non-numeric text gives 0.
    const Case cases[] = {
        {"", 0, 0, 0},          {"abc", 0, 0, 0},
        {"90", 90, 90, 90},     {" -1", 255, -1, 4294967295u},
        {"300x", 44, 300, 300}, {"4294967295", 255, -1, 4294967295u},
    };
    for (const Case& c : cases) {
        // Each case rewrites the whole file, so no value from an earlier case carries over.
        WriteFile(File(), "S:FLAG=" + c.stored + "\nS:NUMBER=" + c.stored +
                              "\nS:UNSIGNED=" + c.stored + "\n");
        SampleRecord record;
        settings_.ReadGroup(record, kKeyPath);
        EXPECT_EQ(record.flag, c.flag) << c.stored;
        EXPECT_EQ(record.number, c.number) << c.stored;
        EXPECT_EQ(record.unsignedNumber, c.unsignedNumber) << c.stored;
    }
}

TEST_F(RegistrySettingsTest, StringFieldsAreCutToTheirLengthInCharacters) {
    WriteFile(File(), "S:TEXT=ÄÖÜabcdefghijklmnopqrstuvwxyz\n");
    SampleRecord record;
    settings_.ReadGroup(record, kKeyPath);
    EXPECT_EQ(record.text, "ÄÖÜabcdefghijklmnopq");
}

TEST_F(RegistrySettingsTest, TextsWithLineBreaksAndBackslashesSurviveTheFile) {
    // The value holds a backslash, a newline, a carriage return and an '=' sign. The file stores
    // them as \\, \n and \r, and the '=' stays as it is.
    const std::string text = "a\\b\nc\rd=e\\n";
    EXPECT_FALSE(settings_.WriteValue("LTC_CURRENT", kKeyPath, text));
    // A name that is not yet in the file is added as a new line at the end.
    EXPECT_FALSE(settings_.WriteValue("OTHER", kKeyPath, "x"));
    EXPECT_EQ(settings_.ReadValue("LTC_CURRENT", kKeyPath), text);
    EXPECT_EQ(ReadFile(File()), "LTC_CURRENT=a\\\\b\\nc\\rd=e\\\\n\nOTHER=x\n");
}

TEST_F(RegistrySettingsTest, LinesWithoutEqualsAreIgnoredAndKept) {
    // The file mixes a comment, a CRLF line ending, a blank line and a last line without a
    // newline.
    WriteFile(File(), "# a comment\nA=1\r\n\nB=2");
    EXPECT_EQ(settings_.ReadValue("A", kKeyPath), "1");
    EXPECT_FALSE(settings_.WriteValue("b", kKeyPath, "3"));
    EXPECT_FALSE(settings_.WriteValue("C", kKeyPath, "4"));
    // Lines without '=' are kept. The CRLF line ending is written back as LF. "b" replaces the
    // value of B and keeps the stored name, and C is added at the end.
    EXPECT_EQ(ReadFile(File()), "# a comment\nA=1\n\nB=3\nC=4\n");
}

TEST_F(RegistrySettingsTest, WritesThatCannotBeStoredReportFailure) {
    // A name containing '=', a key path with "..", a key path with a single part, and a file in
    // the way of the folder each make the write fail.
    EXPECT_TRUE(settings_.WriteValue("NAME=WITH EQUALS", kKeyPath, "1"));
    EXPECT_TRUE(settings_.WriteValue("A", "SOFTWARE\\..\\Quillon", "1"));
    EXPECT_TRUE(settings_.WriteValue("A", "NOPATH", "1"));
    WriteFile(dir_ / "Brackwell", "a file where the folder should be");
    EXPECT_TRUE(settings_.WriteValue("A", kKeyPath, "1"));
}

#ifndef _WIN32
// A write that dies halfway (the file-size limit cuts it off) leaves the old file as it was.
TEST_F(RegistrySettingsTest, AWriteThatFailsMidwayLeavesTheOldFile) {
    // Creates the file first, so that the write in the child has an old version to replace.
    ASSERT_FALSE(settings_.WriteValue("LTC_CURRENT", kKeyPath, "old layout"));
    const std::string before = ReadFile(File());

    // Forking keeps the file-size limit and the ignored signal in the child, so they do not affect
    // the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit returns an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // A limit of 64 bytes cannot hold the 4000-byte value, so the write stops partway through.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool failed = settings_.WriteValue("LTC_CURRENT", kKeyPath, std::string(4000, 'n'));
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 0 means WriteValue returned true, which reports the failure.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported";
    EXPECT_EQ(ReadFile(File()), before);
    // Exactly one entry, the .conf file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "Brackwell"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";
}
#endif

TEST(SettingsFileStore, KeyPathsSelectAFileBelowTheConfigFolder) {
    const platform::store::SettingsFileStore store("/cfg");
    EXPECT_EQ(store.FileFor("SOFTWARE\\Brackwell\\Quillon  "), "/cfg/Brackwell/Quillon.conf");
    EXPECT_EQ(store.FileFor("SOFTWARE\\Quillon"), "/cfg/Quillon.conf");
    // A path that is only SOFTWARE leaves no name for a file. An empty part, from a doubled
    // backslash, and a part containing '/' are rejected.
    EXPECT_EQ(store.FileFor("SOFTWARE"), std::nullopt);
    EXPECT_EQ(store.FileFor("SOFTWARE\\\\Quillon"), std::nullopt);
    EXPECT_EQ(store.FileFor("SOFTWARE\\a/b\\Quillon"), std::nullopt);
}

#ifndef _WIN32
TEST(SettingsFileStore, XdgFoldersMoveTheStoreAndTheDataFolder) {
    struct Case {
        const char* configHome;  // null: not set
        const char* dataHome;
        const char* configRoot;
        const char* dataFolder;
    };
    const Case cases[] = {
        {"/tmp/elsewhere", "/tmp/data", "/tmp/elsewhere", "/tmp/data/Brackwell/Quillon"},
        {nullptr, nullptr, "/home/u/.config", "/home/u/.local/share/Brackwell/Quillon"},
        // A relative value is no folder by the XDG rules: the default applies.
        {"relative", "", "/home/u/.config", "/home/u/.local/share/Brackwell/Quillon"},
    };
    for (const Case& c : cases) {
        ::setenv("HOME", "/home/u", 1);
        c.configHome != nullptr ? ::setenv("XDG_CONFIG_HOME", c.configHome, 1)
                                : ::unsetenv("XDG_CONFIG_HOME");
        c.dataHome != nullptr ? ::setenv("XDG_DATA_HOME", c.dataHome, 1)
                              : ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(platform::store::SettingsFileStore::DefaultConfigRoot(), c.configRoot);
        EXPECT_EQ(platform::store::UserDataFolder(), c.dataFolder);
    }
}
#endif

// Reuses the temporary store and settings of RegistrySettingsTest.
class PreferencesTest : public RegistrySettingsTest {};

TEST_F(PreferencesTest, DefaultsApplyUntilThePreferencesWereSavedAndAreNotWrittenBack) {
    // Nothing is stored yet, so LoadPreferences returns the defaults and still creates no file.
    const PreferRecord defaults = LoadPreferences(settings_, kKeyPath);
    EXPECT_EQ(defaults, (PreferRecord{1, 16774388, 0, "AS", "MS Sans Serif", 8}));
    EXPECT_FALSE(std::filesystem::exists(File()));

    // A saved record keeps even "no colour" and blank values.
    settings_.WriteGroup(PreferRecord{0, -1, 1, "", "DejaVu Sans", 0}, kKeyPath);
    EXPECT_EQ(LoadPreferences(settings_, kKeyPath), (PreferRecord{0, -1, 1, "", "DejaVu Sans", 0}));
}

TEST_F(PreferencesTest, HotKeyRecordsAreFoundWhateverTheLetterCaseOfTheStoredNames) {
    // The stored names are in lower and mixed case, and only three of the record's fields are
    // present.
    WriteFile(File(), "hotkey:flagctrl=1\nhotkey:vk_code=90\nHotKey:HotKeyName=Ctrl+Z\n");
    HotKeyRecord hotKey;
    settings_.ReadGroup(hotKey, HotKeyFields(), kKeyPath);
    // Fields that have no line in the file read as 0.
    EXPECT_EQ(hotKey, (HotKeyRecord{1, 0, 0, 0, 90, "Ctrl+Z"}));

    HotKeyRecord roll;
    settings_.ReadGroup(roll, RollFields(), kKeyPath);
    EXPECT_FALSE(roll.IsSet()) << "never written: the owner applies its default";
    settings_.WriteGroup(DefaultRollHotKey(), RollFields(), kKeyPath);
    settings_.ReadGroup(roll, RollFields(), kKeyPath);
    EXPECT_EQ(roll, DefaultRollHotKey());
    // The roll fields are written under upper-case ROLL: names.
    EXPECT_NE(ReadFile(File()).find("ROLL:VK_CODE=90\n"), std::string::npos);
}

TEST_F(PreferencesTest, RecordsSharingLabelsShareValues) {
    // LogonRecord and LogonCaptionRecord share the SERVER and DATABASE labels, so reading one
    // record gets the values written through the other.
    settings_.WriteGroup(LogonRecord{"SRV1", "Sales", "sa", 1, 0}, kKeyPath);
    LogonCaptionRecord caption;
    settings_.ReadGroup(caption, kKeyPath);
    EXPECT_EQ(caption.SERVER, "SRV1");
    EXPECT_EQ(caption.DATABASE, "Sales");
    // No PWD line is written to the file.
    EXPECT_EQ(ReadFile(File()).find("PWD"), std::string::npos);
}

}  // namespace
}  // namespace quillon::settings
