/*
 * Draws a tool window's caption: a bold title in the highlighted-text colour, on a
 * highlight-coloured background that follows whether the window is active, and a close button that
 * closes the window. A left press arms a drag, and a drag past the system's drag distance hands
 * the move to the window manager. A left double click goes to onDoubleClick.
 */
#include "platform/window/caption_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace quillon::platform::window {

CaptionBar::CaptionBar(QWidget* window) : QWidget(window), window_(window) {
    setObjectName(QStringLiteral("?CAPTION"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);
    title_ = new QLabel(this);
    QFont small = title_->font();
    small.setBold(true);
    title_->setFont(small);
    title_->setForegroundRole(QPalette::HighlightedText);
    layout->addWidget(title_, 1);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("?CAPTIONCLOSE"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    // Because the button takes no focus, clicking it leaves the focus on the window's control.
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setToolTip(tr("Close"));
    connect(close_, &QToolButton::clicked, window_, &QWidget::close);
    layout->addWidget(close_);
    setFixedHeight(title_->sizeHint().height() + 4);
    setAutoFillBackground(false);
}

void CaptionBar::SetTitle(const QString& title) {
    title_->setText(title);
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    // The move starts only once the mouse really drags, so that a double click stays a click.
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressedAt_).manhattanLength() >=
            QApplication::startDragDistance() &&
        window_->windowHandle() != nullptr) {
        // Cleared first so that one press starts one system move.
        pressed_ = false;
        window_->windowHandle()->startSystemMove();
    }
}

void CaptionBar::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick();
        event->accept();
        return;
    }
    // Other buttons, or a double click with no callback set, fall back to the widget's default
    // handling.
    QWidget::mouseDoubleClickEvent(event);
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool active = window_->isActiveWindow();
    painter.fillRect(rect(), palette().color(active ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
}

}  // namespace quillon::platform::window
