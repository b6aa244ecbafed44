// The desktop session of the Windows build: every service is there, so nothing is ever said.

#include "platform/desktop/desktop_session.h"
#include "platform/win32/win32_clipboard_paster.h"
#include "platform/win32/win32_desktop_services.h"
#include "platform/win32/win32_hot_keys.h"

namespace quillon::platform::desktop {
namespace {

class Win32DesktopSession final : public DesktopSession {
public:
    bool HasX11() const override { return true; }  // hot keys and pasting work
    DesktopServices& Services() override { return services_; }
    HotKeyGrabber& HotKeys() override { return hotKeys_; }
    ClipboardPaster& Paster() override { return paster_; }

private:
    win32::Win32DesktopServices services_;
    win32::Win32HotKeyGrabber hotKeys_;
    win32::Win32ClipboardPaster paster_;
};

}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::Create(MessageBox&) {
    return std::make_unique<Win32DesktopSession>();
}

}  // namespace quillon::platform::desktop
