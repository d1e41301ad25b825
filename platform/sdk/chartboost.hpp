#pragma once
// Simulated Chartboost SDK: caches at most one interstitial and one rewarded video per
// location and reports through delegate events (per world, subscribed and unsubscribed by
// identity), each raised on the frame loop. Nothing works before create_with_app_id: such
// calls are journaled and ignored. With automatic caching on, a dismissed ad is replaced by a
// new cache request at its location.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/event.hpp"

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::chartboost {

inline constexpr const char* kDefaultLocation = "Default";

enum class CacheError { NoAdFound, EmptyLocation, BadCredentials };

// Per-world service: world.service<sdk::chartboost::Chartboost>() or chartboost(world).
class Chartboost {
  public:
    explicit Chartboost(engine::World& world);
    ~Chartboost();
    Chartboost(const Chartboost&) = delete;
    Chartboost& operator=(const Chartboost&) = delete;

    // Empty credentials start the SDK, but every cache then fails with BadCredentials.
    void create_with_app_id(const std::string& app_id, const std::string& signature);
    void set_auto_cache_ads(bool on);

    // True exactly when a show at that location would display an ad.
    bool has_interstitial(const std::string& location) const;
    bool has_rewarded_video(const std::string& location) const;
    // Ignored while an ad of that kind is caching, cached or on screen at that location.
    void cache_interstitial(const std::string& location);
    void cache_rewarded_video(const std::string& location);
    // Nothing happens without a cached ad.
    void show_interstitial(const std::string& location);
    void show_rewarded_video(const std::string& location);

    engine::Event<const std::string&> did_cache_interstitial;
    engine::Event<const std::string&, CacheError> did_fail_to_load_interstitial;
    engine::Event<const std::string&> did_display_interstitial;
    engine::Event<const std::string&> did_dismiss_interstitial;
    engine::Event<const std::string&> did_cache_rewarded_video;
    engine::Event<const std::string&, CacheError> did_fail_to_load_rewarded_video;
    engine::Event<const std::string&> did_display_rewarded_video;
    // location, reward amount; raised before the dismissal, only for a video watched to the end.
    engine::Event<const std::string&, int> did_complete_rewarded_video;
    engine::Event<const std::string&> did_dismiss_rewarded_video;

    bool created() const { return created_; }
    const std::string& app_id() const { return app_id_; }
    const std::string& signature() const { return signature_; }
    bool auto_cache_ads() const { return auto_cache_; }

    // Network side, for tests and scenarios.
    void set_reward_amount(int amount) { reward_amount_ = amount; }

  private:
    enum class Kind { Interstitial, Rewarded };
    using Key = std::pair<Kind, std::string>;

    bool has(Kind kind, const std::string& location) const;
    void cache(Kind kind, const std::string& location);
    void show(Kind kind, const std::string& location);
    void retire(std::unique_ptr<AdSlot> slot);

    engine::World& world_;
    AdNetworks& hub_;
    bool created_ = false;
    std::string app_id_;
    std::string signature_;
    bool auto_cache_ = false;
    int reward_amount_ = 10;
    std::map<Key, std::unique_ptr<AdSlot>> slots_;
    std::vector<std::unique_ptr<AdSlot>> retired_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

Chartboost& chartboost(engine::World& world);

}  // namespace sdk::chartboost
