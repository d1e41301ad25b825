/*
 * Passes each log line to the registered sinks, which print it, append it to a file or keep it in
 * memory. Log holds its mutex during delivery, so lines from several threads reach the sinks one
 * at a time, and a sink must not call log() itself: the mutex is not recursive.
 */
#include "platform/device/log.hpp"

#include <algorithm>
#include <cstdio>

namespace device {

void ConsoleSink::write(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::write(std::string_view line) {
    // A file that could not be opened leaves a null handle, and its lines are dropped.
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void CaptureSink::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    // Only the newest entry is compared, which preserves order: A, A, B, A is stored as A twice, B
    // once, A once, and lines() returns all four.
    if (!lines_.empty() && lines_.back().line == line) {
        ++lines_.back().times;
        return;
    }
    lines_.push_back({std::string(line), 1});
}

std::vector<std::string> CaptureSink::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : lines_) out.insert(out.end(), e.times, e.line);
    return out;
}

bool CaptureSink::contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Entry& e) { return e.line.find(needle) != std::string::npos; });
}

std::size_t CaptureSink::count(std::string_view exact) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : lines_)
        if (e.line == exact) n += e.times;
    return n;
}

void CaptureSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log& Log::global() {
    // Built on first use, so it can be called during static initialization.
    static Log log;
    return log;
}

void Log::add_sink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::remove_sink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::clear_sinks() {
    std::lock_guard lock(mutex_);
    sinks_.clear();
}

void Log::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    for (auto& s : sinks_) s->write(line);
}

}  // namespace device
