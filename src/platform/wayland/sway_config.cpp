/*
 * Scans a sway configuration line by line for the key combinations bound in its default mode and
 * for its floating minimum size. `set` variables are substituted into binding keys, which are then
 * split at '+' into a combination; braces are counted so that bindings inside other blocks are
 * skipped.
 */
#include "platform/wayland/sway_config.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/wayland/sway_keys.h"

namespace quillon::platform::wayland {
namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream stream{std::string(line)};
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Puts the variables in, the longest name first ($mod must not eat $modifier).
std::string Expanded(std::string text, const std::map<std::string, std::string>& variables) {
    std::vector<const std::pair<const std::string, std::string>*> byLength;
    for (const auto& variable : variables) {
        byLength.push_back(&variable);
    }
    std::sort(byLength.begin(), byLength.end(),
              [](auto* a, auto* b) { return a->first.size() > b->first.size(); });
    for (const auto* variable : byLength) {
        // After a replacement the search resumes past the inserted value, so a value that contains
        // the variable's name is not expanded again.
        for (std::size_t at = text.find(variable->first); at != std::string::npos;
             at = text.find(variable->first, at + variable->second.size())) {
            text.replace(at, variable->first.size(), variable->second);
        }
    }
    return text;
}

// "Mod4+Shift+space" as a combination.
std::optional<HotKeyCombination> CombinationOfKeys(const std::string& keys) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "Mod4+Shift+space" gives parts "Mod4" and "Shift" and key "space"; a trailing '+' leaves the
    // key empty, which gives no combination.
    for (std::size_t plus = keys.find('+'); plus != std::string::npos;
         plus = keys.find('+', start)) {
        parts.push_back(keys.substr(start, plus - start));
        start = plus + 1;
    }
    const std::string key = keys.substr(start);
    if (key.empty()) {
        return std::nullopt;
    }
    return CombinationOfSwayBinding(parts, key);
}

}  // namespace

std::vector<HotKeyCombination> BoundCombinationsOfConfig(std::string_view config) {
    std::map<std::string, std::string> variables;
    std::vector<HotKeyCombination> bound;
    int depth = 0;            // open braces
    int bindBlockDepth = -1;  // depth of the `bindsym {` block we are in, or -1
    auto bind = [&](const std::vector<std::string>& words, std::size_t at) {
        while (at < words.size() && words[at].starts_with("--")) {
            ++at;  // flags: --release, --locked, --no-repeat, --to-code ...
        }
        if (at < words.size()) {
            if (auto combination = CombinationOfKeys(Expanded(words[at], variables))) {
                bound.push_back(*combination);
            }
        }
    };
    std::istringstream lines{std::string(config)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> words = Words(line);
        if (line == "}") {
            // A bindsym block opened at top level records depth 1, which depth reaches once its
            // brace is counted; the "}" met at that depth ends the block. Extra closing braces
            // never take depth below zero.
            if (bindBlockDepth == depth) {
                bindBlockDepth = -1;
            }
            depth = std::max(0, depth - 1);
            continue;
        }
        // Inside a bindsym block each line is a binding with no leading "bindsym" word, so its
        // keys start at word 0.
        if (bindBlockDepth >= 0 && bindBlockDepth == depth) {
            bind(words, 0);
            continue;
        }
        const bool opens = line.back() == '{';
        // Only the first value word is kept, expanded with the variables set before it: `set $mod
        // Mod4` then `set $m $mod` gives $m = "Mod4".
        if (words[0] == "set" && words.size() >= 3 && words[1].starts_with("$")) {
            variables[words[1]] = Expanded(words[2], variables);
        } else if (words[0] == "bindsym" && depth == 0) {
            if (opens) {
                bindBlockDepth = depth + 1;
            } else {
                bind(words, 1);
            }
        }
        if (opens) {
            ++depth;
        }
    }
    return bound;
}

std::string FloatingMinimumSizeOfConfig(std::string_view config) {
    std::string minimum = "0 x 0";
    std::istringstream lines{std::string(config)};
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> words = Words(line);
        // Only exact four-word lines count, so a commented line ("# floating_minimum_size ...")
        // starts with another word; a later match overrides an earlier one.
        if (words.size() == 4 && words[0] == "floating_minimum_size" && words[2] == "x") {
            minimum = words[1] + " x " + words[3];
        }
    }
    return minimum;
}

std::string MinimumWithoutHeight(const std::string& minimum) {
    // Keeps everything before the first " x "; without one, the whole text comes before " x -1".
    return minimum.substr(0, minimum.find(" x ")) + " x -1";
}

}  // namespace quillon::platform::wayland
