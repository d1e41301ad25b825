#pragma once
// Simulated analytics SDK: a service object that starts a session with one key per mobile
// platform. Like the real thing it reports misuse by throwing, which callers catch.

#include <stdexcept>
#include <string>

namespace engine {
class World;
}

namespace sdk {

class AnalyticsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class FlurryAnalytics {
  public:
    explicit FlurryAnalytics(engine::World& world) : world_(world) {}

    // Throws AnalyticsError when the key for the running platform is empty.
    void start_session(const std::string& ios_key, const std::string& android_key);
    bool session_started() const { return started_; }
    const std::string& session_key() const { return key_; }

  private:
    engine::World& world_;
    bool started_ = false;
    std::string key_;
};

// The analytics service of the world the caller runs in.
FlurryAnalytics& flurry(engine::World& world);

}  // namespace sdk
