// The main window's geometry and place among the user's windows: the split bar, the size rules
// of a low window, rolling up and down, bringing to the front and sending back.

#include <QApplication>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QWindow>
#include <algorithm>

#include "browser/main_window.h"
#include "platform/window/caption_bar.h"
#include "platform/window/qt_placed_window.h"
#include "settings/window_position.h"

namespace quillon::browser {

namespace {

// The controls laid over the detail area's rectangle, in the order they are aligned.
inline constexpr std::array<std::string_view, 5> kDetailControls = {
    "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT",
    "?LOC:SPDEFINITION"};

}  // namespace

SplitLayout MainWindow::PresentSplit() const {
    const auto box = [this](std::string_view label) {
        const QRect r = form_->PlacedRect(label);
        return Box{r.x(), r.y(), r.width(), r.height()};
    };
    return {box("?REGIONSPLIT"), box("?LIST_OBJECTS"), box("?LIST_TABLE_COLUMNS"),
            box("?LOC:INFOSTR")};
}

void MainWindow::ApplySplit(const SplitLayout& layout) {
    const auto place = [this](std::string_view label, const Box& b) {
        form_->Place(label, QRect(b.x, b.y, b.w, b.h));
    };
    place("?REGIONSPLIT", layout.splitBar);
    place("?LIST_OBJECTS", layout.objects);
    place("?LIST_TABLE_COLUMNS", layout.details);
    place("?LOC:INFOSTR", layout.status);
    AlignDetailPanes();
    form_->TakePresentAsReference();
}

void MainWindow::AlignDetailPanes() {
    const QRect columns = form_->PlacedRect("?LIST_TABLE_COLUMNS");
    for (const std::string_view label : kDetailControls) {
        form_->Place(label, columns);
    }
}

void MainWindow::ApplySizeRules() {
    const SizeDecision decision =
        browser::ApplySizeRules(PresentSplit(), ClientHeight(), detailTop_, detailsShown_);
    if (decision.relaid) {
        detailsShown_ = true;
        ApplySplit(*decision.relaid);
    }
    detailsShown_ = decision.detailsShown;
    form_->Find("?REGIONSPLIT")->setVisible(detailsShown_);
    form_->Find("?LOC:INFOSTR")->setVisible(detailsShown_);
    for (const char* page : {"?TABTF", "?TABTC", "?TABTI", "?TABTR", "?TABSP"}) {
        if (form_->Find(page)->property("shown").toBool()) {
            ShowPage(page);
        }
    }
    form_->Find("?PANELBTMTOOOLBAR:2")->setVisible(decision.detailKindsShown);
    ShowDetailKinds(decision.detailKindsShown);
    for (const char* label :
         {"?IMAGETBR", "?PANEL1:2", "?PANEL1:3", "?PANEL1:4", "?BUTTONEXIT",
          "?LOC:OBJECTTYPE:RADIO1", "?LOC:OBJECTTYPE:RADIO3", "?BUTTONRECONNECT",
          "?BUTTONPREFERENCES", "?BUTTONHELP", "?PANELBTMTOOOLBAR"}) {
        form_->Find(label)->setVisible(decision.toolbarShown);
    }
}

void MainWindow::SetClientHeight(int units) {
    const int pixels = form_->Units().ToPixelsY(std::max(0, units));
    resize(width(), caption_->height() + pixels);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    caption_->setGeometry(0, 0, width(), caption_->height());
    client_->setGeometry(0, caption_->height(), width(), height() - caption_->height());
    if (auto* grip = findChild<QSizeGrip*>()) {
        const QSize size = grip->sizeHint();
        grip->setGeometry(width() - size.width(), height() - size.height(), size.width(),
                          size.height());
        grip->raise();
        grip->setVisible(client_->height() > size.height());
    }
    if (opened_) {
        ApplySizeRules();
        platform::window::QtPlacedWindow placed(*this);
        settings::ClampWindowPosition(placed, services_.globals.negativePositionsAllowed);
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (opened_) {
        platform::window::QtPlacedWindow placed(*this);
        settings::ClampWindowPosition(placed, services_.globals.negativePositionsAllowed);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->Find("?REGIONSPLIT")) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                splitDrag_ = true;
                return true;
            case QEvent::MouseButtonRelease:
                splitDrag_ = false;
                return true;
            case QEvent::MouseMove:
                if (splitDrag_) {
                    const auto* mouse = static_cast<QMouseEvent*>(event);
                    const QPoint inClient =
                        client_->mapFromGlobal(mouse->globalPosition().toPoint());
                    const int mouseY = form_->Units().FromPixelsY(inClient.y());
                    if (const auto moved = MoveSplit(PresentSplit(), mouseY)) {
                        ApplySplit(*moved);
                        detailTop_ = moved->details.y;
                    }
                }
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

WindowId MainWindow::NativeWindow() const {
    return windowHandle() != nullptr ? static_cast<WindowId>(windowHandle()->winId()) : 0;
}

bool MainWindow::IsActive() {
    auto& desktop = services_.desktop.Services();
    return desktop.BelongsTo(desktop.ForegroundWindow(), NativeWindow());
}

void MainWindow::MakeActive() {
    if (QApplication::activeModalWidget() != nullptr) {
        return;  // disabled by one of its dialogs
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    services_.desktop.Services().SetForegroundWindow(NativeWindow());
}

void MainWindow::MakeInactive() {
    if (QApplication::activeModalWidget() != nullptr || !IsActive()) {
        return;
    }
    auto& desktop = services_.desktop.Services();
    const WindowId below = desktop.NextWindowBelow(NativeWindow());
    if (below != 0) {
        desktop.RaiseWindow(below);
    }
}

// Sends the window back and gives the keyboard to the window the user worked in; or brings it
// forward.
void MainWindow::SetActive(bool active) {
    if (active) {
        MakeActive();
    } else {
        MakeInactive();
        services_.desktop.Services().SetForegroundWindow(services_.globals.GLO_PREVIOUSWINDOW);
    }
}

bool MainWindow::Roll() {
    const browser::Roll roll =
        ToggleRollHeight(ClientHeight(), savedHeight_, kMainDesignedSize.height());
    savedHeight_ = roll.savedHeight;
    SetClientHeight(roll.height);
    return roll.rolledUp;
}

void MainWindow::ToggleFront() {
    SetActive(!IsActive());
}

void MainWindow::ToggleRoll() {
    SetActive(!Roll());
}

// Unlike the hot key, the double click leaves the foreground where it is.
void MainWindow::CaptionDoubleClick() {
    Roll();
}

}  // namespace quillon::browser
