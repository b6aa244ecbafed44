/*
 * Puts text on the main clipboard through Qt.
 */
#include "platform/desktop/qt_clipboard_paster.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace quillon::platform::desktop {

bool QtClipboardPaster::SetClipboardText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    // Empty text clears the clipboard rather than setting an empty string; only
    // QClipboard::Clipboard is touched.
    if (text.empty()) {
        clipboard->clear(QClipboard::Clipboard);
    } else {
        clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                           QClipboard::Clipboard);
    }
    return true;
}

}  // namespace quillon::platform::desktop
