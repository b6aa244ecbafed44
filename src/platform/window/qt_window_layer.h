#pragma once

#include <QAbstractItemView>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "platform/core/located_list.h"
#include "platform/core/window_handle.h"

namespace quillon::platform::window {

// A widget as the desktop rules know it. The first handle makes the Qt window layer the current
// one (platform/core/window_layer.h), unless another has been set.
WindowHandle HandleOf(QWidget* widget);
inline QWidget* WidgetOf(WindowHandle handle) {
    return reinterpret_cast<QWidget*>(handle);
}

// A list view (and an optional line edit that shows the typed text) as the list locator sees
// it. The new selection is posted through the window's control events (qt_located_list.cpp).
std::unique_ptr<LocatedList> LocatedListOf(QAbstractItemView* list,
                                           QLineEdit* locatorControl = nullptr);

}  // namespace quillon::platform::window
