#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quillon::testing {

// Runs `step` on the modal window that comes up next (one other than `current`), once it is
// active, from inside its event loop, so that a test can drive a modal window with real key presses
// and clicks and check what it saw once the window has returned. A window that never comes up
// within `timeoutMs` leaves the flag false; every modal window still open then is closed, so a test
// fails instead of hanging.
inline std::shared_ptr<bool> WhenModal(std::function<void(QWidget*)> step,
                                       QWidget* current = nullptr, int timeoutMs = 10000) {
    auto ran = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, ran, waited, current, timeoutMs, step = std::move(step)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal != nullptr && modal != current && modal->isVisible()) {
                             poll->stop();
                             poll->deleteLater();
                             *ran = true;
                             // Keys reach a window once the window manager has activated it; a
                             // window that is not activated fails the test at its first check of
                             // the keys.
                             static_cast<void>(QTest::qWaitForWindowExposed(modal, 5000));
                             static_cast<void>(QTest::qWaitForWindowActive(modal, 5000));
                             const QPointer<QWidget> guard(modal);
                             step(modal);
                             // A step that stopped early (a failed ASSERT) leaves its window
                             // open: close it, so the test fails instead of hanging.
                             if (!guard.isNull() && guard->isVisible()) {
                                 if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
                                     dialog->reject();
                                 } else {
                                     guard->close();
                                 }
                             }
                             return;
                         }
                         *waited += 10;
                         if (*waited >= timeoutMs) {
                             poll->stop();
                             poll->deleteLater();
                             for (int i = 0; i < 16; ++i) {
                                 QWidget* open = QApplication::activeModalWidget();
                                 if (open == nullptr) {
                                     break;
                                 }
                                 if (auto* dialog = qobject_cast<QDialog*>(open)) {
                                     dialog->reject();
                                 } else {
                                     open->close();
                                 }
                                 QApplication::processEvents();
                             }
                         }
                     });
    poll->start();
    return ran;
}

}  // namespace quillon::testing
