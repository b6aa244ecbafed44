/*
 * Checks ArgumentsOf, which splits a wide command line by the system's quoting rules into UTF-8
 * arguments without the program's own name, and ProgramFolder, which names the folder of the
 * running test program.
 */
#include "platform/win32/win32_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::platform::win32 {
namespace {

TEST(Win32Process, ArgumentsAreSplitByTheSystemsRulesAndComeAsUtf8) {
    struct Case {
        std::wstring_view commandLine;
        std::vector<std::string> expected;
    };
    // In the fifth case a\"b gives a"b, since one backslash before a quote makes the quote
    // literal, and "c\\" gives c\, since two backslashes before a closing quote become one and the
    // quote ends the argument.
    const Case cases[] = {
        {L"", {}},
        {L"quillon.exe", {}},
        {L"\"C:\\Program Files\\Quillon\\quillon.exe\" /NEGXY", {"/NEGXY"}},
        {L"quillon.exe \"two words\"  --help", {"two words", "--help"}},
        {L"quillon.exe a\\\"b \"c\\\\\"", {"a\"b", "c\\"}},
        {L"quillon.exe Z\u00fcrich \u65e5\u672c \U0001F600",
         {"Z\xc3\xbcrich", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArgumentsOf(c.commandLine), c.expected)
            << std::string(c.commandLine.begin(), c.commandLine.end());
    }
}

TEST(Win32Process, TheProgramFolderHoldsTheRunningProgram) {
    const std::filesystem::path folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The file name must match the name of this test's own executable.
    EXPECT_TRUE(std::filesystem::exists(folder / L"win32_process_tests.exe")) << folder;
}

}  // namespace
}  // namespace quillon::platform::win32
