/*
 * Keeps the current window layer in one global pointer, and names a key-down message by its
 * wParam's virtual-key name from the key table.
 */
#include "platform/core/window_layer.h"

#include "platform/core/virtual_keys.h"

namespace quillon {
namespace {
WindowLayer* gLayer = nullptr;
}

WindowLayer* CurrentWindowLayer() {
    return gLayer;
}

void SetCurrentWindowLayer(WindowLayer* layer) {
    gLayer = layer;
}

std::string WindowLayer::KeyName(const WindowMessage& keyDown) {
    return VirtualKeyName(static_cast<int>(keyDown.wParam));
}

}  // namespace quillon
