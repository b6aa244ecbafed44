/*
 * Adapts a Qt item view and an optional line edit to the LocatedList interface. Both are held by
 * QPointer, so each method first checks whether its widget was destroyed and then does nothing.
 * The one connection made for the locator is kept so that a new callback can replace it and the
 * destructor can cut it.
 */
#include "platform/window/qt_window_layer.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/window/control_events.h"

namespace quillon::platform::window {
namespace {

class QtLocatedList final : public LocatedList {
public:
    QtLocatedList(QAbstractItemView* list, QLineEdit* locatorControl)
        : list_(list), locatorControl_(locatorControl) {}
    // Cutting the connection here keeps the callback from running after the adapter is gone while
    // the line edit lives on.
    ~QtLocatedList() override { QObject::disconnect(accepted_); }

    WindowHandle List() const override { return HandleOf(list_.data()); }
    bool Exists() const override { return !list_.isNull(); }

    void SelectPosted(int position) override {
        if (list_.isNull()) {
            return;
        }
        auto* events = ControlEvents::For(list_.data());
        // The selection event is posted only when SelectRow returns true.
        if (events->SelectRow(list_.data(), position)) {
            events->Post(list_.data(), ControlEvent::NewSelection);
        }
    }

    void LetEventsRun() override {
        // Runs pending events, posted ones included, but leaves user input queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    void ShowTyped(std::string_view text) override {
        if (!locatorControl_.isNull()) {
            locatorControl_->setText(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
    }

    void OnLocatorAccepted(std::function<void(std::string text)> accepted) override {
        // A new callback replaces the previous one. An empty callback or a missing line edit
        // leaves none connected.
        QObject::disconnect(accepted_);
        if (locatorControl_.isNull() || !accepted) {
            return;
        }
        QLineEdit* control = locatorControl_.data();
        // The line edit is the context object, so the connection also ends with it. The text
        // reaches the callback as UTF-8 from toStdString.
        accepted_ = QObject::connect(
            control, &QLineEdit::editingFinished, control,
            [control, accepted = std::move(accepted)] { accepted(control->text().toStdString()); });
    }

private:
    QPointer<QAbstractItemView> list_;
    QPointer<QLineEdit> locatorControl_;
    QMetaObject::Connection accepted_;
};

}  // namespace

std::unique_ptr<LocatedList> LocatedListOf(QAbstractItemView* list, QLineEdit* locatorControl) {
    // A null list gives no adapter, while a null line edit is allowed.
    if (list == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtLocatedList>(list, locatorControl);
}

}  // namespace quillon::platform::window
