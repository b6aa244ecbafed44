/*
 * Registers two session-end callbacks for a window with the window layer, dispatching the query
 * message and the end message to the window's hooks.
 */
#include "desktop/session_end_messages.h"

#include "desktop/window_hook.h"
#include "platform/core/window_layer.h"

namespace quillon::desktop {

void ForwardSessionEnd(WindowHandle window) {
    WindowLayer* layer = CurrentWindowLayer();
    if (window == nullptr || layer == nullptr) {
        return;
    }
    layer->OnSessionEnd(
        window, [window] { WindowHook::Dispatch(window, msg::kQueryEndSession, 0, 0); },
        [window] { WindowHook::Dispatch(window, msg::kEndSession, 1, 0); });
}

}  // namespace quillon::desktop
