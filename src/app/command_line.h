#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon::app {

// What a second invocation asks of the running copy (what the two hot keys do).
enum class RunningCopyRequest { None, Front, Roll };

// What the command line asks for. "/NEGXY" may stand anywhere, in any letter case; other
// arguments are ignored, apart from --help and --version, which print and end the program, and
// --front and --roll, which are passed to the running copy (the last of them counts).
struct CommandLine {
    bool negativePositionsAllowed = false;
    bool showHelp = false;
    bool showVersion = false;
    RunningCopyRequest request = RunningCopyRequest::None;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText(std::string_view programName);

}  // namespace quillon::app
