#include "browser/text_insertion.h"

#include <chrono>
#include <thread>

#include "browser/sql_names.h"
#include "platform/core/text.h"

namespace quillon::browser {

void TrackTargetWindow(WindowId foreground, const std::function<bool(WindowId)>& isOwnWindow,
                       WindowId& target) {
    if (foreground != 0 && !isOwnWindow(foreground)) {
        target = foreground;
    }
}

std::string ObjectText(std::string_view rowText, bool withComma) {
    std::string text(TrimTrailingBlanks(rowText));
    if (withComma) {
        text += ',';
    }
    return text;
}

std::string FieldText(std::string_view alias, std::string_view fieldName, bool withComma) {
    std::string text = TypedFieldName(AliasPart(alias), fieldName);
    if (withComma) {
        text += ',';
    }
    return text;
}

void PasteIntoTarget(std::string_view text, WindowId target,
                     platform::desktop::ClipboardPaster& paster,
                     platform::desktop::DesktopServices& desktop,
                     const std::function<void()>& whileWaiting) {
    // A clipboard that cannot be set does not stop the keys: the target pastes what it held.
    paster.SetClipboardText(TrimTrailingBlanks(text));
    desktop.SetForegroundWindow(target);
    // The window manager hands the keyboard over in its own time: the target is the active window
    // and has the focus only once it has done so, and keys made before would reach the window
    // that still has the keyboard. A target that never takes it gets the keys all the same.
    const auto deadline = std::chrono::steady_clock::now() + kKeyboardHandOver;
    const auto handedOver = [&] {
        return desktop.ForegroundWindow() == target &&
               desktop.BelongsTo(desktop.FocusWindow(), target);
    };
    while (target != 0 && !handedOver() && std::chrono::steady_clock::now() < deadline) {
        if (whileWaiting) {
            whileWaiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    paster.SendPasteKeys();
}

}  // namespace quillon::browser
