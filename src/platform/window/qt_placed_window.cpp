#include "platform/window/qt_placed_window.h"

#include "platform/window/dialog_units.h"

namespace quillon::platform::window {

namespace {

DialogUnits UnitsOf(const QWidget& window) {
    return DialogUnits(window.font());
}

}  // namespace

bool QtPlacedWindow::IsMaximized() const {
    return window_ && window_->isMaximized();
}

bool QtPlacedWindow::IsMinimized() const {
    return window_ && window_->isMinimized();
}

bool QtPlacedWindow::IsResizable() const {
    return window_ && window_->minimumSize() != window_->maximumSize();
}

// Positions are those of the client area: the window manager's frame is not known before the
// window is shown, and a frame position saved from a shown window would be restored as the client
// position, moving the window by its caption's height at every opening.
int QtPlacedWindow::X() const {
    return window_ ? UnitsOf(*window_).FromPixelsX(window_->geometry().x()) : 0;
}

int QtPlacedWindow::Y() const {
    return window_ ? UnitsOf(*window_).FromPixelsY(window_->geometry().y()) : 0;
}

int QtPlacedWindow::Width() const {
    return window_ ? UnitsOf(*window_).FromPixelsX(window_->width()) : 0;
}

int QtPlacedWindow::Height() const {
    return window_ ? UnitsOf(*window_).FromPixelsY(window_->height()) : 0;
}

void QtPlacedWindow::SetX(int x) {
    if (window_) {
        QRect client = window_->geometry();
        client.moveLeft(UnitsOf(*window_).ToPixelsX(x));
        window_->setGeometry(client);
    }
}

void QtPlacedWindow::SetY(int y) {
    if (window_) {
        QRect client = window_->geometry();
        client.moveTop(UnitsOf(*window_).ToPixelsY(y));
        window_->setGeometry(client);
    }
}

void QtPlacedWindow::SetWidth(int width) {
    if (window_) {
        window_->resize(UnitsOf(*window_).ToPixelsX(width), window_->height());
    }
}

void QtPlacedWindow::SetHeight(int height) {
    if (window_) {
        window_->resize(window_->width(), UnitsOf(*window_).ToPixelsY(height));
    }
}

void QtPlacedWindow::Maximize() {
    if (window_) {
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) |
                                Qt::WindowMaximized);
    }
}

void QtPlacedWindow::ShowNormal() {
    if (window_) {
        window_->setWindowState(window_->windowState() &
                                ~(Qt::WindowMaximized | Qt::WindowMinimized));
    }
}

}  // namespace quillon::platform::window
