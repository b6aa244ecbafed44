#pragma once

// sqlcmd's part of a script, read line by line so that line numbers stay: :setvar defines a
// variable, $(Name) anywhere is replaced by its value, :on error is a choice of the tool, and
// other directives (:r reads another file, :connect, ...) are skipped with a warning. An
// undefined variable stops loading, as sqlcmd stops.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"

namespace catalog_server {

class SqlcmdScript {
public:
    // The text with directives blanked and variables replaced; nullopt with `error` set.
    std::optional<std::string> Expand(std::string_view text, const std::string& file,
                                      std::vector<ScriptWarning>& warnings,
                                      std::optional<LoadError>& error);

private:
    bool Directive(std::string_view directive, const std::string& file, int line,
                   std::vector<ScriptWarning>& warnings, std::optional<LoadError>& error);

    std::map<std::string, std::string> variables_;  // upper-case name -> value
};

}  // namespace catalog_server
