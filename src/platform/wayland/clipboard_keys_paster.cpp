#include "platform/wayland/clipboard_keys_paster.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <utility>

#include "platform/wayland/qt_wayland_display.h"

namespace quillon::platform::wayland {

ClipboardKeysPaster::ClipboardKeysPaster(std::function<bool()> sendKeys)
    : sendKeys_(std::move(sendKeys)) {}

bool ClipboardKeysPaster::SetClipboardText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    if (text.empty()) {
        clipboard->clear(QClipboard::Clipboard);
    } else {
        clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                           QClipboard::Clipboard);
    }
    // Handled before the target takes the keyboard, or the compositor would refuse it.
    RoundTripWithCompositor();
    return true;
}

bool ClipboardKeysPaster::SendPasteKeys() {
    return sendKeys_ ? sendKeys_() : false;
}

bool ClipboardKeysPaster::CanSendKeys() const {
    return static_cast<bool>(sendKeys_);
}

}  // namespace quillon::platform::wayland
