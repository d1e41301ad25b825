#pragma once
// The house ad: the game's own full-screen interstitial, one picture of a promoted app from the
// catalogue with a close button. It lives in the scene "FullScrenInstertitial", which the
// mediation controller loads on top of the open scenes; this component picks the picture when
// the scene opens, loads it from the image cache or the network, opens the store page on a
// tap, and unloads its scene again on close (close button or the device back key).
//
// Scene data: the object carrying this component also carries the picture's Image and the ad's
// Button (calling on_ad_button). The close button calling on_close_button must not sit under
// this object: a failed download hides the object, and the close button has to stay reachable.

#include <memory>
#include <string>

#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"

namespace engine {
struct AsyncOperation;
}
namespace input {
class Controls;
}

namespace ads {

class HouseAdController : public engine::Component {
  public:
    static constexpr const char* kSceneName = "FullScrenInstertitial";
    // How the device back key is reported.
    static constexpr const char* kBackKey = "Escape";

    std::string temp_iconurl;     // the picture chosen for this showing; download source
    std::string temp_addpackage;  // the promoted app: opened on a tap, names the cache file

    static void describe(engine::Describer<HouseAdController>& d);

    void awake() override;
    void on_enable() override;
    void update() override;
    void on_destroy() override;

    void on_ad_button();
    void on_close_button();

    engine::Routine icon_routine();

  private:
    void unload_own_scene();
    // The journal's "house ad" "opened"/"closed" pair, read like a network's full-screen ad:
    // every open gets exactly one close, with how it ended and the seconds on screen.
    void journal_open();
    void journal_close(const char* how);

    bool open_ = false;
    bool clicked_ = false;
    double opened_at_ = 0;

    input::Controls* controls_ = nullptr;
    std::shared_ptr<engine::AsyncOperation> unloading_;
};

}  // namespace ads
