// Log line formatting and the built-in sinks.
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine {

// Log::write takes a line, puts the chosen time, frame and source fields before the text, and
// hands the result to each sink in turn. The built-in sinks then add the level prefix with
// formatLogLine and print, append or store the line. Log's mutex guards the sink list and the
// format, while the capture sink has a second mutex for its stored lines.
std::string formatLogLine(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Info      ? "[I] "
                         : level == LogLevel::Warning ? "[W] "
                                                      : "[E] ";
    std::string line;
    line.reserve(text.size() + 4);
    line += prefix;
    line += text;
    return line;
}

void StderrLogSink::write(LogLevel level, std::string_view text) {
    std::string line = formatLogLine(level, text);
    // The newline joins the line first so that the whole line goes out in one fwrite call.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileLogSink::FileLogSink(const std::string& path, bool append) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent to create. An error here is not reported by itself; it shows
    // when the open below fails, which toFile checks through isOpen().
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    out_.open(path, append ? std::ios::app : std::ios::trunc);
}

void FileLogSink::write(LogLevel level, std::string_view text) {
    if (!out_.is_open()) return;
    out_ << formatLogLine(level, text) << '\n';
    // Flushing after each line keeps the file current if the program dies soon after.
    out_.flush();
}

void CaptureLogSink::write(LogLevel level, std::string_view text) {
    // Needed besides Log's lock, because lines(), contains() and clear() are called directly on
    // the sink without going through Log.
    std::lock_guard lock(mutex_);
    lines_.push_back(formatLogLine(level, text));
}

std::vector<std::string> CaptureLogSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CaptureLogSink::contains(std::string_view line) const {
    std::lock_guard lock(mutex_);
    // Matches a whole stored line, level prefix included: "[W] low memory", not "low memory".
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void CaptureLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log::Log(bool toStderr) {
    if (toStderr) sinks_.push_back(std::make_shared<StderrLogSink>());
}

// Reads "plain" or a comma-separated list of fields. "time,frame" sets time, drops "time,", then
// sets frame and stops as no comma is left. "plain" inside a list, an unknown name or an empty
// field as in "time,,frame" gives nullopt.
std::optional<LogFormat> parseLogFormat(std::string_view text) {
    LogFormat format;
    if (text == "plain") return format;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view field = text.substr(0, comma);
        if (field == "time")
            format.time = true;
        else if (field == "frame")
            format.frame = true;
        else if (field == "source")
            format.source = true;
        else
            return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return std::nullopt;  // a trailing comma
    }
    // Only empty text skips the loop and arrives here without having set a field.
    if (format.plain()) return std::nullopt;
    return format;
}

void Log::setFormat(LogFormat format) {
    std::lock_guard lock(mutex_);
    format_ = format;
}

LogFormat Log::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

// Called with the lock held.
std::string Log::fields(std::string_view source) const {
    std::string out;
    if (format_.time) {
        // The steady clock only moves forward, so changes to the system time do not disturb the
        // elapsed seconds.
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f ", seconds);
        out += buf;
    }
    if (format_.frame) out += "#" + std::to_string(frame_.load(std::memory_order_relaxed)) + " ";
    if (format_.source) {
        out += source.empty() ? std::string_view("engine") : source;
        out += ": ";
    }
    return out;
}

void Log::write(LogLevel level, std::string_view text, std::string_view source) {
    if (!enabled()) return;
    // Held while the sinks run, so lines from several threads reach every sink whole and in the
    // same order; a slow sink therefore delays other threads that log.
    std::lock_guard lock(mutex_);
    if (format_.plain()) {
        for (auto& sink : sinks_) sink->write(level, text);
        return;
    }
    std::string line = fields(source);
    line += text;
    for (auto& sink : sinks_) sink->write(level, line);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    // write() calls each stored sink without a check, so null must be kept out here.
    if (!sink) return;
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::removeSink(const LogSink* sink) {
    std::lock_guard lock(mutex_);
    // Compares addresses only, and removes every entry of a sink that was added more than once.
    std::erase_if(sinks_, [sink](const auto& s) { return s.get() == sink; });
}

void Log::clearSinks() {
    std::lock_guard lock(mutex_);
    sinks_.clear();
}

// The sink is shared between the Log and the caller, so captured lines stay readable after it is
// removed from the Log.
std::shared_ptr<CaptureLogSink> Log::capture() {
    auto sink = std::make_shared<CaptureLogSink>();
    addSink(sink);
    return sink;
}

std::shared_ptr<FileLogSink> Log::toFile(const std::string& path, bool append) {
    auto sink = std::make_shared<FileLogSink>(path, append);
    // A file that could not be opened is never attached, and the caller learns of it by the null
    // result.
    if (!sink->isOpen()) return nullptr;
    addSink(sink);
    return sink;
}

}  // namespace engine
