#pragma once

#include <QButtonGroup>
#include <QObject>

class QAbstractButton;

namespace quillon::platform::window {

// An option (radios in a QButtonGroup) as the keyboard meets it on the desktop the program was
// designed for: Tab and Shift+Tab stop at the chosen radio alone (the first one while none is
// chosen), and the arrow keys choose the next or the previous radio, round the group, as a click
// does, taking the focus with them.
class OptionKeys final : public QObject {
public:
    // Adds `radio`, already in `group`, to the keys of its group.
    static void Attach(QButtonGroup* group, QAbstractButton* radio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OptionKeys(QButtonGroup* group);
    void UpdateTabStops();

    QButtonGroup* group_;
};

}  // namespace quillon::platform::window
