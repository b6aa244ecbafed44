// Which desktop services the program chooses from what it sees of the session, and what it says
// when none serve.

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/desktop_session.h"

namespace quillon::platform::desktop {
namespace {

// One session to classify. name labels the generated test, what is printed when the choice
// differs, facts go to ChooseDesktopBackend, and expected is the backend it must return.
struct ChoiceCase {
    // The name generator at the end of the instantiation turns this into the test's name, so it
    // must be unique and use only letters, digits and underscores.
    const char* name;
    const char* what;
    SessionFacts facts;
    DesktopBackend expected;
};

// A parameterised fixture; the instantiation below supplies fifteen sessions.
class DesktopBackendChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DesktopBackendChoice, FollowsOurWindowsThenTheCompositor) {
    // For example, QtOnXwayland has facts {"xcb", "sway", true, true, true} and must still give
    // X11, even with WAYLAND_DISPLAY and SWAYSOCK set, since the Qt platform decides what kind of
    // windows the program has.
    EXPECT_EQ(ChooseDesktopBackend(GetParam().facts), GetParam().expected) << GetParam().what;
}

// Facts in field order: Qt platform, XDG_CURRENT_DESKTOP, WAYLAND_DISPLAY, DISPLAY, SWAYSOCK,
// session bus names.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopBackendChoice,
    ::testing::Values(
        ChoiceCase{"X11Session",
                   "an X11 session",
                   {"xcb", "XFCE", false, true, false, {}},
                   DesktopBackend::X11},
        ChoiceCase{"QtOnXwayland",
                   "Qt on Xwayland inside sway: our windows are X windows",
                   {"xcb", "sway", true, true, true, {}},
                   DesktopBackend::X11},
        ChoiceCase{"XcbWithoutDisplay",
                   "Qt on xcb without a display",
                   {"xcb", "", false, false, false, {}},
                   DesktopBackend::None},
        ChoiceCase{"SwaySocket",
                   "sway names itself by its socket only",
                   {"wayland", "", true, false, true, {}},
                   DesktopBackend::Wlroots},
        ChoiceCase{"SwaySocketBeatsInheritedName",
                   "sway's socket beats a desktop name inherited from the parent session",
                   {"wayland", "KDE", true, false, true, {}},
                   DesktopBackend::Wlroots},
        ChoiceCase{
            "Kde", "KDE Plasma", {"wayland", "KDE", true, false, false, {}}, DesktopBackend::Kde},
        ChoiceCase{"UbuntuGnome",
                   "GNOME as Ubuntu names it",
                   {"wayland", "ubuntu:GNOME", true, false, false, {}},
                   DesktopBackend::Gnome},
        ChoiceCase{"LetterCase",
                   "desktop names in any letter case",
                   {"wayland", "gnome", true, true, false, {}},
                   DesktopBackend::Gnome},
        ChoiceCase{"NameOnlyContainsGnome",
                   "a name that only contains a known one",
                   {"wayland", "GNOME-Flashback", true, false, false, {}},
                   DesktopBackend::None},
        ChoiceCase{"WaylandEgl",
                   "the wayland-egl plugin",
                   {"wayland-egl", "KDE", true, false, false, {}},
                   DesktopBackend::Kde},
        ChoiceCase{"KWinOnBus",
                   "an unnamed desktop with KWin on the bus",
                   {"wayland", "", true, false, false, {"org.freedesktop.DBus", "org.kde.KWin"}},
                   DesktopBackend::Kde},
        ChoiceCase{"GnomeShellOnBus",
                   "an unnamed desktop with GNOME Shell on the bus",
                   {"wayland", "", true, false, false, {"org.gnome.Shell"}},
                   DesktopBackend::Gnome},
        ChoiceCase{"OtherWlroots",
                   "another wlroots compositor",
                   {"wayland", "Hyprland", true, false, false, {}},
                   DesktopBackend::None},
        ChoiceCase{"NoWaylandDisplay",
                   "Qt on Wayland without WAYLAND_DISPLAY (a socket path given otherwise)",
                   {"wayland", "KDE", false, false, false, {}},
                   DesktopBackend::None},
        ChoiceCase{"Offscreen",
                   "Qt's offscreen platform",
                   {"offscreen", "KDE", true, true, true, {}},
                   DesktopBackend::None}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Bus names are asked for only on Wayland when neither SWAYSOCK nor a known desktop name settles
// the choice. An empty or unknown name such as Hyprland needs them; KDE or a sway socket does not,
// and an xcb session never does.
TEST(DesktopBackendChoice, AsksTheBusOnlyWhenNothingElseNamesTheCompositor) {
    EXPECT_TRUE(NeedsBusNames({"wayland", "", true, false, false, {}}));
    EXPECT_TRUE(NeedsBusNames({"wayland", "Hyprland", true, false, false, {}}));
    EXPECT_FALSE(NeedsBusNames({"wayland", "KDE", true, false, false, {}}));
    EXPECT_FALSE(NeedsBusNames({"wayland", "", true, false, true, {}}));
    EXPECT_FALSE(NeedsBusNames({"xcb", "", false, true, false, {}}));
}

// Without Wayland the notice is exactly kNoX11NoticeText, even on the offscreen platform with no
// backend. The Wayland notices are checked by parts: sway's names its socket variable, an unknown
// desktop appears in parentheses, and an empty XDG_CURRENT_DESKTOP shows as (unnamed).
TEST(MissingServicesNotice, NamesWhatIsMissingOnThatDesktop) {
    EXPECT_EQ(
        MissingServicesNotice({"offscreen", "", false, false, false, {}}, DesktopBackend::None),
        kNoX11NoticeText);
    EXPECT_EQ(MissingServicesNotice({"xcb", "", false, true, false, {}}, DesktopBackend::X11),
              kNoX11NoticeText);

    const std::string sway =
        MissingServicesNotice({"wayland", "", true, false, true, {}}, DesktopBackend::Wlroots);
    EXPECT_NE(sway.find("sway's IPC socket (SWAYSOCK)"), std::string::npos) << sway;
    const std::string other = MissingServicesNotice({"wayland", "Hyprland", true, false, false, {}},
                                                    DesktopBackend::None);
    EXPECT_NE(other.find("(Hyprland)"), std::string::npos) << other;
    const std::string unnamed =
        MissingServicesNotice({"wayland", "", true, false, false, {}}, DesktopBackend::None);
    EXPECT_NE(unnamed.find("(unnamed)"), std::string::npos) << unnamed;
    // Every Wayland notice must also offer the manual fallback of pasting with Ctrl+V.
    for (const std::string& text : {sway, other, unnamed}) {
        EXPECT_NE(text.find("paste them yourself with Ctrl+V"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace quillon::platform::desktop
