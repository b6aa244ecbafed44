/*
 * Computes the main window's layouts as values: each function takes the present boxes or heights
 * and returns new ones without touching a window, and the last two turn the window rectangle into
 * the settings MAIN record and back.
 */
#include "browser/main_layout.h"

#include <cstdint>

#include "settings/settings_records.h"

namespace quillon::browser {

std::optional<SplitLayout> MoveSplit(const SplitLayout& now, int mouseY) {
    // The limits look at the heights before the move, so one fast move may go a little below.
    if (now.details.h <= kListMinimum && mouseY >= now.details.y) {
        return std::nullopt;
    }
    if (now.objects.h <= kListMinimum && mouseY <= now.objects.y + kListMinimum) {
        return std::nullopt;
    }
    SplitLayout next = now;
    // Example: objects from 26 at 55, bar at 80 two high, details from 82 to 172. A mouseY of 100
    // puts the bar at 98, the details from 100 at 72 and the objects at 73, so the list ends one
    // unit inside the bar as in the design.
    next.splitBar.y = mouseY - now.splitBar.h;
    next.details.y = mouseY;
    next.details.h = now.details.Bottom() - mouseY;
    next.objects.h = next.details.y - 1 - now.objects.y;
    return next;
}

SplitLayout RestoreSplit(const SplitLayout& now, int splitY, int windowHeight) {
    SplitLayout next = now;
    next.splitBar.y = splitY;
    // Example: splitY 80 in a window 187 high keeps objects from 26 at 54, puts details from 81 at
    // 91 and the status line at 178.
    next.objects.h = splitY - now.objects.y;
    next.details.y = splitY + 1;
    next.details.h = windowHeight - kDetailReserve - next.details.y;
    next.status.y = windowHeight - kStatusFromBottom;
    return next;
}

SizeDecision ApplySizeRules(const SplitLayout& now, int height, int detailTop, bool detailsShown) {
    SizeDecision decision;
    decision.detailTop = detailTop;
    decision.detailsShown = detailsShown;
    // With detailTop 82 the area needs a height of at least 97; lower, it is hidden and relaid
    // stays empty.
    if (height < detailTop + kDetailReserve) {
        decision.detailsShown = false;
    } else if (!detailsShown) {
        SplitLayout next = now;
        next.splitBar.y = now.objects.Bottom();
        next.details.y = next.splitBar.y + 1;
        next.details.h = height - kDetailReserve - next.details.y;
        next.status.y = height - kStatusFromBottom;
        decision.detailsShown = true;
        decision.relaid = next;
    }
    decision.detailKindsShown = height >= kDetailKindsHeight;
    decision.toolbarShown = height >= kToolbarHeight;
    return decision;
}

Roll ToggleRollHeight(int height, int savedHeight, int designedHeight) {
    if (height > kRolledUpHeight) {
        return {0, height, true};
    }
    // Example: a present height of 10 and a saved one of 187 give a new height of 177.
    const int down = savedHeight - height;
    if (down > 0) {
        return {down, savedHeight, false};
    }
    // Made this low by hand: back to the saved height, or to the designed one without any.
    return {savedHeight > 0 ? savedHeight : designedHeight, savedHeight, false};
}

void SaveMainWindowRect(settings::RegistrySettings& settings, std::string_view key,
                        const Box& window) {
    settings::MainRecord main{
        static_cast<std::uint32_t>(window.x), static_cast<std::uint32_t>(window.y),
        static_cast<std::uint32_t>(window.w), static_cast<std::uint32_t>(window.h)};
    settings.WriteGroup(main, key);
}

std::optional<Box> ReadMainWindowRect(const settings::RegistrySettings& settings,
                                      std::string_view key) {
    settings::MainRecord main;
    settings.ReadGroup(main, key);
    if (main.XPOS == 0 && main.YPOS == 0 && main.WIDTH == 0 && main.HEIGHT == 0) {
        return std::nullopt;
    }
    return Box{static_cast<std::int32_t>(main.XPOS), static_cast<std::int32_t>(main.YPOS),
               static_cast<std::int32_t>(main.WIDTH), static_cast<std::int32_t>(main.HEIGHT)};
}

}  // namespace quillon::browser
