/*
 * Builds the frame that every dialog shares: window flags from the design, a control form sized in
 * designed units, help keys, and control events routed to React. Run restores the saved position
 * and shows the dialog modally. done saves the position on every close, and designs that ask for
 * it also save it on each move or resize.
 */
#include "dialogs/dialog_frame.h"

#include <QWindow>

#include "platform/window/alert_keys.h"
#include "platform/window/key_codes.h"
#include "platform/window/qt_placed_window.h"
#include "platform/window/qt_window_layer.h"
#include "settings/window_position.h"

namespace quillon::dialogs {

using platform::window::ControlEvent;
using platform::window::ControlEvents;

DialogFrame::DialogFrame(QWidget* parent, const DialogDesign& design, DialogServices& services,
                         std::vector<platform::window::Control> table, std::string_view fontFace)
    : QDialog(parent), design_(design), services_(services) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint;
    if (design.toolLook) {
        // A tool window gets the small caption and no taskbar button.
        flags |= Qt::Tool;
    }
    setWindowFlags(flags);
    setWindowTitle(
        QString::fromUtf8(design.caption.data(), static_cast<qsizetype>(design.caption.size())));
    setFont(platform::window::ControlFont(fontFace, kDesignedPoints));
    form_ =
        new platform::window::Form(*this, std::move(table), QSize(design.size.w, design.size.h));
    form_->SetFont(fontFace, kDesignedPoints);
    const QSize pixels = form_->DesignedPixels();
    // A resizable dialog starts at the designed size; any other is held to it.
    if (design.resizable) {
        resize(pixels);
    } else {
        setFixedSize(pixels);
    }

    // F1 is F12; either shows the help.
    auto* alerts = new platform::window::AlertKeys(this);
    alerts->Alert(this, platform::window::key::kF12);
    alerts->MapKey(platform::window::key::kF1, platform::window::key::kF12);
    connect(alerts, &platform::window::AlertKeys::AlertKey, this, [this](QWidget*, int code) {
        if (code == platform::window::key::kF12) {
            services_.help.ShowContents(platform::window::HandleOf(this));
        }
    });
    connect(ControlEvents::For(this), &ControlEvents::Happened, this,
            [this](QWidget* control, ControlEvent event) { React(control, event); });
}

int DialogFrame::Run() {
    {
        platform::window::QtPlacedWindow placed(*this);
        // Moves made while the position is restored are neither clamped nor saved by
        // PositionChanged.
        placing_ = true;
        settings::RestoreWindowPosition(services_.ini, design_.iniSection, placed);
        placing_ = false;
    }
    // Set only now, so a done or a move before Run saves nothing.
    opened_ = true;
    return exec();
}

void DialogFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reported on every show, once a native window exists.
    if (services_.windowShown && windowHandle() != nullptr) {
        services_.windowShown(static_cast<WindowId>(windowHandle()->winId()));
    }
}

void DialogFrame::done(int result) {
    // Before QDialog::done, so accept, reject and closing all save where the window stood.
    SavePosition();
    QDialog::done(result);
}

void DialogFrame::SavePosition() {
    if (!opened_) {
        return;
    }
    platform::window::QtPlacedWindow placed(*this);
    settings::SaveWindowPosition(services_.ini, design_.iniSection, placed);
}

void DialogFrame::PositionChanged() {
    if (!design_.savesEveryMove || placing_ || !opened_ || !isVisible()) {
        return;
    }
    platform::window::QtPlacedWindow placed(*this);
    // Clamping moves the window and comes back here through moveEvent; placing_ makes that pass
    // return at once.
    placing_ = true;
    settings::ClampWindowPosition(placed, services_.negativePositionsAllowed);
    placing_ = false;
    SavePosition();
}

void DialogFrame::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    PositionChanged();
}

void DialogFrame::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PositionChanged();
}

}  // namespace quillon::dialogs
