#pragma once

#include <QWidget>
#include <vector>

#include "platform/window/help.h"

namespace quillon::testing {

// Notes each request for the help's contents and the window it came from.
class FakeHelp final : public platform::window::Help {
public:
    void ShowContents(WindowHandle owner) override {
        owners.push_back(reinterpret_cast<QWidget*>(owner));
    }
    std::vector<QWidget*> owners;
};

}  // namespace quillon::testing
