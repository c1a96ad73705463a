// A voice-chat SDK whose replies are scripted by the test and queued from a reply thread of
// its own, as a real SDK's are; every operation is recorded as one line.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/natives/VoiceChatSdk.h"

namespace sdk::test {

// Plays the voice SDK for tests: an operation records its line on the calling thread, copies the
// scripted reply and gives a job to a private worker thread. The worker hands the reply to
// queueReply, so handlers are never called directly from inside the operation. The job queue and
// its two flags are shared under one mutex. A test sets the reply fields before it starts an
// operation, and calls settle() to know that the worker has queued the replies before it goes on.
class ScriptedVoiceSdk : public natives::VoiceChatSdk {
public:
    // The worker may enter run() at once, so the mutex, conditions, queue and flags must already
    // exist. They do because thread_ is declared after them.
    ScriptedVoiceSdk() : thread_([this] { run(); }) {}
    ~ScriptedVoiceSdk() override {
        {
            std::lock_guard lock(mutex_);
            // The flag is set under the mutex so that the worker can't miss the wake-up between
            // testing its condition and going to sleep.
            stop_ = true;
        }
        wake_.notify_all();
        // The worker empties the queue before it leaves, so the join also waits for jobs still
        // pending. Members must not be destroyed while it runs.
        thread_.join();
    }

    // What the next replies hold.
    int initCode = 0;
    natives::VoiceLoginResp loginReply;
    natives::VoiceStopRecordResp stopReply;
    natives::VoiceUploadResp uploadReply;
    natives::VoiceSpeechResp speechReply;
    natives::VoicePlayResp playReply;
    natives::VoiceDownloadResp downloadReply;

    // Written without a lock, so operations must come from one thread and the jobs must not touch
    // it.
    std::vector<std::string> calls;  // main thread

    int initialise(int context, uint32_t appId, const std::string& path, bool test,
                   bool overseas) override {
        record("initialise", {std::to_string(context), std::to_string(appId), path,
                              std::to_string(test), std::to_string(overseas)});
        return initCode;
    }
    void login(const std::string& account, const std::string& serverId,
               const std::vector<std::string>& wildcards, int readStatus,
               LoginHandler handler) override {
        // at() throws if the bridge passes fewer than two wildcards, so a short list fails the
        // test instead of reading past the end.
        record("login",
               {account, serverId, wildcards.at(0), wildcards.at(1), std::to_string(readStatus)});
        // The reply is copied when the call is made. Changing loginReply afterwards affects later
        // logins but not this one.
        later([this, handler, r = loginReply] { queueReply([handler, r] { handler(r); }); });
    }
    void logout() override { record("logout", {}); }
    void setRecordInfo(bool volume) override { record("setRecordInfo", {std::to_string(volume)}); }
    int startRecord(const std::string& path, int speech, const std::string& ext) override {
        record("startRecord", {path, std::to_string(speech), ext});
        return 7;
    }
    void stopRecord(StopHandler stop, UploadHandler upload, SpeechHandler speech) override {
        record("stopRecord", {});
        // One stop yields three replies. They are queued from a single job, so stop, upload and
        // speech keep this order and no other job's replies come between them.
        later([=, this, s = stopReply, u = uploadReply, t = speechReply] {
            queueReply([stop, s] { stop(s); });
            queueReply([upload, u] { upload(u); });
            queueReply([speech, t] { speech(t); });
        });
    }
    void startPlay(const std::string& path, const std::string& url, const std::string& ext,
                   PlayHandler handler) override {
        record("startPlay", {path, url, ext});
        later([this, handler, r = playReply, ext] {
            // The lambda is mutable because it overwrites `ext` in its own copy: the reply echoes
            // the caller's value, whatever playReply.ext holds.
            queueReply([handler, r, ext]() mutable {
                r.ext = ext;
                handler(r);
            });
        });
    }
    void stopPlay() override { record("stopPlay", {}); }
    void setSpeechLanguage(int in, int out) override {
        record("setSpeechLanguage", {std::to_string(in), std::to_string(out)});
    }
    void speechFile(const std::string& path, const std::string& ext, SpeechHandler handler,
                    int type, const std::string& url) override {
        record("speechFile", {path, ext, std::to_string(type), url});
        later([this, handler, r = speechReply] { queueReply([handler, r] { handler(r); }); });
    }
    void upload(const std::string& path, const std::string& fileId,
                UploadHandler handler) override {
        record("upload", {path, fileId});
        later([this, handler, r = uploadReply] { queueReply([handler, r] { handler(r); }); });
    }
    void download(const std::string& url, const std::string& dir, const std::string& fileId,
                  DownloadHandler handler) override {
        record("download", {url, dir, fileId});
        later([this, handler, r = downloadReply] { queueReply([handler, r] { handler(r); }); });
    }

    // Queues `n` volume notifications from the reply thread.
    void volumes(std::vector<int> levels) {
        later([this, levels] {
            for (int v : levels)
                queueNotice(natives::kRecordVolumeNotify, natives::VoiceVolumeNotify{v});
        });
    }
    // Waits until the reply thread has queued everything asked of it so far.
    void settle() {
        // This covers queueing alone; it does not itself run the handlers.
        std::unique_lock lock(mutex_);
        // A job leaves the queue before it runs, so an empty queue is not enough: without busy_
        // the wait could end while the last job is still queueing its replies.
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void record(const std::string& op, const std::vector<std::string>& args) {
        std::string line = op + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
        calls.push_back(line + ")");
    }
    void later(std::function<void()> job) {
        {
            // The lock ends before the notify, so the woken worker doesn't at once block on a
            // mutex still held here.
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // The wait ends for a job or for a stop. With an empty queue it can only be the stop,
            // so pending jobs are finished before the thread ends.
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // Jobs run unlocked so that other threads can add jobs meanwhile. busy_ was set before
            // the unlock, which leaves no gap in which settle() sees an idle worker.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    // Must stay the last member, since starting it uses everything declared above.
    std::thread thread_;
};

}  // namespace sdk::test
