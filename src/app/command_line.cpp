/*
 * Turns the program's argument list into a CommandLine record and builds the usage text that
 * --help prints. ParseCommandLine reads each argument once and only sets fields, so the order of
 * arguments matters only between --front and --roll. HelpText joins fixed text and picks its Files
 * section when the program is built, by whether _WIN32 is defined. The two functions share no
 * state.
 */
#include "app/command_line.h"

#include "platform/core/text.h"

namespace quillon::app {

// An empty list, or one with only unknown arguments, returns every field at its default. Repeating
// a flag changes nothing, but --front and --roll overwrite the same field, so "--roll --front"
// ends as Front.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments) {
        // Only /NEGXY is compared without regard to case, so "/negxy" is accepted while "--HELP"
        // or "-H" matches nothing and is ignored.
        if (EqualsIgnoringCase(argument, "/NEGXY")) {
            result.negativePositionsAllowed = true;
        } else if (argument == "--help" || argument == "-h") {
            result.showHelp = true;
        } else if (argument == "--version") {
            result.showVersion = true;
        } else if (argument == "--front") {
            result.request = RunningCopyRequest::Front;
        } else if (argument == "--roll") {
            result.request = RunningCopyRequest::Roll;
        }
    }
    return result;
}

// programName is inserted verbatim after "Usage: "; the option list that follows is the same on
// every platform.
std::string HelpText(std::string_view programName) {
    std::string text = "Usage: ";
    text += programName;
    text +=
        " [/NEGXY] [--front | --roll]\n"
        "\n"
        "Quillon sits beside your SQL editor, lists the catalog of a Microsoft SQL Server\n"
        "database and types the chosen name into the editor you were working in.\n"
        "\n"
        "Options:\n"
        "  /NEGXY     let the main window and the connect window keep negative screen\n"
        "             coordinates (a monitor left of or above the primary one);\n"
        "             accepted anywhere on the command line, in any letter case\n"
        "  --front    bring the running Quillon to the front, or send it back (what\n"
        "             its first hot key does), and exit; starts Quillon when none runs\n"
        "  --roll     roll the running Quillon up or down (its second hot key), and\n"
        "             exit; fails when none runs\n"
        "             (both reach the running copy over the D-Bus session bus, so a\n"
        "             desktop's own shortcut settings can run them)\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Other arguments are ignored.\n"
        "\n"
        "Files:\n";
#ifdef _WIN32
    // Windows build: the settings are described as living in the registry.
    text +=
        "  Preferences, hot keys, the last logon and the window layout are kept in the\n"
        "  registry under HKEY_CURRENT_USER\\SOFTWARE\\Brackwell\\Quillon.\n"
        "  quillon.INI (dialog positions), conns.db (saved connections) and\n"
        "  tAliases.db (table aliases) are kept beside the program when its folder is\n"
        "  writable (a portable copy), otherwise in %LOCALAPPDATA%\\Brackwell\\Quillon;\n"
        "  this is decided once at start-up.\n"
        "  The help file quillon.chm is read beside the program.\n";
#else
    // Every other build: the settings are described as living in the XDG settings file.
    text +=
        "  Preferences, hot keys, the last logon and the window layout are kept in\n"
        "  $XDG_CONFIG_HOME/Brackwell/Quillon.conf (~/.config/Brackwell/Quillon.conf).\n"
        "  quillon.INI (dialog positions), conns.db (saved connections) and\n"
        "  tAliases.db (table aliases) are kept beside the program when its folder is\n"
        "  writable (a portable copy), otherwise in $XDG_DATA_HOME/Brackwell/Quillon\n"
        "  (~/.local/share/Brackwell/Quillon); this is decided once at start-up.\n"
        "  The help file quillon.chm is read beside the program or in\n"
        "  ../share/quillon/ from the program's folder.\n";
#endif
    // Both Files branches end in a newline, so the text can be written out as it is.
    return text;
}

}  // namespace quillon::app
