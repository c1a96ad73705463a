// Log line formatting and the built-in sinks.
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine {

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
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileLogSink::FileLogSink(const std::string& path, bool append) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    out_.open(path, append ? std::ios::app : std::ios::trunc);
}

void FileLogSink::write(LogLevel level, std::string_view text) {
    if (!out_.is_open()) return;
    out_ << formatLogLine(level, text) << '\n';
    out_.flush();
}

void CaptureLogSink::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(formatLogLine(level, text));
}

std::vector<std::string> CaptureLogSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CaptureLogSink::contains(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void CaptureLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log::Log(bool toStderr) {
    if (toStderr) sinks_.push_back(std::make_shared<StderrLogSink>());
}

void Log::write(LogLevel level, std::string_view text) {
    if (!enabled()) return;
    std::lock_guard lock(mutex_);
    for (auto& sink : sinks_) sink->write(level, text);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    if (!sink) return;
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::removeSink(const LogSink* sink) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [sink](const auto& s) { return s.get() == sink; });
}

void Log::clearSinks() {
    std::lock_guard lock(mutex_);
    sinks_.clear();
}

std::shared_ptr<CaptureLogSink> Log::capture() {
    auto sink = std::make_shared<CaptureLogSink>();
    addSink(sink);
    return sink;
}

std::shared_ptr<FileLogSink> Log::toFile(const std::string& path, bool append) {
    auto sink = std::make_shared<FileLogSink>(path, append);
    if (!sink->isOpen()) return nullptr;
    addSink(sink);
    return sink;
}

}  // namespace engine
