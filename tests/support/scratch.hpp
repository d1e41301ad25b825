#pragma once
// A temporary folder that removes itself, and a log capture that detaches itself.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace testsupport {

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
