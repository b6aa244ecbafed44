// What the main window's logic asks of the window on screen, done with Qt.

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "browser/main_window.h"
#include "platform/window/caption_bar.h"
#include "platform/window/choosers.h"
#include "platform/window/control_events.h"
#include "platform/window/list_format_view.h"
#include "platform/window/qt_placed_window.h"
#include "platform/window/qt_window_layer.h"

namespace quillon::browser {

using platform::window::ControlEvents;

// Carries out with Qt what the main window's logic asks of the window on screen: controls found by
// their labels, focus and selection, cursors, list colours and formats, placement, stacking and
// activation, and work posted to the window's thread. Most methods look a control up through form_
// by its "?" label and act on it directly, while events and row selections go through the
// ControlEvents of client_. Place, PlacedRect and ClientHeight work in the form's units, while
// WindowRect and SetWindowRect use pixels of the whole window, caption included.
QTreeView* MainWindow::List(std::string_view label) const {
    return form_->Find<QTreeView>(label);
}

WindowHandle MainWindow::Handle() {
    return platform::window::HandleOf(this);
}

WindowId MainWindow::DesktopWindow() {
    // Gives 0 while Qt has made no native window yet, so no id exists before the window is first
    // shown.
    return windowHandle() != nullptr ? static_cast<WindowId>(windowHandle()->winId()) : 0;
}

std::vector<WindowId> MainWindow::ProgramWindows() {
    std::vector<WindowId> windows;
    for (QWindow* own : QGuiApplication::allWindows()) {
        // Only windows that already have a platform window are counted, because asking winId of
        // one without it would create it.
        if (own->handle() != nullptr) {
            windows.push_back(static_cast<WindowId>(own->winId()));
        }
    }
    return windows;
}

void MainWindow::ShowWindow(bool onTop) {
    // On top from the start: changing the flag of a shown window would make it a new window.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    show();
}

void MainWindow::PutOnTop() {
    // A window not yet shown keeps its flags here; ShowWindow sets the flag when it first shows
    // it.
    if (testAttribute(Qt::WA_WState_Hidden)) {
        return;
    }
    // Once on top, the window stays there for the rest of the run.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Setting a window flag on a visible widget hides it, so show() brings the window back.
        setWindowFlag(Qt::WindowStaysOnTopHint);
        show();
    }
}

void MainWindow::PostClose() {
    // Queued, so the close runs after the present event handler returns rather than inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::Post(std::function<void()> task) {
    // A queued call runs on the window's thread, and never once the window is gone.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void MainWindow::LetEventsRun(bool waitForMore) {
    // User input is held back while events are pumped, so the user cannot act between the logic's
    // steps; with waitForMore the call blocks until some event arrives.
    QCoreApplication::processEvents(waitForMore ? QEventLoop::ExcludeUserInputEvents |
                                                      QEventLoop::WaitForMoreEvents
                                                : QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::EndProgramNow() {
    // _Exit ends the process at once with status 0, running no destructors and no atexit handlers.
    std::_Exit(0);
}

void MainWindow::Display() {
    form_->Display();
}

void MainWindow::SetShown(std::string_view control, bool shown) {
    form_->Find(control)->setVisible(shown);
}

void MainWindow::Focus(std::string_view control) {
    form_->Find(control)->setFocus();
}

std::string MainWindow::FocusedControl() {
    // Walks up from the focused widget to the first ancestor labelled with '?', stopping at
    // client_; an empty string means the focus is outside the form's labelled controls.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr && widget != client_;
         widget = widget->parentWidget()) {
        if (widget->objectName().startsWith(QLatin1Char('?')) && client_->isAncestorOf(widget)) {
            return widget->objectName().toStdString();
        }
    }
    return {};
}

int MainWindow::SelectedPosition(std::string_view list) {
    return ControlEvents::SelectedPosition(form_->Find<QAbstractItemView>(list));
}

void MainWindow::SelectRow(std::string_view list, int position) {
    ControlEvents::For(client_)->SelectRow(form_->Find<QAbstractItemView>(list), position);
}

void MainWindow::PostEvent(std::string_view control, ControlEvent event) {
    ControlEvents::For(client_)->Post(form_->Find(control), event);
}

void MainWindow::SetWaitCursor(bool on) {
    for (const std::string_view label : kLoadingControls) {
        // The cursor is set on each list's viewport, the area over the rows, where the pointer
        // rests while it waits.
        auto* view = form_->Find<QAbstractScrollArea>(label)->viewport();
        if (on) {
            view->setCursor(Qt::WaitCursor);
        } else {
            view->unsetCursor();
        }
    }
}

void MainWindow::SetListColour(std::string_view list, std::int32_t colour) {
    QTreeView* view = List(list);
    QPalette palette = view->palette();
    // kNoColour goes back to the application palette's base colour; any other number becomes the
    // list's background.
    palette.setColor(QPalette::Base, colour == kNoColour
                                         ? QApplication::palette().color(QPalette::Base)
                                         : platform::window::ColourFromNumber(colour));
    view->setPalette(palette);
}

std::string MainWindow::ListFormat(std::string_view list) {
    return platform::window::ListFormatText(List(list));
}

void MainWindow::ApplyListFormat(std::string_view list, std::string_view format) {
    platform::window::ApplyListFormat(List(list), format);
}

void MainWindow::ApplyFontFace(std::string_view face) {
    form_->ApplyFace(face, kMainDesignedPoints);
}

std::unique_ptr<LocatedList> MainWindow::LocatedListOf(std::string_view list) {
    return platform::window::LocatedListOf(List(list));
}

Box MainWindow::PlacedRect(std::string_view control) {
    const QRect r = form_->PlacedRect(control);
    return {r.x(), r.y(), r.width(), r.height()};
}

void MainWindow::Place(std::string_view control, const Box& units) {
    form_->Place(control, QRect(units.x, units.y, units.w, units.h));
}

void MainWindow::TakePresentAsReference() {
    form_->TakePresentAsReference();
}

int MainWindow::ClientHeight() {
    return form_->PresentSize().height();
}

void MainWindow::SetClientHeight(int units) {
    // A negative height counts as zero; the window becomes the caption bar's height plus the
    // client area in pixels, its width kept.
    const int pixels = form_->Units().ToPixelsY(std::max(0, units));
    resize(width(), caption_->height() + pixels);
}

Box MainWindow::WindowRect() {
    const QRect rect = geometry();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

void MainWindow::SetWindowRect(const Box& pixels) {
    setGeometry(pixels.x, pixels.y, pixels.w, pixels.h);
}

std::unique_ptr<PlacedWindow> MainWindow::Placement() {
    return std::make_unique<platform::window::QtPlacedWindow>(*this);
}

bool MainWindow::ModalOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

void MainWindow::BringForward() {
    // A minimized window is restored first, so that raising and activating it make it visible.
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

}  // namespace quillon::browser
