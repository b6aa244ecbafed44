#pragma once

// Typing a chosen name into the application the user works in: which window receives it, the
// text each key produces, and the insertion through the clipboard and the paste keys.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/window_id.h"
#include "platform/desktop/clipboard_paster.h"
#include "platform/desktop/desktop_services.h"

namespace quillon::browser {

// Keeps `target` on the last foreground window that is none of the program's own: neither the
// main window nor a dialog of it, so that a name chosen right after closing a dialog still
// reaches the editor.
void TrackTargetWindow(WindowId foreground, const std::function<bool(WindowId)>& isOwnWindow,
                       WindowId& target);

// The text of a row of the object list: the row's typed text (ObjectRow::TYPED_TEXT), with ","
// after it on Ctrl.
std::string ObjectText(std::string_view rowText, bool withComma);
// The text of a field: "alias.name" when the table has an alias, else the name, each part
// bracketed where it needs it (sql_names.h); "," on Ctrl.
std::string FieldText(std::string_view alias, std::string_view fieldName, bool withComma);

// How long the paste keys wait for the target to have the keyboard.
inline constexpr std::chrono::milliseconds kKeyboardHandOver{2000};

// Puts the text, without trailing blanks, on the clipboard, brings `target` forward and, once it
// has the keyboard (or after kKeyboardHandOver), sends the paste keys; `whileWaiting` runs
// between the looks at the keyboard (the window's timers and posted events). It does not wait
// for the target to paste.
void PasteIntoTarget(std::string_view text, WindowId target,
                     platform::desktop::ClipboardPaster& paster,
                     platform::desktop::DesktopServices& desktop,
                     const std::function<void()>& whileWaiting = {});

}  // namespace quillon::browser
