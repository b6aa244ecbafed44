#pragma once

#include <QWidget>

#include "platform/core/window_handle.h"

namespace quillon::platform::window {

// A widget as the desktop rules know it. The first handle makes the Qt window layer the current
// one (platform/core/window_layer.h), unless another has been set.
WindowHandle HandleOf(QWidget* widget);
inline QWidget* WidgetOf(WindowHandle handle) {
    return reinterpret_cast<QWidget*>(handle);
}

}  // namespace quillon::platform::window
