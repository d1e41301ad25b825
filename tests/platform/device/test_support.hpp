/*
 * Attaches a capture sink to the global log for as long as a LogCapture lives, so a test declares
 * one before the code whose messages it checks and reads them through the arrow operator. The wait
 * polls a condition against a steady clock.
 */
#pragma once
// Shared by the device tests: the common scratch folder, a log capture, and a bounded wait.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/device/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace device::test {

using TempDir = testsupport::TempDir;

class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<CaptureSink>()) { Log::global().add_sink(sink_); }
    ~LogCapture() { Log::global().remove_sink(sink_); }
    // A copy would share the sink, and the first one destroyed would detach it for both.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    CaptureSink* operator->() const { return sink_.get(); }

  private:
    std::shared_ptr<CaptureSink> sink_;
};

template <class Pred>
bool wait_until(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace device::test
