/*
 * Ties two test resources to object lifetime: each constructor acquires, the matching destructor
 * releases. Copying is deleted because a second owner would release the same folder or sink again.
 */
#pragma once
// A temporary folder that removes itself, and a log capture that detaches itself.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/log.hpp"

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "adgame-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, hence the mutable string. If it fails,
        // path_ stays empty.
        if (::mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing a filesystem error out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& p) const { return path_ / p; }

  private:
    std::filesystem::path path_;
};

class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<device::CaptureSink>()) {
        device::Log::global().add_sink(sink_);
    }
    ~LogCapture() { device::Log::global().remove_sink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    device::CaptureSink* operator->() const { return sink_.get(); }
    // Index of the first line containing text, or -1.
    long index_of(const std::string& text) const {
        auto lines = sink_->lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<long>(i);
        return -1;
    }

  private:
    std::shared_ptr<device::CaptureSink> sink_;
};

}  // namespace testsupport
