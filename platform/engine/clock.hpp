#pragma once
// Where frame time comes from. Headless runs and tests use the virtual clock, so waiting five
// seconds of real time costs no real time; an interactive window uses the real clock.

#include <chrono>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Real seconds elapsed since the previous call (the first call: since construction).
    virtual double tick() = 0;
};

class VirtualClock : public Clock {
  public:
    explicit VirtualClock(double step = 1.0 / 60.0) : step_(step) {}
    double tick() override { return step_; }
    double step() const { return step_; }
    void set_step(double s) { step_ = s; }

  private:
    double step_;
};

class RealClock : public Clock {
  public:
    RealClock() : last_(std::chrono::steady_clock::now()) {}
    double tick() override {
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return dt;
    }

  private:
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine
