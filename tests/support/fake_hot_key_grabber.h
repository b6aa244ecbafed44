#pragma once

#include <map>
#include <utility>

#include "platform/desktop/hot_key_grabber.h"

namespace quillon::testing {

// Holds registrations in memory; Press does what the platform does on a key press.
class FakeHotKeyGrabber final : public platform::desktop::HotKeyGrabber {
public:
    int Register(WindowId owner, int id, HotKeyCombination combination,
                 PressedHandler onPressed) override {
        if (refuseWith != 0) {
            return refuseWith;
        }
        held[{owner, id}] = {combination, std::move(onPressed)};
        return 0;
    }
    void Unregister(WindowId owner, int id) override { held.erase({owner, id}); }

    void Press(WindowId owner, int id) {
        auto& [combination, handler] = held.at({owner, id});
        handler(id, combination);
    }

    int refuseWith = 0;  // the code every registration fails with; 0 accepts
    std::map<std::pair<WindowId, int>, std::pair<HotKeyCombination, PressedHandler>> held;
};

}  // namespace quillon::testing
