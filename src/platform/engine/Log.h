// Engine log: information / warning / error lines fanned out to sinks, with one on/off switch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "[I] text", "[W] text" or "[E] text".
std::string formatLogLine(LogLevel level, std::string_view text);

// Receives every line the log lets through. Called with the log's lock held, so a sink never
// sees two lines at once and must not log itself.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// Writes formatted lines to standard error.
class StderrLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
};

// Appends formatted lines to a file, flushed line by line so a crash loses nothing.
class FileLogSink final : public LogSink {
public:
    // Creates parent directories; check isOpen() for failure.
    explicit FileLogSink(const std::string& path, bool append = true);
    bool isOpen() const { return out_.is_open(); }
    void write(LogLevel level, std::string_view text) override;

private:
    std::ofstream out_;
};

// Keeps formatted lines in memory so tests can assert the exact output.
class CaptureLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
    std::vector<std::string> lines() const;
    // True when some captured line equals `line` exactly.
    bool contains(std::string_view line) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Optional fields put before each line's text, in this order: seconds since the log was
// made, the frame number, and where the line came from ("UpdateEnter.lua:12" for scripts,
// "engine" for the rest). All off: the plain "[I] text".
struct LogFormat {
    bool time = false;
    bool frame = false;
    bool source = false;
    bool plain() const { return !time && !frame && !source; }
};

// Reads "plain" or a comma-separated list of "time", "frame" and "source"; empty on anything
// else.
std::optional<LogFormat> parseLogFormat(std::string_view text);

// One per Engine. Safe to call from any thread; lines reach every sink in one order.
class Log {
public:
    // With toStderr the log starts with a StderrLogSink attached.
    explicit Log(bool toStderr = true);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    // `source` names where the line came from, for the source field; empty means "engine".
    void write(LogLevel level, std::string_view text, std::string_view source = {});

    void setFormat(LogFormat format);
    LogFormat format() const;
    // The frame number the frame field shows (the engine sets it as each frame begins).
    void setFrame(std::int64_t frame) { frame_.store(frame, std::memory_order_relaxed); }
    // Where the time field counts from (the log's creation unless set): a log that carries on
    // for another keeps its clock.
    std::chrono::steady_clock::time_point start() const { return start_; }
    void setStart(std::chrono::steady_clock::time_point start) { start_ = start; }

    // The on/off switch: while off, every line is dropped.
    void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const LogSink* sink);
    void clearSinks();
    // Convenience: attaches and returns a new capture sink.
    std::shared_ptr<CaptureLogSink> capture();
    // Convenience: attaches a file sink; returns it, or nullptr if the file cannot be opened.
    std::shared_ptr<FileLogSink> toFile(const std::string& path, bool append = true);

private:
    std::string fields(std::string_view source) const;

    std::atomic<bool> enabled_{true};
    std::atomic<std::int64_t> frame_{0};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();  // set first
    mutable std::mutex mutex_;
    LogFormat format_;  // guarded by mutex_
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace engine
