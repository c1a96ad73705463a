// Local notifications: the fire times are worked out, but this client schedules nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace ui {

class NotifyMessage {
public:
    static void InitNotification() {}
    // Today (local clock) at hour:00:00, handed to NotificationMessage.
    static void NotificationMessageFixedTime(const std::string& message, const std::string& title,
                                             int hour, bool isRepeatDay);
    // The local time of ts seconds after 1970-01-01 00:00 UTC, handed to NotificationMessage.
    static void NotificationMessageTS(const std::string& message, const std::string& title,
                                      std::int64_t ts, bool isRepeatDay);
    // No effect in this client.
    static void NotificationMessage(const std::string& /*message*/, const std::string& /*title*/,
                                    const std::tm& /*newDate*/, bool /*isRepeatDay*/) {}
    static void CleanNotification() {}
    static void CleanNotificationDelay() {}

    // The fire-time rules, for the operations above and their tests. `now` is a local time.
    static std::tm FixedTime(const std::tm& now, int hour);
    static std::tm LocalTimeOf(std::int64_t ts);
};

}  // namespace ui
