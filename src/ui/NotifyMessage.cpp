// NotifyMessage: the fire times of the two scheduling forms.
#include "ui/NotifyMessage.h"

namespace ui {

std::tm NotifyMessage::FixedTime(const std::tm& now, int hour) {
    std::tm t{};
    t.tm_year = now.tm_year;
    t.tm_mon = now.tm_mon;
    t.tm_mday = now.tm_mday;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    std::tm normalised = t;
    // Normalises (an hour of 24 or more rolls into the next days, as a date type would refuse
    // to; the value only feeds a no-op, so the roll is harmless).
    if (std::mktime(&normalised) != -1) return normalised;
    return t;
}

std::tm NotifyMessage::LocalTimeOf(std::int64_t ts) {
    const std::time_t t = static_cast<std::time_t>(ts);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void NotifyMessage::NotificationMessageFixedTime(const std::string& message,
                                                 const std::string& title, int hour,
                                                 bool isRepeatDay) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    NotificationMessage(message, title, FixedTime(local, hour), isRepeatDay);
}

void NotifyMessage::NotificationMessageTS(const std::string& message, const std::string& title,
                                          std::int64_t ts, bool isRepeatDay) {
    NotificationMessage(message, title, LocalTimeOf(ts), isRepeatDay);
}

}  // namespace ui
