/*
 * Holds the caption and the texts of notices shown when a Wayland desktop lacks what the hot keys
 * or typing into other windows need. Each text tells the user that chosen names still go to the
 * clipboard. Callers pass one of them to TellOnce, which logs it and shows it in a message box.
 */
#pragma once

#include "platform/core/message_box.h"

namespace quillon::platform::wayland {

// The caption of every notice box.
inline constexpr const char* kNoticeCaption = "Quillon";

// Shown after the program has switched its shell extension on itself, so the user knows how to
// switch it off again.
inline constexpr const char* kGnomeExtensionTurnedOnText =
    "Quillon has turned on its GNOME Shell extension \"Quillon window tracking\". It tells "
    "Quillon which window you work in, so that Quillon can type the names you choose into that "
    "window. You can turn it off in GNOME's Extensions app; Quillon then only puts the names on "
    "the clipboard.";
// Shown when the extension is present but switched off by the user.
inline constexpr const char* kGnomeExtensionOffText =
    "Quillon's GNOME Shell extension \"Quillon window tracking\" is turned off, so Quillon cannot "
    "type into other windows. It still puts the names you choose on the clipboard: paste them "
    "yourself with Ctrl+V, or turn the extension on in GNOME's Extensions app.";
// Shown when the extension cannot run at all, so only manual pasting is left.
inline constexpr const char* kGnomeExtensionMissingText =
    "Quillon's GNOME Shell extension \"Quillon window tracking\" is not installed, or this "
    "version of GNOME Shell does not run it, so Quillon cannot type into other windows. It "
    "still puts the names you choose on the clipboard: paste them yourself with Ctrl+V.";
// Shown when the session lacks remote desktop input or custom shortcuts.
inline constexpr const char* kGnomeServicesMissingText =
    "This GNOME session offers no remote desktop input or no custom shortcuts, so Quillon's "
    "hot keys or its typing into other windows do not work. Quillon still puts the names you "
    "choose on the clipboard: paste them yourself with Ctrl+V.";
// Shown when any of the portals or the window management is missing.
inline constexpr const char* kKdeServicesMissingText =
    "This Plasma session does not offer all of the global shortcuts and remote desktop portals "
    "and the window management that Quillon's hot keys and typing into other windows need. "
    "Quillon still puts the names you choose on the clipboard: paste them yourself with Ctrl+V.";

// Shows the text once per run, and writes it to the log.
void TellOnce(MessageBox& notices, const char* text);

}  // namespace quillon::platform::wayland
