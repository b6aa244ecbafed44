#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace quillon::platform::wayland {

// Synthetic keys on GNOME through Mutter's own RemoteDesktop interface on the session bus (no
// dialog; what GNOME's portal and remote desktop server use). A session is opened at a paste and
// kept while pastes follow each other; GNOME shows its remote desktop indicator while one is
// open, so it is closed after a while without pastes.
class MutterKeys final : public QObject {
    Q_OBJECT
public:
    MutterKeys();
    ~MutterKeys() override;

    // Whether Mutter offers the interface.
    static bool Offered();

    // Ctrl down, V down, V up, Ctrl up; the keys by their symbols, so that Mutter finds them on
    // the current keyboard layout. Returns without waiting for the target.
    bool SendPasteKeys();

private slots:
    void SessionClosed();

private:
    bool Open();
    void Key(unsigned keysym, bool pressed);
    void Close();

    QString session_;
    QTimer idle_;
};

}  // namespace quillon::platform::wayland
