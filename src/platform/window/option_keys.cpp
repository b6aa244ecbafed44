/*
 * Keeps one OptionKeys filter per button group. The first Attach creates it as a direct child of
 * the group, and each Attach installs it on one radio. UpdateTabStops gives tab focus to the
 * checked radio, or to the first radio while none is checked, and no focus to the rest. It runs on
 * every Attach and every toggle. Arrow keys pressed on an attached radio are taken by eventFilter,
 * which clicks the next visible, enabled radio in the group's order, wrapping round, and moves the
 * focus to it.
 */
#include "platform/window/option_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quillon::platform::window {

OptionKeys::OptionKeys(QButtonGroup* group) : QObject(group), group_(group) {
    // Any toggle, by a click or by code, moves the tab stop to the newly checked radio.
    connect(group_, &QButtonGroup::idToggled, this, [this] { UpdateTabStops(); });
}

void OptionKeys::Attach(QButtonGroup* group, QAbstractButton* radio) {
    // Only a direct child is looked up, so a later Attach reuses the filter that the first Attach
    // parented to the group.
    auto* keys = group->findChild<OptionKeys*>(QString(), Qt::FindDirectChildrenOnly);
    if (keys == nullptr) {
        keys = new OptionKeys(group);
    }
    radio->installEventFilter(keys);
    keys->UpdateTabStops();
}

void OptionKeys::UpdateTabStops() {
    const QList<QAbstractButton*> radios = group_->buttons();
    if (radios.isEmpty()) {
        return;
    }
    QAbstractButton* chosen = group_->checkedButton();
    if (chosen == nullptr) {
        chosen = radios.front();
    }
    for (QAbstractButton* radio : radios) {
        radio->setFocusPolicy(radio == chosen ? Qt::TabFocus : Qt::NoFocus);
    }
}

bool OptionKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    int step = 0;
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            return false;
    }
    const QList<QAbstractButton*> radios = group_->buttons();
    const auto index = radios.indexOf(qobject_cast<QAbstractButton*>(watched));
    if (index < 0) {
        return false;
    }
    const auto count = radios.size();
    // At most count - 1 other radios are tried, so the watched radio is never clicked again. The
    // second modulo keeps the index positive when stepping back. Example: count 3, index 0, step
    // -1 gives ((0 - 1) % 3 + 3) % 3 = 2, the last radio.
    for (qsizetype moved = 1; moved < count; ++moved) {
        QAbstractButton* next = radios[((index + step * moved) % count + count) % count];
        if (next->isVisible() && next->isEnabled()) {
            next->click();  // chosen as by a click: the option's reaction follows
            UpdateTabStops();
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // The arrow key is consumed even when no other radio could take the choice.
    return true;
}

}  // namespace quillon::platform::window
