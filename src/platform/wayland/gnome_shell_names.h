#pragma once

// The names under which GNOME Shell and the program's extension answer on the session bus.
namespace quillon::platform::wayland::gnome {

inline constexpr const char* kShellService = "org.gnome.Shell";
inline constexpr const char* kShellPath = "/org/gnome/Shell";
inline constexpr const char* kExtensionsInterface = "org.gnome.Shell.Extensions";

inline constexpr const char* kExtensionUuid = "quillon-windows@brackwell";
inline constexpr const char* kWindowsPath = "/org/brackwell/Quillon/Windows";
inline constexpr const char* kWindowsInterface = "org.brackwell.Quillon.Windows";

}  // namespace quillon::platform::wayland::gnome
