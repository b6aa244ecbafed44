#include "platform/window/qt_message_box.h"

#include <QApplication>

namespace quillon::platform::window {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtMessageBox::QtMessageBox(QWidget* parent, QMessageBox::Icon icon)
    : parent_(parent), icon_(icon) {}

void QtMessageBox::Show(std::string_view caption, std::string_view text) {
    // Without a parent of its own the box belongs to the window the user is in, so that it
    // stands in front of the program's windows, which stay on top of everything else.
    QWidget* owner = parent_.data();
    if (owner == nullptr) {
        owner = QApplication::activeModalWidget();
    }
    if (owner == nullptr) {
        owner = QApplication::activeWindow();
    }
    QMessageBox box(icon_, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok, owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextFormat(Qt::PlainText);  // the text is shown as written, never as markup
    box.exec();
}

}  // namespace quillon::platform::window
