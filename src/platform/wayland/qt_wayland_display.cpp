/*
 * Gets the wl_display of Qt's Wayland plugin and makes a blocking round trip to the compositor on
 * a private event queue, leaving Qt's own queue undispatched.
 */
#include "platform/wayland/qt_wayland_display.h"

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>

namespace quillon::platform::wayland {

wl_display* QtWaylandDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        return nullptr;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                                   QByteArrayLiteral("wl_display")))
                             : nullptr;
}

bool RoundTripWithCompositor() {
    wl_display* display = QtWaylandDisplay();
    if (display == nullptr) {
        return false;
    }
    wl_event_queue* queue = wl_display_create_queue(display);
    // The wrapper proxy sends wl_display_sync on the private queue, so the done event arrives
    // there; the callback keeps that queue once the wrapper is gone.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_callback* done = wl_display_sync(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    bool finished = false;
    static const wl_callback_listener kListener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(done, &kListener, &finished);
    int result = 0;
    // Stops when the done event sets finished, or when dispatch fails with a negative result, in
    // which case false is returned.
    while (!finished && result >= 0) {
        result = wl_display_dispatch_queue(display, queue);
    }
    wl_callback_destroy(done);
    wl_event_queue_destroy(queue);
    return finished;
}

}  // namespace quillon::platform::wayland
