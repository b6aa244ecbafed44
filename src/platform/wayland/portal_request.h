#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quillon::platform::wayland {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

struct PortalAnswer {
    bool answered = false;  // a Response came in time
    unsigned response = 2;  // 0 done, 1 refused by the user, 2 ended otherwise
    QVariantMap results;
};

// Calls a desktop portal method that answers through a Request object, and waits (handling
// events) for its Response, for at most `timeoutMs`. `arguments` are those before the options;
// the options get the request's handle token.
PortalAnswer CallPortal(const QString& interface, const QString& method,
                        const QList<QVariant>& arguments, QVariantMap options, int timeoutMs);

// A token that no other request or session of this run has.
QString NewPortalToken();

}  // namespace quillon::platform::wayland
