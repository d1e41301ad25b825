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
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void CaptureSink::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> CaptureSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CaptureSink::contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::size_t CaptureSink::count(std::string_view exact) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), exact));
}

void CaptureSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log& Log::global() {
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
