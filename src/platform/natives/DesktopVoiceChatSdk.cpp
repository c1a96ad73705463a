// Threads: the capture thread feeds the recording (and the volume notifications), the reply
// worker encodes, uploads, downloads and recognises, the playback worker plays. None of them
// calls a handler: every reply goes through the queue.
#include "platform/natives/DesktopVoiceChatSdk.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/natives/VoiceAudio.h"

namespace natives {

namespace {
constexpr std::size_t kChunk = kVoiceRate / 10;  // volume is reported every 100 ms

std::string text(const VendorJson& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int code(const VendorJson& doc) {
    const std::string c = text(doc, "code");
    // A missing code gives -1, so it cannot be mistaken for 0, the result that means success.
    return c.empty() ? -1 : std::atoi(c.c_str());
}
// A file id as a file name: other characters become '_'.
std::string safeName(std::string name) {
    // "a/b.c" becomes "a_b_c": separators and dots vanish, so the id stays a single path
    // component. The cast matters because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name.empty() ? "voice" : name;
}
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    // str() on the moved stream can hand over its buffer instead of copying the file's bytes
    // again.
    return std::move(data).str();
}
}  // namespace

DesktopVoiceChatSdk::DesktopVoiceChatSdk(DesktopVoiceOptions options)
    : options_(std::move(options)), recognizer_(options_.speech) {
    // Playback calls the sink without a null check, so a missing one is replaced here by the
    // member ownSink_.
    if (!options_.sink) options_.sink = &ownSink_;
    const std::string url = options_.vendorUrl;
    // Made by the first job on the reply worker, ahead of every job that uses client_. Other
    // threads must not touch it; playNow makes its own client for that reason.
    worker_.post([this, url] { client_ = std::make_unique<VendorClient>(url); });
}

DesktopVoiceChatSdk::~DesktopVoiceChatSdk() {
    // Both flags go up before the join: capture() leaves its loop at the next chunk and a running
    // play is told to end. A std::thread destroyed while still joinable would terminate the
    // program.
    stopCapture_ = true;
    stopPlayback_ = true;
    if (captureThread_.joinable()) captureThread_.join();
}

void DesktopVoiceChatSdk::settle() {
    // Waits for the two workers but not for the capture thread, which runs until its file ends or
    // stopRecord is called.
    worker_.drain();
    playback_.drain();
}

int DesktopVoiceChatSdk::initialise(int, uint32_t, const std::string& path, bool, bool) {
    std::error_code ec;
    // A directory that already exists is no error, so calling this again succeeds. Until it has
    // succeeded once, startRecord refuses with NotInitialised.
    std::filesystem::create_directories(path, ec);
    if (ec) return 1;
    initialised_ = true;
    return 0;
}

void DesktopVoiceChatSdk::login(const std::string& account, const std::string& serverId,
                                const std::vector<std::string>&, int, LoginHandler handler) {
    worker_.post([this, account, serverId, handler] {
        const VendorJson r =
            client_->postJson("/vendor/voice/login", {{"account", account}, {"server", serverId}});
        VoiceLoginResp resp{code(r), text(r, "msg"), 0, text(r, "nickname")};
        if (resp.result == 0) {
            // Parsed as an unsigned 64-bit number, since ids may exceed the range of int; a
            // missing id gives 0.
            resp.userId = std::strtoull(text(r, "userid").c_str(), nullptr, 10);
            loggedIn_ = true;
        }
        queueReply([handler, resp] { handler(resp); });
    });
}

void DesktopVoiceChatSdk::logout() {
    // Changes the local flag only; the server is not told.
    loggedIn_ = false;
}

int DesktopVoiceChatSdk::startRecord(const std::string& path, int, const std::string& ext) {
    if (!initialised_) return VoiceRecordCode::NotInitialised;
    // The thread stays joinable after it has run through the file, so a new recording is refused
    // until stopRecord has joined it.
    if (captureThread_.joinable()) return VoiceRecordCode::Busy;
    std::string error;
    auto mic =
        options_.microphoneWav.empty() ? std::nullopt : readSound(options_.microphoneWav, error);
    if (!mic) return VoiceRecordCode::NoMicrophone;
    {
        std::lock_guard lock(recordMutex_);
        // Must be in place before the thread starts, because capture() uses recording_ without
        // testing it for null.
        recording_ = std::make_unique<Recording>(Recording{path, ext, {}});
    }
    // Lowered before the thread starts; left over from the last stopRecord, it would end the
    // capture before its first chunk.
    stopCapture_ = false;
    captureThread_ = std::thread(&DesktopVoiceChatSdk::capture, this,
                                 resample(mic->samples, mic->rate, kVoiceRate));
    return VoiceRecordCode::Started;
}

// The microphone hears the file once, at the configured pace, then silence.
void DesktopVoiceChatSdk::capture(std::vector<float> microphone) {
    // The flag is read once per chunk, so a stop waits for at most the chunk in progress. Samples
    // not yet reached are not recorded.
    for (std::size_t at = 0; at < microphone.size() && !stopCapture_; at += kChunk) {
        // The last chunk may be shorter: with chunks of 100, 250 samples would go in as 100, 100
        // and 50.
        const std::size_t n = std::min(kChunk, microphone.size() - at);
        std::span<const float> chunk(microphone.data() + at, n);
        // At pace 1 a full chunk waits 100 ms, as long as it sounds; at 0.5 it waits 50 ms. At 0
        // the whole file is taken without waiting.
        if (options_.microphonePace > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(
                options_.microphonePace * static_cast<double>(n) / kVoiceRate));
        {
            // Held for the append alone, not during the sleep above.
            std::lock_guard lock(recordMutex_);
            recording_->samples.insert(recording_->samples.end(), chunk.begin(), chunk.end());
        }
        if (reportVolume_) queueNotice(kRecordVolumeNotify, VoiceVolumeNotify{volumeOf(chunk)});
    }
}

void DesktopVoiceChatSdk::stopRecord(StopHandler stop, UploadHandler upload, SpeechHandler speech) {
    stopCapture_ = true;
    // After the join nothing appends any more, so the recording can be taken over complete.
    if (captureThread_.joinable()) captureThread_.join();
    std::unique_ptr<Recording> done;
    {
        std::lock_guard lock(recordMutex_);
        // Leaves recording_ null, which is how a second stopRecord without a start is recognised
        // in the job.
        done = std::move(recording_);
    }
    // Shared ownership lets the closure be copied, which a captured unique_ptr would prevent.
    // Replies are queued in the order stop, upload, speech, each as soon as its step is done.
    worker_.post([this, rec = std::shared_ptr<Recording>(std::move(done)), stop, upload, speech] {
        // With nothing to write only the stop handler is answered; upload and speech get no reply.
        // The same holds below when writing the file fails.
        if (!rec || rec->samples.empty()) {
            VoiceStopRecordResp r{1, rec ? "nothing was recorded" : "no recording was started", "",
                                  0, rec ? rec->ext : ""};
            queueReply([stop, r] { stop(r); });
            return;
        }
        std::string error;
        const bool written = writeOggOpus(rec->path, rec->samples, error);
        // Rounded up, so 1.2 seconds of sound are reported as 2 and a very short recording as 1,
        // not 0.
        const int seconds =
            static_cast<int>(std::ceil(static_cast<double>(rec->samples.size()) / kVoiceRate));
        VoiceStopRecordResp s{written ? 0 : 2, error, written ? rec->path : "", seconds, rec->ext};
        queueReply([stop, s] { stop(s); });
        if (!written) return;
        const VoiceUploadResp u = uploadNow(rec->path, "");
        queueReply([upload, u] { upload(u); });
        // Runs even when the upload failed, since it reads the local file; the url passed on may
        // then be empty.
        const VoiceSpeechResp t = recogniseNow(rec->path, rec->ext, u.fileurl);
        queueReply([speech, t] { speech(t); });
    });
}

VoiceUploadResp DesktopVoiceChatSdk::uploadNow(const std::string& path, const std::string& fileId) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) return {1, "cannot read " + path, "", fileId};
    // An empty id is sent as "voice", while the reply to the caller keeps the id as it was given.
    const VendorJson r =
        client_->postBytes("/vendor/voice/files?fileid=" + safeName(fileId), *bytes, "audio/ogg");
    return {code(r), text(r, "msg"), text(r, "url"), fileId};
}

VoiceSpeechResp DesktopVoiceChatSdk::recogniseNow(const std::string& path, const std::string& ext,
                                                  const std::string& url) {
    // Read once, so that the test and the message agree even if setSpeechLanguage runs meanwhile.
    const int input = speechInput_;
    if (input != 3)
        return {1,
                "speech recognition takes English input only (language 3); input language " +
                    std::to_string(input) + " is not available",
                "", url, ext};
    std::string error;
    // Results tell the stages apart: 1 for the language, 2 for a file that cannot be read as
    // sound, 3 for the recogniser, 0 with the words.
    std::optional<Pcm> pcm = readSound(path, error);
    if (!pcm) return {2, error, "", url, ext};
    const std::vector<float> voice = resample(pcm->samples, pcm->rate, kVoiceRate);
    std::optional<std::string> words = recognizer_.recognise(toInt16(voice), error);
    if (!words) return {3, error, "", url, ext};
    return {0, "", *words, url, ext};
}

void DesktopVoiceChatSdk::setSpeechLanguage(int input, int) {
    // Read when a recognition starts, so jobs already queued use the new language too.
    speechInput_ = input;
}

void DesktopVoiceChatSdk::speechFile(const std::string& path, const std::string& ext,
                                     SpeechHandler handler, int, const std::string& url) {
    worker_.post([this, path, ext, handler, url] {
        const VoiceSpeechResp r = recogniseNow(path, ext, url);
        queueReply([handler, r] { handler(r); });
    });
}

void DesktopVoiceChatSdk::upload(const std::string& path, const std::string& fileId,
                                 UploadHandler handler) {
    worker_.post([this, path, fileId, handler] {
        const VoiceUploadResp r = uploadNow(path, fileId);
        queueReply([handler, r] { handler(r); });
    });
}

void DesktopVoiceChatSdk::download(const std::string& url, const std::string& dir,
                                   const std::string& fileId, DownloadHandler handler) {
    worker_.post([this, url, dir, fileId, handler] {
        std::string error;
        std::optional<std::string> bytes = client_->getBytes(url, error);
        // Starts as the download failure and is replaced only once bytes have arrived.
        VoiceDownloadResp r{1, error, "", 0, fileId};
        if (bytes) {
            const std::string file =
                (std::filesystem::path(dir) / (safeName(fileId) + ".ogg")).string();
            std::ofstream out(file, std::ios::binary);
            out << *bytes;
            // The stream's state covers a failed open as well as a failed write, for instance when
            // `dir` does not exist; both give result 2.
            r = out ? VoiceDownloadResp{0, "", file, 100, fileId}
                    : VoiceDownloadResp{2, "cannot write " + file, "", 0, fileId};
        }
        queueReply([handler, r] { handler(r); });
    });
}

// A local file plays from disk; without one the URL is fetched first.
VoicePlayResp DesktopVoiceChatSdk::playNow(const std::string& path, const std::string& url,
                                           const std::string& ext) {
    std::string source = path, error;
    std::string fetched;
    if (path.empty()) {
        VendorClient client(options_.vendorUrl);
        std::optional<std::string> bytes = client.getBytes(url, error);
        if (!bytes) return {1, error, ext};
        // Named after the URL's hash, so the same URL maps to the same temporary file.
        fetched = (std::filesystem::temp_directory_path() /
                   ("tavrin-play-" + std::to_string(std::hash<std::string>{}(url)) + ".ogg"))
                      .string();
        // The unnamed stream closes at the end of this statement, so the data is written out
        // before readSound opens the file.
        std::ofstream(fetched, std::ios::binary) << *bytes;
        source = fetched;
    }
    std::optional<Pcm> pcm = readSound(source, error);
    // Removed before the result is checked, so a file that cannot be decoded is not left behind.
    if (!fetched.empty()) std::filesystem::remove(fetched);
    if (!pcm) return {2, error, ext};
    const std::vector<float> voice = resample(pcm->samples, pcm->rate, kVoiceRate);
    // The flag goes along so the sink can break off early. A stopped play still has result 0; only
    // the message differs.
    const bool whole = options_.sink->play(voice, stopPlayback_);
    return {0, whole ? "played to the end" : "stopped", ext};
}

void DesktopVoiceChatSdk::startPlay(const std::string& path, const std::string& url,
                                    const std::string& ext, PlayHandler handler) {
    // Lowered when play is requested, not inside the job, so a stop raised while the job waits in
    // the queue still takes effect.
    stopPlayback_ = false;
    playback_.post([this, path, url, ext, handler] {
        const VoicePlayResp r = playNow(path, url, ext);
        queueReply([handler, r] { handler(r); });
    });
}

}  // namespace natives
