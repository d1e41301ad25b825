#pragma once
// The phone's answers about itself and the hand-offs to the rest of the phone: network
// reachability and platform (plain settings a test or the runner chooses), opening a URL in
// another app, asking the app to quit, and the audio switch.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
enum class RuntimePlatform { Android, Other };

// Names as written in configuration files: the enumerator names, e.g. "ViaLocalAreaNetwork".
std::string_view to_string(Reachability r);
std::string_view to_string(RuntimePlatform p);
std::optional<Reachability> parse_reachability(std::string_view name);
std::optional<RuntimePlatform> parse_platform(std::string_view name);

class SystemOpener {
  public:
    SystemOpener() = default;
    ~SystemOpener();
    SystemOpener(const SystemOpener&) = delete;
    SystemOpener& operator=(const SystemOpener&) = delete;

    // Always recorded. With hand_to_desktop on, a URL that starts with a scheme is also given
    // to the desktop's opener program as a single argument (no shell in between).
    void open_url(std::string url);
    const std::vector<std::string>& opened() const { return opened_; }
    void clear_opened() { opened_.clear(); }

    void set_hand_to_desktop(bool on) { hand_to_desktop_ = on; }
    bool hand_to_desktop() const { return hand_to_desktop_; }
    // The program given the URLs, looked up on PATH unless it contains a slash.
    void set_desktop_program(std::string program) { program_ = std::move(program); }
    const std::string& desktop_program() const { return program_; }

    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

  private:
    void reap();

    std::vector<std::string> opened_;
    bool hand_to_desktop_ = false;
    std::string program_ = "xdg-open";
    bool quit_requested_ = false;
    std::vector<pid_t> children_;
};

// Where a sound is heard from and how much it matters: `gain` 0..1 (distance fall-off),
// `pan` -1 (left) .. 1 (right), and a priority: when every voice is busy a sound only takes the
// place of one that matters no more than it does.
struct SoundPlacement {
    float gain = 1;
    float pan = 0;
    int priority = 1;
};

// Sound priorities: the player's own actions over the world's, the world's over the ambience.
inline constexpr int kPriorityAmbient = 0;
inline constexpr int kPriorityWorld = 1;
inline constexpr int kPriorityPlayer = 2;

// Hears the sounds the game starts: a window's mixer plays them.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    virtual void play(const std::string& name) = 0;
    virtual void play_placed(const std::string& name, const SoundPlacement&) { play(name); }
    // A sound the pause does not hold (the level's end stings, heard over the halted game).
    virtual void play_over_pause(const std::string& name) { play(name); }
    virtual void set_paused(bool paused) = 0;
};

// The global audio switch and the sounds started, handed to the sink when one listens (the
// headless runner has none). The latest kRecorded sounds are kept for tests and the runner in a
// ring, so hours of gunfire neither grow memory nor reach the heap once the ring is full.
class Audio {
  public:
    static constexpr std::size_t kRecorded = 256;

    Audio() { played_.reserve(kRecorded); }

    void set_paused(bool paused) {
        paused_ = paused;
        if (sink_) sink_->set_paused(paused);
    }
    bool paused() const { return paused_; }
    void play_sound(std::string_view name) {
        if (sink_ && !paused_) sink_->play(std::string(name));
        record(name);
    }
    void play_sound(std::string_view name, const SoundPlacement& placement) {
        if (sink_ && !paused_) sink_->play_placed(std::string(name), placement);
        record(name);
    }
    // Heard even while paused.
    void play_over_pause(std::string_view name) {
        if (sink_) sink_->play_over_pause(std::string(name));
        record(name);
    }
    void set_sink(AudioSink* sink) {
        sink_ = sink;
        if (sink_) sink_->set_paused(paused_);
    }
    // The recorded sounds, oldest first.
    std::vector<std::string> played() const {
        std::vector<std::string> out(played_.begin() + static_cast<std::ptrdiff_t>(next_),
                                     played_.end());
        out.insert(out.end(), played_.begin(),
                   played_.begin() + static_cast<std::ptrdiff_t>(next_));
        return out;
    }
    void clear_played() {
        played_.clear();  // keeps the ring's storage
        next_ = 0;
    }

  private:
    void record(std::string_view name) {
        if (played_.size() < kRecorded) {
            played_.emplace_back(name);
        } else {
            played_[next_].assign(name);  // keeps the slot's storage
            next_ = (next_ + 1) % kRecorded;
        }
    }

    bool paused_ = false;
    std::vector<std::string> played_;
    std::size_t next_ = 0;  // oldest entry once the ring is full
    AudioSink* sink_ = nullptr;
};

}  // namespace device
