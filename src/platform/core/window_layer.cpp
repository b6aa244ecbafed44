#include "platform/core/window_layer.h"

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

}  // namespace quillon
