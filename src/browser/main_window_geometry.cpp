// The main window's geometry and place among the user's windows: the pages of the detail area,
// the split bar, the size rules of a low window, rolling up and down, bringing to the front and
// sending back.

#include "browser/main_window_logic.h"
#include "settings/window_position.h"

namespace quillon::browser {

namespace {

// The controls laid over the detail area's rectangle, in the order they are aligned.
inline constexpr std::array<std::string_view, 5> kDetailControls = {
    "?LIST_TABLE_COLUMNS", "?LIST_CONSTRAINTS", "?LIST_TABLE_INDEXES", "?LIST_TABLE_RELAT",
    "?LOC:SPDEFINITION"};

}  // namespace

// The program turns the pages by showing the one control of the page; none while the detail
// area is hidden.
void MainWindowLogic::ShowPage(std::string_view page) {
    page_ = std::string(page);
    for (const auto& [name, control] : kDetailPages) {
        view_.SetShown(control, detailsShown_ && name == page);
    }
}

// The detail kinds are shown while tables and views are listed and the window is high enough.
void MainWindowLogic::ShowDetailKinds(bool heightAllows) {
    const bool shown = heightAllows && loc_.OBJECTTYPE == kTablesAndViews;
    for (const std::string_view radio : kDetailKindRadios) {
        view_.SetShown(radio, shown);
    }
}

SplitLayout MainWindowLogic::PresentSplit() {
    return {view_.PlacedRect("?REGIONSPLIT"), view_.PlacedRect("?LIST_OBJECTS"),
            view_.PlacedRect("?LIST_TABLE_COLUMNS"), view_.PlacedRect("?LOC:INFOSTR")};
}

void MainWindowLogic::ApplySplit(const SplitLayout& layout) {
    view_.Place("?REGIONSPLIT", layout.splitBar);
    view_.Place("?LIST_OBJECTS", layout.objects);
    view_.Place("?LOC:INFOSTR", layout.status);
    for (const std::string_view control : kDetailControls) {
        view_.Place(control, layout.details);
    }
    view_.TakePresentAsReference();
}

void MainWindowLogic::ApplySizeRules() {
    const SizeDecision decision =
        browser::ApplySizeRules(PresentSplit(), view_.ClientHeight(), detailTop_, detailsShown_);
    if (decision.relaid) {
        detailsShown_ = true;
        ApplySplit(*decision.relaid);
    }
    detailsShown_ = decision.detailsShown;
    view_.SetShown("?REGIONSPLIT", detailsShown_);
    view_.SetShown("?LOC:INFOSTR", detailsShown_);
    ShowPage(page_);
    view_.SetShown("?PANELBTMTOOOLBAR:2", decision.detailKindsShown);
    ShowDetailKinds(decision.detailKindsShown);
    for (const std::string_view control : kToolbarControls) {
        view_.SetShown(control, decision.toolbarShown);
    }
}

void MainWindowLogic::ClampPosition() {
    const auto placed = view_.Placement();
    settings::ClampWindowPosition(*placed, services_.globals.negativePositionsAllowed);
}

void MainWindowLogic::Sized() {
    if (opened_) {
        ApplySizeRules();
        ClampPosition();
    }
}

void MainWindowLogic::Moved() {
    if (opened_) {
        ClampPosition();
    }
}

void MainWindowLogic::SplitDragged(int mouseY) {
    if (!splitDrag_) {
        return;
    }
    if (const auto moved = MoveSplit(PresentSplit(), mouseY)) {
        ApplySplit(*moved);
        detailTop_ = moved->details.y;
    }
}

bool MainWindowLogic::IsActive() {
    auto& desktop = services_.desktop.Services();
    return desktop.BelongsTo(desktop.ForegroundWindow(), view_.DesktopWindow());
}

void MainWindowLogic::MakeActive() {
    if (view_.ModalOpen()) {
        return;  // disabled by one of its dialogs
    }
    view_.BringForward();
    services_.desktop.Services().SetForegroundWindow(view_.DesktopWindow());
}

void MainWindowLogic::MakeInactive() {
    if (view_.ModalOpen() || !IsActive()) {
        return;
    }
    auto& desktop = services_.desktop.Services();
    const WindowId below = desktop.NextWindowBelow(view_.DesktopWindow());
    if (below != 0) {
        desktop.RaiseWindow(below);
    }
}

// Sends the window back and gives the keyboard to the window the user worked in; or brings it
// forward.
void MainWindowLogic::SetActive(bool active) {
    if (active) {
        MakeActive();
    } else {
        MakeInactive();
        services_.desktop.Services().SetForegroundWindow(services_.globals.GLO_PREVIOUSWINDOW);
    }
}

// Rolls the window up, or down to its saved height; true when it was rolled up.
bool MainWindowLogic::Roll() {
    const browser::Roll roll =
        ToggleRollHeight(view_.ClientHeight(), savedHeight_, kMainDesignedSize.h);
    savedHeight_ = roll.savedHeight;
    view_.SetClientHeight(roll.height);
    return roll.rolledUp;
}

void MainWindowLogic::ToggleFront() {
    SetActive(!IsActive());
}

void MainWindowLogic::ToggleRoll() {
    SetActive(!Roll());
}

// Unlike the hot key, the double click leaves the foreground where it is.
void MainWindowLogic::CaptionDoubleClick() {
    Roll();
}

}  // namespace quillon::browser
