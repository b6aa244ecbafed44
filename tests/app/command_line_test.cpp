/*
 * Checks how ParseCommandLine reads the arguments. /NEGXY needs its slash and the exact word but
 * is found in any letter case and at any position. --front and --roll must be spelled exactly, and
 * the last one given decides the request. Setting the request leaves the other switches alone.
 * HelpText mentions all three switches.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

TEST(CommandLine, NegxyIsFoundAnywhereInAnyLetterCase) {
    struct Case {
        std::vector<std::string> arguments;
        bool expected;
    };
    // "NEGXY" without the slash and "/NEGXY2" with a suffix are the near misses that must stay
    // false.
    const Case cases[] = {
        {{}, false},        {{"/NEGXY"}, true},   {{"x", "/negxy"}, true}, {{"/NegXy", "y"}, true},
        {{"NEGXY"}, false}, {{"/NEGXY2"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).negativePositionsAllowed, c.expected)
            << ::testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, FrontAndRollAskTheRunningCopyAndTheLastOneCounts) {
    struct Case {
        std::vector<std::string> arguments;
        RunningCopyRequest expected;
    };
    // The two cases giving both switches show that order decides: "--front --roll" gives Roll and
    // "--roll --front" gives Front.
    const Case cases[] = {
        {{}, RunningCopyRequest::None},
        {{"--front"}, RunningCopyRequest::Front},
        {{"--roll"}, RunningCopyRequest::Roll},
        {{"/NEGXY", "--roll"}, RunningCopyRequest::Roll},
        {{"--front", "--roll"}, RunningCopyRequest::Roll},
        {{"--roll", "--front"}, RunningCopyRequest::Front},
        // Exact spelling only, like --help: anything else is an ignored argument.
        {{"--FRONT"}, RunningCopyRequest::None},
        {{"-front"}, RunningCopyRequest::None},
        {{"--rollup"}, RunningCopyRequest::None},
        {{"front"}, RunningCopyRequest::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).request, c.expected)
            << ::testing::PrintToString(c.arguments);
    }
    // The other switches stay what they were.
    const CommandLine both = ParseCommandLine({"--roll", "/negxy"});
    EXPECT_TRUE(both.negativePositionsAllowed);
    EXPECT_FALSE(both.showHelp);
}

TEST(CommandLine, HelpDocumentsNegxy) {
    // find returns npos when the text is absent, so each line fails on a switch the help leaves
    // out.
    EXPECT_NE(HelpText("quillon").find("/NEGXY"), std::string::npos);
    EXPECT_NE(HelpText("quillon").find("--front"), std::string::npos);
    EXPECT_NE(HelpText("quillon").find("--roll"), std::string::npos);
}

}  // namespace
}  // namespace quillon::app
