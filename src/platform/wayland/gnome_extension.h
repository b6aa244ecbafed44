#pragma once

#include <QString>

namespace quillon::platform::wayland {

enum class ExtensionState {
    Running,      // turned on in GNOME Shell
    TurnedOnNow,  // installed, never offered before: turned on for the user now
    TurnedOff,    // installed, offered once, and turned off since: the user's choice stands
    Missing,      // not installed, or GNOME Shell refuses it
};

// Turns on the program's GNOME Shell extension the first time the program runs in GNOME.
// `offeredMarker` is a file whose presence says that it was offered once already.
ExtensionState EnsureGnomeExtension(const QString& offeredMarker);

// Where the program notes that it turned its extension on once.
QString DefaultExtensionMarker();

}  // namespace quillon::platform::wayland
