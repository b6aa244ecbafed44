/*
 * Keeps a dialog's placement in an INI section between runs, with ReadNumber turning stored text
 * into an integer. SaveWindowPosition always writes the Maximize and Minimize flags but writes
 * coordinates only for a window in the normal state. In any other state it deletes them, so a
 * window closed maximized leaves no stale rectangle behind. RestoreWindowPosition needs a valid
 * Maximize flag and returns the window to normal before moving it. It applies a size only to a
 * resizable window and maximizes last. ClampWindowPosition is a separate step the caller applies
 * afterwards.
 */
#include "settings/window_position.h"

#include <charconv>
#include <optional>
#include <string>

#include "platform/store/ini_file.h"

namespace quillon::settings {

namespace {

// Yields nothing when the key is missing or when the text is not one whole int: "12px" stops
// early, "" and " 5" fail to parse (from_chars takes no spaces or leading '+'), and "99999999999"
// is out of range.
std::optional<int> ReadNumber(const platform::store::IniFile& ini, std::string_view section,
                              std::string_view key) {
    const auto text = ini.Read(section, key);
    if (!text) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // A value that is not a number counts as missing, rather than moving the window to 0.
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void SaveWindowPosition(platform::store::IniFile& ini, std::string_view section,
                        const PlacedWindow& window) {
    // Both states are taken before anything is written, so the flags and the coordinates describe
    // the same moment.
    const bool maximized = window.IsMaximized();
    const bool minimized = window.IsMinimized();
    // Failures to write are ignored: the window simply opens at its designed place next time.
    ini.Write(section, "Maximize", maximized ? "Yes" : "No");
    ini.Write(section, "Minimize", minimized ? "Yes" : "No");
    const bool normal = !maximized && !minimized;
    // Deleting instead of leaving an old value matters because RestoreWindowPosition applies
    // whatever XPos and YPos it finds.
    const auto writeOrDelete = [&](std::string_view key, bool write, int value) {
        if (write) {
            ini.Write(section, key, std::to_string(value));
        } else {
            ini.Delete(section, key);
        }
    };
    writeOrDelete("XPos", normal, window.X());
    writeOrDelete("YPos", normal, window.Y());
    // A window that cannot be resized loses any stored size, matching RestoreWindowPosition, which
    // never resizes it.
    writeOrDelete("Width", normal && window.IsResizable(), window.Width());
    writeOrDelete("Height", normal && window.IsResizable(), window.Height());
}

void RestoreWindowPosition(const platform::store::IniFile& ini, std::string_view section,
                           PlacedWindow& window) {
    const auto maximize = ini.Read(section, "Maximize");
    // The comparison is exact, so "yes" or "YES" counts as invalid and the window stays where it
    // opened.
    if (!maximize || (*maximize != "Yes" && *maximize != "No")) {
        return;
    }
    // The window goes back to normal first, so the saved coordinates land on the normal rectangle
    // rather than on a maximized one.
    if (*maximize == "No" && window.IsMaximized()) {
        window.ShowNormal();
    }
    // A missing or unparsable coordinate leaves that one axis as it is; the other is still
    // applied.
    if (const auto x = ReadNumber(ini, section, "XPos")) {
        window.SetX(*x);
    }
    if (const auto y = ReadNumber(ini, section, "YPos")) {
        window.SetY(*y);
    }
    // Width and Height are not even read for a fixed-size window, whatever the section holds.
    if (window.IsResizable()) {
        if (const auto width = ReadNumber(ini, section, "Width")) {
            window.SetWidth(*width);
        }
        if (const auto height = ReadNumber(ini, section, "Height")) {
            window.SetHeight(*height);
        }
    }
    // Maximizing comes last, after the normal rectangle is set, so un-maximizing later returns to
    // the saved place. The Minimize flag is never read.
    if (*maximize == "Yes" && !window.IsMaximized()) {
        window.Maximize();
    }
}

// Each axis is handled on its own: a window at (-5, 30) moves to (1, 30), and one at (-5, -2)
// moves to (1, 1).
void ClampWindowPosition(PlacedWindow& window, bool negativePositionsAllowed) {
    if (negativePositionsAllowed || window.IsMaximized()) {
        return;
    }
    if (window.X() < 0) {
        window.SetX(1);
    }
    if (window.Y() < 0) {
        window.SetY(1);
    }
}

}  // namespace quillon::settings
