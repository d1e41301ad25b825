/*
 * Implements banner views, interstitials and a per-world rewarded video, each driving AdSlot
 * objects and passing their callbacks on as events. Game calls are recorded on the hub before any
 * early return, so ignored calls show up in the record too. Banners and interstitials own one slot
 * for life and load it once, while the rewarded video takes a new slot for each accepted load.
 * Released slots go to SlotBin, which frees them at the end of the frame, since the release may
 * come from inside one of their own callbacks.
 */
#include "platform/sdk/admob.hpp"

#include <algorithm>
#include <type_traits>

#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::admob {

namespace {
constexpr const char* kNetwork = "admob";
}  // namespace

// The two named sizes are matched first; others read as width, "x", height.
std::string to_string(AdSize size) {
    if (size == AdSize::banner()) return "banner";
    if (size == AdSize::medium_rectangle()) return "medium_rectangle";
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The final return is reached only by a value outside the enum.
std::string_view to_string(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top_left";
        case AdPosition::TopRight:
            return "top_right";
        case AdPosition::BottomLeft:
            return "bottom_left";
        case AdPosition::BottomRight:
            return "bottom_right";
        case AdPosition::Center:
            return "center";
    }
    return "unknown";
}

// ---- SlotBin --------------------------------------------------------------------------------

// A slot raises its callbacks from inside its own std::function members, so deleting it there
// would pull the code out from under the running callback. Released slots wait here until
// the end of the frame, past every SDK delivery.
class SlotBin {
  public:
    explicit SlotBin(engine::World& world) : world_(world) {
        // The hub must outlive the slots kept here: services go newest first.
        world_.service<AdNetworks>();
        hook_ = world_.add_frame_hook(engine::FramePhase::End,
                                      [this](engine::World&) { slots_.clear(); });
    }
    // The hook captures this object, so it must not outlive it.
    ~SlotBin() { world_.remove_frame_hook(hook_); }
    SlotBin(const SlotBin&) = delete;
    SlotBin& operator=(const SlotBin&) = delete;

    // The slot is ended at once and only its freeing waits. Null is accepted because the first
    // rewarded load has no earlier slot to hand over.
    void keep(std::unique_ptr<AdSlot> slot) {
        if (!slot) return;
        slot->destroy();
        slots_.push_back(std::move(slot));
    }

    // The game makes an interstitial per request and subscribes to each of its events, and
    // an event's first subscription allocates its handler list. Released interstitials hand
    // their emptied lists back here for the next one, capacity and all.
    template <class E>
    E spare() {
        // Falls back to a new event when no spare is left, so callers needn't check.
        auto& list = spares<E>();
        if (list.empty()) return E{};
        E e = std::move(list.back());
        list.pop_back();
        return e;
    }
    template <class E>
    void give_back(E& e) {
        // Handlers are dropped before the event is stored, or the next owner would raise events
        // into the previous owner's subscribers.
        e.clear();
        auto& list = spares<E>();
        if (list.size() < kMaxSpares) list.push_back(std::move(e));
    }

  private:
    // The cap applies to each list separately. An interstitial returns four plain events and one
    // message event, so with none reused in between, 16 releases fill the plain list while the
    // other holds 16. Events over the cap stay with their owner and are destroyed with it.
    static constexpr std::size_t kMaxSpares = 64;
    template <class E>
    std::vector<E>& spares() {
        // Each supported event type has its own list. Another type would fail to compile, because
        // the returned list would not match.
        if constexpr (std::is_same_v<E, engine::Event<>>)
            return spare_events_;
        else
            return spare_message_events_;
    }

    engine::World& world_;
    int hook_ = 0;
    std::vector<std::unique_ptr<AdSlot>> slots_;
    std::vector<engine::Event<>> spare_events_;
    std::vector<engine::Event<const std::string&>> spare_message_events_;
};

// ---- BannerView -----------------------------------------------------------------------------

BannerView::BannerView(engine::World& world, std::string ad_unit_id, AdSize size,
                       AdPosition position)
    : hub_(world.service<AdNetworks>()),
      bin_(world.service<SlotBin>()),
      unit_id_(std::move(ad_unit_id)),
      size_(size),
      position_(position),
      slot_(std::make_unique<AdSlot>(world, kNetwork, AdSlot::Kind::Banner, unit_id_)) {
    hub_.record(kNetwork, "createBannerView",
                {unit_id_, to_string(size_), std::string(to_string(position_))});
    // A real view is placed where it is created: at that edge or corner, at its own size.
    using A = AdSlot::Placement::Anchor;
    using H = AdSlot::Placement::Align;
    // The position splits into a vertical anchor and a horizontal alignment. BottomRight is
    // neither top nor center, so it becomes Bottom with Right; Center becomes Center on both axes.
    const bool top = position == AdPosition::Top || position == AdPosition::TopLeft ||
                     position == AdPosition::TopRight;
    const A anchor = position == AdPosition::Center ? A::Center : top ? A::Top : A::Bottom;
    const H align = position == AdPosition::TopLeft || position == AdPosition::BottomLeft ? H::Left
                    : position == AdPosition::TopRight || position == AdPosition::BottomRight
                        ? H::Right
                        : H::Center;
    slot_->set_placement(
        {anchor, static_cast<float>(size_.width), static_cast<float>(size_.height), align});
    // The slot can outlive the view inside the bin, so its callbacks carry this guard. It has to
    // be tested before destroyed_, which is itself a member of the view.
    std::weak_ptr<bool> alive = alive_;
    slot_->on_loaded = [this, alive] {
        if (alive.expired() || destroyed_) return;
        // On screen before the handlers run, so a handler that hides the view has the last word.
        if (wants_visible_) slot_->show();
        loaded.raise();
    };
    slot_->on_failed = [this, alive](const std::string& message) {
        if (alive.expired() || destroyed_) return;
        failed_to_load.raise(message);
    };
}

// The guard is dropped before the slot is handed over, so a callback raised while the bin ends the
// slot already sees the view as gone.
BannerView::~BannerView() {
    alive_.reset();
    bin_.keep(std::move(slot_));
}

void BannerView::load(const AdRequest&) {
    hub_.record(kNetwork, "loadBanner", {unit_id_, to_string(size_)});
    // A view loads once: a second call is recorded and otherwise ignored, even if the first load
    // failed.
    if (destroyed_ || load_asked_) return;
    load_asked_ = true;
    slot_->load();
}

void BannerView::show() {
    hub_.record(kNetwork, "showBanner", {unit_id_, to_string(size_)});
    if (destroyed_) return;
    // Remembered so that a banner shown before its ad arrives is put on screen by on_loaded.
    wants_visible_ = true;
    slot_->show();
}

void BannerView::hide() {
    hub_.record(kNetwork, "hideBanner", {unit_id_, to_string(size_)});
    if (destroyed_) return;
    // Cleared so that a load finishing later does not bring the hidden banner back.
    wants_visible_ = false;
    slot_->hide();
}

void BannerView::destroy() {
    hub_.record(kNetwork, "destroyBanner", {unit_id_, to_string(size_)});
    if (destroyed_) return;
    // Set before the slot is ended, so callbacks raised on the way are dropped. The slot object
    // itself stays until the destructor, and the flag keeps later calls away from it.
    destroyed_ = true;
    slot_->destroy();
}

bool BannerView::visible() const {
    return !destroyed_ && slot_->visible();
}
bool BannerView::is_loaded() const {
    return !destroyed_ && slot_->loaded();
}

void BannerView::simulate_click() {
    // A banner that is not visible can't be clicked.
    if (!visible()) return;
    std::weak_ptr<bool> alive = alive_;
    // Three deliveries, so a handler that releases the view stops the rest.
    for (engine::Event<>* e : {&opening, &left_application, &closed})
        hub_.deliver(0, [this, alive, e] {
            if (alive.expired() || destroyed_) return;
            e->raise();
        });
}

// ---- InterstitialAd -------------------------------------------------------------------------

InterstitialAd::InterstitialAd(engine::World& world, std::string ad_unit_id)
    : loaded(world.service<SlotBin>().spare<engine::Event<>>()),
      failed_to_load(world.service<SlotBin>().spare<engine::Event<const std::string&>>()),
      opening(world.service<SlotBin>().spare<engine::Event<>>()),
      closed(world.service<SlotBin>().spare<engine::Event<>>()),
      left_application(world.service<SlotBin>().spare<engine::Event<>>()),
      hub_(world.service<AdNetworks>()),
      bin_(world.service<SlotBin>()),
      unit_id_(std::move(ad_unit_id)),
      slot_(std::make_unique<AdSlot>(world, kNetwork, AdSlot::Kind::Interstitial, unit_id_)) {
    // The events above start from recycled ones, fetched through the world. The destructor hands
    // them back.
    hub_.record(kNetwork, "createInterstitial", {unit_id_});
    // The game makes one of these per request. The slot is muted when this object goes, so
    // its callbacks need nothing but `this` (and store no heap copy of a guard).
    slot_->on_loaded = [this] {
        // After destroy() the object and its subscribers may still exist, but the flag keeps slot
        // callbacks from reaching them.
        if (!destroyed_) loaded.raise();
    };
    slot_->on_failed = [this](const std::string& message) {
        if (!destroyed_) failed_to_load.raise(message);
    };
    slot_->on_opened = [this] {
        if (!destroyed_) opening.raise();
    };
    // The result is not looked at: closed is raised however the showing ended.
    slot_->on_closed = [this](ShowResult) {
        if (!destroyed_) closed.raise();
    };
}

InterstitialAd::~InterstitialAd() {
    alive_.reset();
    // Must come before keep(), which ends the slot: the callbacks hold a bare pointer to this
    // object and have no guard of their own.
    slot_->mute();
    bin_.keep(std::move(slot_));
    // Safe even while one of these events is being raised: a raise runs on its own copy.
    for (engine::Event<>* e : {&loaded, &opening, &closed, &left_application}) bin_.give_back(*e);
    bin_.give_back(failed_to_load);
}

void InterstitialAd::load(const AdRequest&) {
    hub_.record(kNetwork, "loadInterstitial", {unit_id_});
    // One load per object; another ad needs a new InterstitialAd.
    if (destroyed_ || load_asked_) return;
    load_asked_ = true;
    slot_->load();
}

void InterstitialAd::show() {
    hub_.record(kNetwork, "showInterstitial", {unit_id_});
    if (destroyed_) return;
    slot_->show();
}

void InterstitialAd::destroy() {
    hub_.record(kNetwork, "destroyInterstitial", {unit_id_});
    if (destroyed_) return;
    // Set first, so whatever the slot reports while ending is not passed on.
    destroyed_ = true;
    slot_->destroy();
}

bool InterstitialAd::is_loaded() const {
    return !destroyed_ && slot_->loaded();
}
bool InterstitialAd::on_screen() const {
    return !destroyed_ && slot_->showing();
}

void InterstitialAd::simulate_click() {
    // Only an interstitial on screen can be clicked. Just left_application is raised, because
    // opening and closed follow the slot's own showing.
    if (!on_screen()) return;
    if (!alive_) alive_ = std::make_shared<bool>(true);  // made on first use: clicks are rare
    // The slot's mute does not cover this delivery, which goes straight to the hub, so it needs a
    // guard.
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive] {
        if (!alive.expired() && !destroyed_) left_application.raise();
    });
}

// ---- RewardBasedVideoAd ---------------------------------------------------------------------

RewardBasedVideoAd::RewardBasedVideoAd(engine::World& world)
    : world_(world), hub_(world.service<AdNetworks>()), bin_(world.service<SlotBin>()) {}

RewardBasedVideoAd::~RewardBasedVideoAd() = default;

// One object serves the whole world, and each fetch of it is recorded.
RewardBasedVideoAd& RewardBasedVideoAd::instance(engine::World& world) {
    auto& video = world.service<RewardBasedVideoAd>();
    video.hub_.record(kNetwork, "getRewardBasedVideoAd");
    return video;
}

// Read when a reward is raised, not when the ad is loaded, so a change also applies to a video
// already loaded or playing.
void RewardBasedVideoAd::set_reward(std::string type, double amount) {
    reward_type_ = std::move(type);
    reward_amount_ = amount;
}

void RewardBasedVideoAd::load(const AdRequest&, const std::string& ad_unit_id) {
    hub_.record(kNetwork, "loadRewardBasedVideo", {ad_unit_id});
    // A load in progress or an ad still waiting to be shown is kept, even if another unit id is
    // asked for. A shown slot has left current_, so the next video can load while one plays.
    if (current_ && (current_->state() == AdSlot::State::Loading || current_->loaded())) return;
    // Replaces a slot that failed, for example. It goes through the bin because a failed_to_load
    // handler may call load() again while that slot's callback is still running.
    bin_.keep(std::move(current_));
    current_ = std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Rewarded, ad_unit_id);
    AdSlot* slot = current_.get();
    std::weak_ptr<bool> alive = alive_;
    slot->on_loaded = [this, alive] {
        if (!alive.expired()) loaded.raise();
    };
    slot->on_failed = [this, alive](const std::string& message) {
        if (!alive.expired()) failed_to_load.raise(message);
    };
    slot->on_opened = [this, alive] {
        // One slot event stands for two here: opening is raised first, then started.
        if (alive.expired()) return;
        opening.raise();
        started.raise();
    };
    slot->on_rewarded = [this, alive] {
        if (!alive.expired()) rewarded.raise(reward_type_, reward_amount_);
    };
    // The slot pointer tells retire() which video closed, as current_ may already hold the next
    // one.
    slot->on_closed = [this, alive, slot](ShowResult) {
        if (alive.expired()) return;
        // Retired before the event, so handlers no longer find it among the shown videos. The bin
        // keeps the slot, and with it this running callback, until the end of the frame.
        retire(slot);
        closed.raise();
    };
    slot->load();
}

void RewardBasedVideoAd::show() {
    hub_.record(kNetwork, "showRewardBasedVideo", {current_ ? current_->unit_id() : std::string()});
    // If the slot refuses to show, it stays in current_. Once shown it moves to shown_, and
    // is_loaded() is false until another load fills.
    if (!current_ || !current_->show()) return;
    shown_.push_back(std::move(current_));
}

bool RewardBasedVideoAd::is_loaded() const {
    return current_ && current_->loaded();
}

// Does nothing for a slot not in shown_. The slot is moved to the bin before its entry is erased,
// since erasing an entry that still owned it would delete it at once.
void RewardBasedVideoAd::retire(AdSlot* slot) {
    auto it = std::find_if(shown_.begin(), shown_.end(),
                           [slot](const auto& s) { return s.get() == slot; });
    if (it == shown_.end()) return;
    bin_.keep(std::move(*it));
    shown_.erase(it);
}

void RewardBasedVideoAd::simulate_click() {
    // Searches from the newest, so if several are showing the click counts for the last one shown.
    auto it =
        std::find_if(shown_.rbegin(), shown_.rend(), [](const auto& s) { return s->showing(); });
    if (it == shown_.rend()) return;
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive] {
        if (!alive.expired()) left_application.raise();
    });
}

}  // namespace sdk::admob
