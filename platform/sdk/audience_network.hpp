#pragma once
// Simulated Audience Network SDK ("fb" in the journal): interstitial, rewarded video, banner
// view, native ad and native banner ad objects, each one sdk::AdSlot underneath.
//
// An ad object is a handle. Registering it with a scene object hands it to the SDK's
// main-thread dispatcher: its callbacks are then delivered only while that object lives, and
// a load under way or a full-screen ad on screen carries on even when the game drops or
// replaces the handle (the game asks for its next interstitial while the last one is still on
// screen, and does not wait for a load it started before). Dropping the handle of an
// unregistered ad, or dispose(), ends everything the ad had pending.
//
// Every callback is delivered on the frame loop, never inside the call that caused it.
// Misuse (show before load, a second load, calls after dispose) is journaled and ignored.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/recycler.hpp"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace sdk::audience {

inline constexpr const char* kNetwork = "fb";
// Error texts of the failed callback.
inline constexpr const char* kNoFillError = "No fill";
inline constexpr const char* kEmptyPlacementError = "Invalid placement id: empty";

struct AdCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failed;
    std::function<void()> impression_logged;
    std::function<void()> clicked;
};

struct RewardedVideoCallbacks : AdCallbacks {
    std::function<void()> completed;  // watched to the end; comes just before closed
    std::function<void()> closed;
};

struct NativeAdCallbacks : AdCallbacks {
    std::function<void()> media_downloaded;  // after loaded; the ad can now be drawn
};

enum class AdKind { Interstitial, RewardedVideo, AdView, NativeAd, NativeBannerAd };
enum class AdSize { BannerHeight50, BannerHeight90, RectangleHeight250 };
enum class AdPosition { Top, Bottom };

int height_of(AdSize size);

class AdChoices;
class Runtime;

namespace detail {
class AdCore;
}

// What every ad object offers.
class Ad : public sdk::detail::Recycled {
  public:
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    const std::string& placement_id() const;
    // Callbacks reach the game only while `owner` lives. Null is ignored.
    void register_game_object(engine::GameObject* owner);
    // Once per object: loaded or failed follows on a later frame.
    void load();
    // Releases the ad: nothing more is delivered, a shown ad leaves the screen.
    void dispose();

    // Test hooks and state, not SDK calls (not journaled).
    // A user taps the ad (on screen, or a native ad's registered views): clicked follows.
    bool simulate_click();
    // The network counts an impression of a loaded ad now: impression logged follows.
    bool simulate_impression();
    bool loaded() const;  // filled, and not disposed
    bool disposed() const;
    AdKind kind() const;

  protected:
    Ad(engine::World& world, AdKind kind, std::string placement_id);
    ~Ad();
    std::shared_ptr<detail::AdCore> core_;
};

// Full-screen interstitial: impression logged once it is on screen.
class InterstitialAd : public Ad {
  public:
    InterstitialAd(engine::World& world, std::string placement_id);
    void set_callbacks(AdCallbacks callbacks);
    // Once, after loaded; false (nothing shown) otherwise.
    bool show();
    bool showing() const;
};

// Full-screen rewarded video: impression logged once on screen; when it ends, completed (only
// if watched to the end) and then closed.
class RewardedVideoAd : public Ad {
  public:
    RewardedVideoAd(engine::World& world, std::string placement_id);
    void set_callbacks(RewardedVideoCallbacks callbacks);
    bool show();
    bool showing() const;
};

// Banner view: shown at a position once loaded; impression logged the first time it shows.
class AdView : public Ad {
  public:
    AdView(engine::World& world, std::string placement_id, AdSize size);
    void set_callbacks(AdCallbacks callbacks);
    // False (nothing shown) before loaded or after dispose; again later moves the view.
    bool show(AdPosition position);
    // Created and not disposed yet.
    bool is_valid();

    bool visible() const;
    std::optional<AdPosition> position() const;  // while visible
    AdSize size() const;
};

// Scene objects a native ad draws into and takes taps on.
struct InteractionViews {
    engine::GameObject* media_view = nullptr;
    engine::GameObject* icon_view = nullptr;
    engine::GameObject* call_to_action = nullptr;
};

// Native ad composed by the game. After media downloaded and register_view_for_interaction,
// impression logged follows on the first frame one of the registered views is active.
class NativeAd : public Ad {
  public:
    NativeAd(engine::World& world, std::string placement_id);
    void set_callbacks(NativeAdCallbacks callbacks);
    // After loaded (false and ignored before); null views are allowed.
    bool register_view_for_interaction(engine::GameObject* media_view,
                                       engine::GameObject* icon_view,
                                       engine::GameObject* call_to_action);
    // Texts of the loaded ad; empty before loaded.
    std::string advertiser_name();
    std::string social_context();
    std::string body();
    std::string sponsored_label();
    std::string call_to_action();
    bool bind_ad_choices(AdChoices* element);  // after loaded

    InteractionViews interaction_views() const;  // null ones when destroyed or unregistered
};

// The reduced native ad of a small strip: icon and call to action only.
class NativeBannerAd : public Ad {
  public:
    NativeBannerAd(engine::World& world, std::string placement_id);
    void set_callbacks(NativeAdCallbacks callbacks);
    bool register_view_for_interaction(engine::GameObject* icon_view,
                                       engine::GameObject* call_to_action);
    std::string advertiser_name();
    std::string sponsored_label();
    std::string call_to_action();
    bool bind_ad_choices(AdChoices* element);

    InteractionViews interaction_views() const;
};

// The network's ad-choices element, placed in a native layout ("AudienceAdChoices" in scene
// data); shows the network's privacy link for the native ad bound to it.
class AdChoices : public engine::Component {
  public:
    bool bound() const;                // to an ad that is not disposed
    std::string placement_id() const;  // of that ad, empty when not bound

  private:
    friend class detail::AdCore;
    std::weak_ptr<detail::AdCore> ad_;
};

// Registers the SDK's scene component types (idempotent).
void register_audience_types();

// Per-world service: world.service<sdk::audience::Runtime>(). Keeps registered ads working
// while the SDK still owes them a callback; holds the test controls.
class Runtime {
  public:
    explicit Runtime(engine::World& world);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Real seconds from a native ad's loaded callback to its media downloaded callback.
    void set_media_seconds(double s) { media_seconds_ = s < 0 ? 0 : s; }
    double media_seconds() const { return media_seconds_; }
    // The next native ad that loads gets (or never gets) its media.
    void force_next_media(bool downloads) { forced_media_.push_back(downloads); }

  private:
    friend class detail::AdCore;
    void retain(std::shared_ptr<detail::AdCore> ad);
    void hold_for_frame(std::shared_ptr<detail::AdCore> ad);
    bool take_media();
    void end_of_frame();

    engine::World& world_;
    int hook_ = 0;
    double media_seconds_ = 0.3;
    std::deque<bool> forced_media_;
    std::vector<std::shared_ptr<detail::AdCore>> retained_;
    std::vector<std::shared_ptr<detail::AdCore>> held_;
};

}  // namespace sdk::audience
