#include <string_view>
#include <utility>

#include "platform/desktop/qt_clipboard_paster.h"
#include "platform/wayland/sway_session.h"
#include "platform/wayland/wayland_backends.h"

namespace quillon::platform::wayland {
namespace {

// The clipboard through data control where sway offers it (in order with the keys), else Qt's;
// the keys from the virtual keyboard.
class SwayPaster final : public desktop::ClipboardPaster {
public:
    explicit SwayPaster(WaylandPaster* wayland) : wayland_(wayland), qt_(nullptr) {}

    bool SetClipboardText(std::string_view text) override {
        return wayland_ != nullptr && wayland_->CanSetClipboard() ? wayland_->SetClipboardText(text)
                                                                  : qt_.SetClipboardText(text);
    }
    bool SendPasteKeys() override { return wayland_ != nullptr && wayland_->SendPasteKeys(); }
    bool CanSendKeys() const override { return wayland_ != nullptr; }

private:
    WaylandPaster* wayland_;
    desktop::QtClipboardPaster qt_;
};

class SwayDesktopSession final : public desktop::DesktopSession {
public:
    explicit SwayDesktopSession(std::unique_ptr<SwaySession> session)
        : session_(std::move(session)), paster_(session_->Paster()) {}

    // Hot keys and pasting into other applications work here as on X11.
    bool HasX11() const override { return true; }
    desktop::DesktopServices& Services() override { return session_->Services(); }
    desktop::HotKeyGrabber& HotKeys() override { return session_->HotKeys(); }
    desktop::ClipboardPaster& Paster() override { return paster_; }

private:
    std::unique_ptr<SwaySession> session_;
    SwayPaster paster_;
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
