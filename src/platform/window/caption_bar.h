#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace quillon::platform::window {

// The small caption of a tool window, drawn by the program itself so that every window manager
// shows the same thing and a double click on it reaches the program: the title, and a close
// button. Dragging it moves the window through the window manager.
class CaptionBar final : public QWidget {
    Q_OBJECT
public:
    explicit CaptionBar(QWidget* window);

    void SetTitle(const QString& title);
    // Called on a double click with the left button; the window stays where it is.
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* window_;
    QLabel* title_;
    QToolButton* close_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace quillon::platform::window
