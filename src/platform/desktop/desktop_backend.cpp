/*
 * Decides which desktop backend serves the session from facts gathered elsewhere, and words the
 * notice shown when none can be had. ChooseDesktopBackend lets Qt's platform plugin decide first;
 * on Wayland it then looks at sway's socket and XDG_CURRENT_DESKTOP, and only after those at the
 * session bus names. NeedsBusNames tells the caller whether the bus names could still change the
 * answer, so busNames should be filled before ChooseDesktopBackend whenever it returns true.
 */
#include "platform/desktop/desktop_backend.h"

#include <algorithm>
#include <string_view>

#include "platform/core/text.h"
#include "platform/desktop/desktop_session.h"

namespace quillon::platform::desktop {
namespace {

// XDG_CURRENT_DESKTOP lists names, most specific first ("ubuntu:GNOME"); any of them counts.
bool NamesDesktop(std::string_view list, std::string_view name) {
    // Example: list "ubuntu:GNOME" and name "GNOME": "ubuntu" fails, the prefix up to and
    // including the colon is dropped, then "GNOME" matches. An empty list is false.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        // With no colon, substr(0, npos) is the whole rest, so the last name is compared before
        // the loop stops.
        if (EqualsIgnoringCase(list.substr(0, colon), name)) {
            return true;
        }
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return false;
}

bool HasBusName(const SessionFacts& facts, std::string_view name) {
    return std::find(facts.busNames.begin(), facts.busNames.end(), name) != facts.busNames.end();
}

DesktopBackend FromEnvironment(const SessionFacts& facts) {
    // The order matters: SWAYSOCK wins even when the desktop names GNOME or KDE, and KDE is tried
    // before GNOME.
    if (facts.swaySocket || NamesDesktop(facts.currentDesktop, "sway")) {
        return DesktopBackend::Wlroots;
    }
    if (NamesDesktop(facts.currentDesktop, "KDE")) {
        return DesktopBackend::Kde;
    }
    if (NamesDesktop(facts.currentDesktop, "GNOME")) {
        return DesktopBackend::Gnome;
    }
    return DesktopBackend::None;
}

bool QtOnWayland(const SessionFacts& facts) {
    // "wayland-egl" and "wayland-brcm" are the same plugin family.
    return facts.qtPlatform.starts_with("wayland") && facts.waylandDisplay;
}

}  // namespace

DesktopBackend ChooseDesktopBackend(const SessionFacts& facts) {
    // Only the exact name "xcb" counts, and X11 also needs DISPLAY to be set.
    if (facts.qtPlatform == "xcb") {
        return facts.x11Display ? DesktopBackend::X11 : DesktopBackend::None;
    }
    if (!QtOnWayland(facts)) {
        return DesktopBackend::None;
    }
    // A backend named by the environment is taken without looking at the bus names.
    if (const DesktopBackend named = FromEnvironment(facts); named != DesktopBackend::None) {
        return named;
    }
    if (HasBusName(facts, "org.kde.KWin")) {
        return DesktopBackend::Kde;
    }
    if (HasBusName(facts, "org.gnome.Shell") || HasBusName(facts, "org.gnome.Mutter.IdleMonitor")) {
        return DesktopBackend::Gnome;
    }
    return DesktopBackend::None;
}

bool NeedsBusNames(const SessionFacts& facts) {
    // True exactly when ChooseDesktopBackend would go on to the bus name checks.
    return QtOnWayland(facts) && FromEnvironment(facts) == DesktopBackend::None;
}

std::string MissingServicesNotice(const SessionFacts& facts, DesktopBackend wanted) {
    // Outside Wayland the shared X11 text is used, whatever `wanted` is.
    if (!QtOnWayland(facts)) {
        return kNoX11NoticeText;
    }
    std::string text;
    if (wanted == DesktopBackend::Wlroots) {
        text =
            "Global hot keys and pasting into other applications go through sway's IPC socket "
            "(SWAYSOCK), and Quillon could not reach it.";
    } else {
        const std::string desktop =
            facts.currentDesktop.empty() ? std::string("unnamed") : facts.currentDesktop;
        text =
            "Global hot keys and pasting into other applications are not available to Quillon "
            "on this Wayland desktop (" +
            desktop + "); they work on X11 and on sway.";
    }
    // Every Wayland notice ends with the same sentence about pasting by hand.
    return text +
           " Quillon still puts the names you choose on the clipboard: paste them yourself "
           "with Ctrl+V.";
}

const char* DesktopBackendName(DesktopBackend backend) {
    switch (backend) {
        case DesktopBackend::X11:
            return "X11";
        case DesktopBackend::Wlroots:
            return "sway";
        case DesktopBackend::Kde:
            return "KDE Plasma";
        case DesktopBackend::Gnome:
            return "GNOME";
        case DesktopBackend::None:
            break;
    }
    // Reached for None and for any value outside the enum.
    return "none";
}

}  // namespace quillon::platform::desktop
