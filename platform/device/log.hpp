#pragma once
// Diagnostic log. Everything the system writes for a developer goes through here: the ad
// layer's fixed English lines, load errors, the runner's progress. Sinks are pluggable so a
// test can capture lines in memory and the runner can mirror them to a file.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line) = 0;
};

// Writes each line to standard error.
class ConsoleSink : public LogSink {
  public:
    void write(std::string_view line) override;
};

// Appends each line to a file, flushed per line so a crash loses nothing already logged.
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    bool ok() const { return file_ != nullptr; }
    void write(std::string_view line) override;

  private:
    std::FILE* file_ = nullptr;
};

// Keeps every line in memory; tests and the scenario runner read them back. A line repeated
// at once (a per-frame report such as "Find") is kept once with its count, so a long run's
// capture stays small and a steady frame that logs reaches no heap.
class CaptureSink : public LogSink {
  public:
    CaptureSink() { lines_.reserve(1024); }
    void write(std::string_view line) override;
    std::vector<std::string> lines() const;           // repeats written out
    bool contains(std::string_view needle) const;     // some line contains needle
    std::size_t count(std::string_view exact) const;  // lines equal to exact
    void clear();

  private:
    struct Entry {
        std::string line;
        std::size_t times = 1;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> lines_;
};

// The process-wide log. Lines are delivered to every sink in the order they were added.
class Log {
  public:
    static Log& global();

    void add_sink(std::shared_ptr<LogSink> sink);
    void remove_sink(const std::shared_ptr<LogSink>& sink);
    void clear_sinks();
    void write(std::string_view line);

  private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

inline void log(std::string_view line) {
    Log::global().write(line);
}

// Writes its line the first time only: for bad scene data or settings that would otherwise
// repeat every frame. Keep one per thing that can be wrong.
class LogOnce {
  public:
    void operator()(std::string_view line) {
        if (done_) return;
        done_ = true;
        log(line);
    }
    bool done() const { return done_; }

  private:
    bool done_ = false;
};

}  // namespace device
