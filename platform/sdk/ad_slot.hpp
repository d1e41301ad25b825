#pragma once
// The core every simulated ad SDK shares. An ad slot loads with a latency and an outcome drawn
// from the network's profile (or forced by a test), can be shown, stays on screen for a
// while, closes, and for rewarded kinds finishes or is skipped. Every callback is delivered
// by the per-world AdNetworks service on the frame loop, never inside the call that caused it.
//
// Ad time is real time: an ad stays on screen while the game is paused.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/device/random.hpp"
#include "platform/engine/weak.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/sdk/recycler.hpp"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace sdk {

// How one network behaves in a run: read from content/profiles/*.json.
struct NetworkProfile {
    double fill_rate = 0.8;        // chance that a load fills
    double latency_seconds = 0.5;  // from load request to the loaded/failed callback
    double show_seconds = 5.0;     // how long a full-screen ad stays on screen
    double finish_rate = 0.9;      // chance that a rewarded ad is watched to the end
};

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class AdSlot;

// Per-world service: world.service<sdk::AdNetworks>(). Holds the profiles, the forced
// outcomes of tests and scenarios, and the queue of callbacks still to deliver.
class AdNetworks {
  public:
    explicit AdNetworks(engine::World& world);
    ~AdNetworks();
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    // Profiles: a JSON object {"default": {...}, "networks": {"admob": {...}, ...}}; missing
    // fields take the default profile's values. A bad file is refused whole.
    base::Result<void> load_profiles(const std::string& path);
    base::Result<void> load_profiles_json(const std::string& json_text);
    void set_profile(const std::string& network, NetworkProfile p) { profiles_[network] = p; }
    NetworkProfile profile(const std::string& network) const;

    // Forced outcomes: the next load of that network fills (or fails) whatever the profile
    // says; the next show on screen finishes, is skipped or fails.
    void force_next_load(const std::string& network, bool fill);
    void force_next_show(const std::string& network, ShowResult result);
    // Ends the full-screen ad on screen now (the newest one, or that network's).
    bool finish_on_screen(const std::string& network = {});
    bool skip_on_screen(const std::string& network = {});
    // The player closed it (an interstitial's close button): it ends as watched, journalled
    // "closed".
    bool close_on_screen(const std::string& network = {});

    // Journal of every SDK call: network, operation, arguments, frame.
    void record(StaticName network, StaticName operation,
                std::initializer_list<std::string_view> args = {}) {
        journal_.record(network, operation, args);
    }
    void record(StaticName network, StaticName operation, const std::vector<std::string>& args) {
        journal_.record(network, operation, args);
    }
    void record_views(StaticName network, StaticName operation,
                      std::span<const std::string_view> args) {
        journal_.record_views(network, operation, args);
    }

    // Schedules fn after `delay` real seconds (at the earliest on the next frame).
    void deliver(double delay, std::function<void()> fn);
    void step();  // Early hook: runs what is due

    double now() const;
    // End of frame: an ad drawn in this frame that has not made its impression of the current
    // showing journals it now ("slot" "impression"). An ad shown and taken down within one
    // frame was never drawn and makes none.
    void note_impressions();
    // One draw from the ads' own random stream. Ads draw apart from the game so that a change
    // to the ad configuration alone (an order list, a profile) leaves the game's draws, and so
    // its play, as they were; the stream is seeded from the run's seed at its first use.
    bool draw(double probability);
    device::Random& random();
    std::vector<AdSlot*> on_screen() const;  // full-screen ads being shown, oldest first
    // The run is over: each full-screen ad still on screen journals its close, ended by "run
    // ended", so that every open in a run's journal has its close. Nothing is called back.
    void close_for_run_end();
    // Ad time at which the latest rewarded ad left the screen; negative before any did.
    double last_rewarded_close() const { return last_rewarded_close_; }
    // Every live slot, in no particular order (sdk::ads_on_screen reads it).
    const std::vector<AdSlot*>& slots() const { return slots_; }

  private:
    friend class AdSlot;
    // What a slot is told when its delivery is due.
    enum class SlotEvent : std::uint8_t { LoadResult, Opened, ShowEnds, Closed };
    // A delivery is either a general callback (fn) or one of a slot's own events. A slot's
    // events carry no callable at all: the hub calls the slot back, and forgets the slot's
    // deliveries when it is destroyed. That keeps a load or a show free of allocation.
    struct Pending {
        double at;
        std::uint64_t frame;
        std::uint64_t order;
        std::function<void()> fn;
        AdSlot* slot = nullptr;  // null for a general callback, and once the slot is gone
        SlotEvent event = SlotEvent::LoadResult;
        std::uint8_t value = 0;    // LoadResult: a LoadOutcome; ShowEnds and Closed: a ShowResult
        std::uint64_t serial = 0;  // Opened and ShowEnds: the show they belong to
    };
    void deliver_to(AdSlot* slot, double delay, SlotEvent event, std::uint8_t value = 0,
                    std::uint64_t serial = 0);
    void run(Pending& p);
    std::optional<bool> take_forced_load(const std::string& network);
    std::optional<ShowResult> take_forced_show(const std::string& network);
    void add_slot(AdSlot* s);
    void remove_slot(AdSlot* s);
    bool end_on_screen(const std::string& network, ShowResult r, bool by_player = false);

    engine::World& world_;
    Journal& journal_;  // made first, so it outlives the hub and every slot
    int hook_ = 0;
    int end_hook_ = 0;
    NetworkProfile default_profile_;
    std::map<std::string, NetworkProfile> profiles_;
    std::map<std::string, std::deque<bool>> forced_loads_;
    std::map<std::string, std::deque<ShowResult>> forced_shows_;
    std::vector<Pending> pending_;
    std::vector<Pending> due_;  // the deliveries step() is running
    AdSlot* firing_ = nullptr;  // the slot whose event is running; cleared if it is destroyed
    std::uint64_t order_ = 0;
    std::vector<AdSlot*> slots_;
    std::vector<AdSlot*> fresh_;  // the slots note_impressions() journals this frame
    std::uint64_t slot_serial_ = 0;
    device::Random random_;
    bool random_seeded_ = false;
    double last_rewarded_close_ = -1;
};

// One ad of one network: the thing an SDK's ad object wraps. Slots are created with every
// load request, so their storage is recycled.
class AdSlot : public detail::Recycled {
  public:
    enum class Kind { Interstitial, Rewarded, Banner, Native };
    enum class State { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

    AdSlot(engine::World& world, std::string network, Kind kind, std::string unit_id);
    ~AdSlot();
    AdSlot(const AdSlot&) = delete;
    AdSlot& operator=(const AdSlot&) = delete;

    // Callbacks, each delivered on the frame loop.
    std::function<void()> on_loaded;
    std::function<void(const std::string& error)> on_failed;
    std::function<void()> on_opened;            // full-screen ad displayed
    std::function<void(ShowResult)> on_closed;  // full-screen ad gone, with how it ended
    std::function<void()> on_rewarded;          // a rewarded ad was watched to the end

    // Starts a load. An empty unit id fails ("empty ad unit id"); a load while loading or
    // loaded is ignored (a slot loads once).
    void load();
    // Shows a loaded full-screen ad (false when not loaded: nothing happens). For banners
    // and natives: makes the loaded view visible.
    bool show();
    void hide();  // banners and natives
    void destroy();
    // The owner is going away while the slot lives on (until the end of the frame, so that a
    // callback can release its own ad): from now on no callback is called.
    void mute() { muted_ = true; }
    // The player tapped the creative while it was shown: its close says "clicked".
    void note_click() { clicked_ = showing(); }

    const std::string& network() const { return network_; }
    const std::string& unit_id() const { return unit_id_; }
    Kind kind() const { return kind_; }
    State state() const { return state_; }
    bool loaded() const { return state_ == State::Loaded; }
    bool showing() const { return state_ == State::Showing; }
    bool visible() const { return visible_; }  // banners and natives on screen
    // On screen for a front end to draw: a full-screen ad being shown, or a loaded banner or
    // native made visible (a hosted native only while its host is active).
    bool drawn() const;

    // Where the ad sits on screen, in the UI's reference units, for a front end that draws it.
    // Full-screen kinds cover the screen; banners take the edge and size their SDK was asked
    // for. A native is drawn into the game's own layout: the object it was registered with is
    // its host, and the network draws its media and icon into the registered views and takes
    // taps on them there. Anchor and size are where a native goes when its host is not laid out.
    struct Placement {
        enum class Anchor { Top, Bottom, Center, Full };
        enum class Align { Left, Center, Right };  // along the anchored edge
        Anchor anchor = Anchor::Full;
        float width = 0, height = 0;
        Align align = Align::Center;
        bool hosted = false;  // registered with a scene object: shown only while it is active
        engine::Weak<engine::GameObject> host{}, media{}, icon{}, action{};
    };
    void set_placement(Placement p) { placement_ = p; }
    const Placement& placement() const { return placement_; }
    // Ad time of the latest show (AdNetworks::now()).
    double shown_at() const { return shown_at_; }

  private:
    friend class AdNetworks;
    enum LoadOutcome : std::uint8_t { kNoFill, kFilled, kEmptyId };
    void end_show(ShowResult r);
    const char* how_it_ended(ShowResult r) const;
    void handle(AdNetworks::SlotEvent event, std::uint8_t value, std::uint64_t serial);
    void rewarded_then_closed(ShowResult r);
    // A full-screen ad taken off the screen by its owner (destroyed or released while shown)
    // still journals its close, as "closed".
    void close_if_showing(const char* how = "closed");
    std::string seconds_up(double until) const;
    // Journals under the network "slot": args network, kind, unit id and the detail if any.
    void note(StaticName what, std::string_view detail = {}) const;

    AdNetworks& hub_;
    std::string network_;
    Kind kind_;
    std::string unit_id_;
    State state_ = State::Idle;
    bool visible_ = false;
    std::uint64_t show_serial_ = 0;
    std::size_t index_ = 0;      // position in the hub's slot list (removal in constant time)
    std::uint64_t created_ = 0;  // creation order: "the newest ad on screen"
    bool muted_ = false;
    Placement placement_;
    double shown_at_ = 0;
    double ended_at_ = 0;
    bool impressed_ = false;  // the current showing has made its impression
    bool clicked_ = false;    // the current showing was tapped
    bool closed_by_player_ = false;
};

}  // namespace sdk
