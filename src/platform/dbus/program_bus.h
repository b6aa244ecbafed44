#pragma once

// The running program's own D-Bus interface on the session bus: a second invocation
// (`quillon --front`, `quillon --roll`, which a desktop's own shortcut settings can run) asks the
// running copy to do what its two hot keys do.

#include <QObject>
#include <functional>

namespace quillon::platform::dbus {

inline constexpr const char* kProgramService = "org.brackwell.Quillon";
inline constexpr const char* kProgramPath = "/org/brackwell/Quillon";
inline constexpr const char* kProgramInterface = "org.brackwell.Quillon";

enum class ProgramAction { Front, Roll };

enum class AskResult {
    Done,        // the running copy did it
    NotReady,    // a copy runs, but its main window is not open yet (the connect window is)
    NotRunning,  // no copy holds the name on the session bus
    NoBus,       // no session bus to ask on
};

// Asks the copy that holds the program's name on the session bus; waits for its answer.
AskResult AskRunningCopy(ProgramAction action);

// The serving side. The first copy that publishes holds the name; a later one does not.
class ProgramBus final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brackwell.Quillon")
public:
    ProgramBus();
    ~ProgramBus() override;

    // True when this copy now answers on the bus.
    bool Publish();
    // The actions while the main window is open; empty functions before and after.
    void SetActions(std::function<void()> front, std::function<void()> roll);

public slots:
    // Each answers false while there is no main window to act on.
    bool Front();
    bool Roll();

private:
    bool published_ = false;
    std::function<void()> front_;
    std::function<void()> roll_;
};

}  // namespace quillon::platform::dbus
