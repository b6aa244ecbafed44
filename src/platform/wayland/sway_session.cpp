#include "platform/wayland/sway_session.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtDebug>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/wayland/sway_config.h"
#include "platform/wayland/sway_tree.h"

namespace quillon::platform::wayland {
namespace {

constexpr std::chrono::milliseconds kStartTimeout{2000};

// The application id Qt gives our windows: the desktop file's name, or else the program's file
// name, after the organisation's domain reversed when there is one. (A dot in it matches any
// character in sway's criteria: close enough.)
std::string QtAppId() {
    QString id = QGuiApplication::desktopFileName();
    if (!id.isEmpty()) {
        if (id.endsWith(QLatin1String(".desktop"))) {
            id.chop(8);
        }
        return id.toStdString();
    }
    id = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    for (const QString& part :
         QCoreApplication::organizationDomain().split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        id.prepend(part + QLatin1Char('.'));
    }
    return id.toStdString();
}

}  // namespace

std::unique_ptr<SwaySession> SwaySession::Connect() {
    const char* path = std::getenv("SWAYSOCK");
    if (path == nullptr) {
        return nullptr;
    }
    std::optional<SwayIpcSocket> commands = SwayIpcSocket::Connect(path);
    std::optional<SwayIpcSocket> events = SwayIpcSocket::Connect(path);
    if (!commands || !events) {
        return nullptr;
    }
    // Subscribed first, then the tree read, so that no change falls between the two.
    const std::optional<std::string> subscribed =
        events->Request(sway_ipc::kSubscribe, R"(["window","binding"])", kStartTimeout);
    if (!subscribed || subscribed->find("true") == std::string::npos) {
        return nullptr;
    }
    std::unique_ptr<SwaySession> session(new SwaySession(std::move(*commands), std::move(*events)));
    const std::optional<std::string> tree =
        session->commands_.Request(sway_ipc::kGetTree, "", kStartTimeout);
    if (!tree) {
        return nullptr;
    }
    session->services_->Reset(WindowsOfTree(*tree));
    return session;
}

SwaySession::SwaySession(SwayIpcSocket commands, SwayIpcSocket events)
    : commands_(std::move(commands)), events_(std::move(events)) {
    services_ = std::make_unique<SwayDesktopServices>(commands_, [this] { ProcessEvents(); });
    const std::optional<std::string> config =
        commands_.Request(sway_ipc::kGetConfig, "", kStartTimeout);
    const std::string configText = config ? ConfigTextOf(*config) : std::string();
    grabber_ =
        std::make_unique<SwayHotKeyGrabber>(commands_, BoundCombinationsOfConfig(configText));
    // Sway keeps floating windows at least 50 pixels high, and a rolled-up main window is only
    // its caption: while the program runs, that minimum height is lifted.
    floatingMinimum_ = FloatingMinimumSizeOfConfig(configText);
    commands_.Request(sway_ipc::kRunCommand,
                      "floating_minimum_size " + MinimumWithoutHeight(floatingMinimum_),
                      kStartTimeout);
    // The program's windows are small tool windows that stay above the user's work, not tiles of
    // the screen; floating, they also keep the size they ask for (the main window rolls up to
    // its caption). A rule for our process applies before each window is first shown. Sway keeps
    // rules until it reads its configuration again: the application id keeps a later process
    // that gets the same number from floating unless it is a copy of this program.
    commands_.Request(sway_ipc::kRunCommand,
                      "for_window [pid=" + std::to_string(getpid()) + " app_id=\"^" + QtAppId() +
                          "$\"] floating enable",
                      kStartTimeout);
    paster_ = WaylandPaster::Connect();
    if (!paster_) {
        qWarning("sway offers no virtual keyboard: chosen names stay on the clipboard.");
    }
    notifier_ = std::make_unique<QSocketNotifier>(events_.Fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SwaySession::ProcessEvents);
}

SwaySession::~SwaySession() {
    commands_.Request(sway_ipc::kRunCommand, "floating_minimum_size " + floatingMinimum_,
                      kStartTimeout);
    notifier_.reset();
    grabber_.reset();  // removes our bindings while the command socket is still open
}

void SwaySession::ProcessEvents() {
    std::vector<SwayMessage> arrived;
    if (!events_.ReadAvailable(arrived) && !reportedLostConnection_) {
        reportedLostConnection_ = true;
        notifier_->setEnabled(false);
        qWarning("The connection to sway was lost: hot keys and pasting stop.");
    }
    for (SwayMessage& message : arrived) {
        queue_.push_back(std::move(message));
    }
    while (!queue_.empty()) {
        const SwayMessage message = std::move(queue_.front());
        queue_.pop_front();
        if (message.type == sway_ipc::kEventWindow) {
            if (const auto event = ParseWindowEvent(message.payload)) {
                services_->HandleWindowEvent(*event);
            }
        } else if (message.type == sway_ipc::kEventBinding) {
            if (const auto event = ParseBindingEvent(message.payload)) {
                grabber_->HandleBindingEvent(*event);
            }
        }
    }
}

}  // namespace quillon::platform::wayland
