#include <utility>

#include "platform/desktop/qt_clipboard_paster.h"
#include "platform/wayland/sway_session.h"
#include "platform/wayland/wayland_backends.h"

namespace quillon::platform::wayland {
namespace {

class SwayDesktopSession final : public desktop::DesktopSession {
public:
    explicit SwayDesktopSession(std::unique_ptr<SwaySession> session)
        : session_(std::move(session)),
          paster_(session_->Keyboard() != nullptr ? std::function<bool()>([this] {
              return session_->Keyboard()->SendPasteKeys();
          })
                                                  : std::function<bool()>()) {}

    // Hot keys and pasting into other applications work here as on X11.
    bool HasX11() const override { return true; }
    desktop::DesktopServices& Services() override { return session_->Services(); }
    desktop::HotKeyGrabber& HotKeys() override { return session_->HotKeys(); }
    desktop::ClipboardPaster& Paster() override { return paster_; }

private:
    std::unique_ptr<SwaySession> session_;
    desktop::QtClipboardPaster paster_;
};

}  // namespace

std::unique_ptr<desktop::DesktopSession> MakeSwayDesktopSession() {
    std::unique_ptr<SwaySession> session = SwaySession::Connect();
    if (!session) {
        return nullptr;
    }
    return std::make_unique<SwayDesktopSession>(std::move(session));
}

}  // namespace quillon::platform::wayland
