#pragma once

// What the Windows program knows of its own process: where its file lives, its command line as
// UTF-8, and a place to print to although it is a windowed program without a console.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform::win32 {

// The folder of the program's file; empty when the system does not tell it.
std::filesystem::path ProgramFolder();

// The arguments after the program's name, split by the system's own rules (CommandLineToArgvW:
// quotes, backslashes before quotes) and converted to UTF-8.
std::vector<std::string> ArgumentsOf(std::wstring_view commandLine);
std::vector<std::string> CommandLineArguments();

// Prints text for the one who started the program: to its standard output when the starter
// gave one (a pipe or a file, as a shell's redirection or Wine does), else to the console of the
// parent process (cmd, PowerShell), else in a message box with `caption`. A windowed program
// gets no console of its own, and cmd does not wait for it, so on a console the text follows
// the prompt.
void PrintForStarter(std::string_view caption, std::string_view text);

}  // namespace quillon::platform::win32
