// The reply queue is swapped out under its lock once per frame and run outside it, so a
// reply thread never waits for a script.
#include "platform/natives/VoiceChatSdk.h"

#include <exception>

namespace natives {

int VoiceChatSdk::addNotificationHandler(uint32_t code, NoticeHandler handler) {
    std::lock_guard lock(registryMutex_);
    const int id = nextHandlerId_++;
    handlers_[code].emplace_back(id, std::move(handler));
    return id;
}

void VoiceChatSdk::removeNotificationHandler(uint32_t code, int id) {
    std::lock_guard lock(registryMutex_);
    auto it = handlers_.find(code);
    if (it == handlers_.end()) return;
    std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
    if (it->second.empty()) handlers_.erase(it);
}

std::size_t VoiceChatSdk::notificationCodes() const {
    std::lock_guard lock(registryMutex_);
    return handlers_.size();
}

void VoiceChatSdk::setLog(LogFn log) {
    std::lock_guard lock(logMutex_);
    log_ = std::move(log);
}

void VoiceChatSdk::logError(const std::string& text) {
    std::lock_guard lock(logMutex_);
    if (log_) log_(text);
}

void VoiceChatSdk::queueReply(std::function<void()> reply) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Item{std::move(reply), 0, {}});
}

void VoiceChatSdk::queueNotice(uint32_t code, VoiceNotice notice) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Item{{}, code, std::move(notice)});
}

std::size_t VoiceChatSdk::queued() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

// A copy of the code's handlers is run, so a handler may add or remove handlers.
void VoiceChatSdk::deliverNotice(uint32_t code, const VoiceNotice& notice) {
    std::vector<NoticeHandler> targets;
    {
        std::lock_guard lock(registryMutex_);
        auto it = handlers_.find(code);
        if (it == handlers_.end()) return;
        for (const auto& entry : it->second) targets.push_back(entry.second);
    }
    for (const NoticeHandler& handler : targets) {
        try {
            handler(notice);
        } catch (const std::exception& e) {
            logError(std::string("voice notification handler failed: ") + e.what());
        }
    }
}

void VoiceChatSdk::update() {
    if (dispatching_) return;  // a handler that pumps the SDK again gets nothing new
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return;
        delivering_.swap(queue_);
    }
    dispatching_ = true;
    for (Item& item : delivering_) {
        if (!item.reply) {
            deliverNotice(item.code, item.notice);
            continue;
        }
        try {
            item.reply();
        } catch (const std::exception& e) {
            logError(std::string("voice reply handler failed: ") + e.what());
        }
    }
    delivering_.clear();
    dispatching_ = false;
}

}  // namespace natives
