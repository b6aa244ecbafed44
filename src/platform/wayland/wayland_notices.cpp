/*
 * Logs and shows a notice only on the first call of a run; one flag covers every text, so later
 * calls do nothing.
 */
#include "platform/wayland/wayland_notices.h"

#include <QtDebug>
#include <atomic>

namespace quillon::platform::wayland {

void TellOnce(MessageBox& notices, const char* text) {
    static std::atomic<bool> told{false};
    if (told.exchange(true)) {
        return;
    }
    qInfo("%s", text);
    notices.Show(kNoticeCaption, text);
}

}  // namespace quillon::platform::wayland
