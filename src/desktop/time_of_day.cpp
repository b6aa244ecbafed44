/*
 * Gives the local time of day in hundredths of a second, offset by one, and the hundredths elapsed
 * between two such values across midnight.
 */
#include "desktop/time_of_day.h"

#include <chrono>
#include <ctime>

namespace quillon::desktop {

namespace {
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;
}

std::int32_t TimeOfDayNow() {
    using std::chrono::system_clock;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const auto sinceSecond = now - system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    // Ranges from 1 to 8640000: 00:00:00.000 gives 1, and 23:59:59.999 gives 8640000.
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
           static_cast<std::int32_t>(hundredths) + 1;
}

std::int32_t HundredthsBetween(std::int32_t earlier, std::int32_t later) {
    const std::int32_t difference = later - earlier;
    // A later value past midnight wraps, so HundredthsBetween(8639990, 5) is 15.
    return difference >= 0 ? difference : difference + kHundredthsPerDay;
}

}  // namespace quillon::desktop
