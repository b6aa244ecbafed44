#pragma once

#include <QAbstractItemView>
#include <QLineEdit>
#include <memory>

#include "platform/core/located_list.h"

namespace quillon::platform::window {

// A Qt list view (and an optional line edit that shows the typed text) as the list locator
// sees it. The new selection is posted through the window's control events.
std::unique_ptr<LocatedList> LocatedListOf(QAbstractItemView* list,
                                           QLineEdit* locatorControl = nullptr);

}  // namespace quillon::platform::window
