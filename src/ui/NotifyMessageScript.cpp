// NotifyMessage for scripts: the six operations (this client schedules nothing).
#include "platform/script/Registry.h"
#include "ui/NotifyMessage.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

// Scripts hand the date as seconds since 1970 (local time is worked out here).
void notificationMessage(const std::string& message, const std::string& title, std::int64_t at,
                         bool isRepeatDay) {
    NotifyMessage::NotificationMessage(message, title, NotifyMessage::LocalTimeOf(at), isRepeatDay);
}

}  // namespace

void registerNotifyMessage(script::Registry& r) {
    using N = NotifyMessage;
    r.library("NotifyMessage", "Local notifications (no effect in this client)")
        .function<&N::InitNotification>("InitNotification", "Does nothing")
        .function<&N::NotificationMessageFixedTime>(
            "NotificationMessageFixedTime", "(message, title, hour, repeat): today at hour:00")
        .function<&N::NotificationMessageTS>("NotificationMessageTS",
                                             "(message, title, ts, repeat): at ts seconds")
        .function<&notificationMessage>("NotificationMessage",
                                        "(message, title, ts, repeat): does nothing")
        .function<&N::CleanNotification>("CleanNotification", "Does nothing")
        .function<&N::CleanNotificationDelay>("CleanNotificationDelay", "Does nothing")
        .end();
}

}  // namespace ui
