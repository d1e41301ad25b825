#pragma once
// Inside of the simulated Audience Network SDK: what one ad object is, behind its handle.
// Not for the game; audience_network.hpp is the SDK's face.

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/weak.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/audience_network.hpp"

namespace sdk::audience::detail {

class AdCore : public std::enable_shared_from_this<AdCore> {
  public:
    AdCore(engine::World& world, AdKind kind, std::string placement_id);
    AdCore(const AdCore&) = delete;
    AdCore& operator=(const AdCore&) = delete;

    // What the game can do to an ad; journaled as the verb and the kind's name
    // ("loadInterstitial").
    enum class Verb {
        Create,
        SetCallbacks,
        Register,
        Load,
        Show,
        Dispose,
        IsValid,
        RegisterViews,
        Read,
        BindAdChoices
    };
    // Journals the verb on this ad, with the placement id first.
    void record(Verb verb, std::initializer_list<std::string_view> args = {});
    void record_views(Verb verb, std::span<const std::string_view> args);

    void register_owner(engine::GameObject* owner);
    void load();
    bool show_full_screen();
    bool show_banner(AdPosition position);
    void dispose();
    bool register_views(InteractionViews views);
    std::string read(const char* field);
    bool bind(AdChoices* element);
    bool simulate_click();
    bool simulate_impression();

    // Still owed a callback: a load under way or a full-screen ad on screen.
    bool in_flight() const;
    // The registered object (if any) is gone: nothing is delivered any more.
    bool orphaned() const { return registered_ && !owner_; }

    AdKind kind;
    std::string placement_id;
    AdSlot slot;
    bool filled = false;
    bool is_disposed = false;
    AdSize size = AdSize::BannerHeight50;
    AdPosition position = AdPosition::Top;
    InteractionViews views() const;

    std::function<void()> on_loaded, on_impression, on_clicked, on_media, on_completed, on_closed;
    std::function<void(const std::string&)> on_failed;

  private:
    bool native() const { return kind == AdKind::NativeAd || kind == AdKind::NativeBannerAd; }
    void emit(const std::function<void()>& fn);
    // Runs fn on a later frame (after `delay` real seconds) if the ad is still there.
    void later(double delay, std::function<void(AdCore&)> fn);
    void keep_for_frame();
    void slot_loaded();
    void slot_failed(const std::string& core_error);
    void slot_opened();
    void slot_closed(ShowResult result);
    void put_on_screen();
    void watch_for_impression();

    engine::World& world_;
    AdNetworks& hub_;
    Runtime& runtime_;
    bool registered_ = false;
    engine::Weak<engine::GameObject> owner_;
    bool load_requested_ = false;
    bool media_ready_ = false;
    bool views_registered_ = false;
    bool impression_logged_ = false;
    bool watching_ = false;
    engine::Weak<engine::GameObject> media_view_, icon_view_, cta_view_;
};

}  // namespace sdk::audience::detail
