#pragma once
// The cross-promotion icon rotator: a small icon on a menu or gameplay screen that keeps
// changing. Every cycle a promoted app is drawn from the catalogue, shown first on the child
// image (the next icon), then handed over to the main image, whose tap opens that app's store
// page. A cross button hides the rotator for ten seconds.
//
// The rotator runs while its object is active: the screen that carries it starts it by
// activating that object and stops it by deactivating it (every timed sequence and pending
// download of the rotator ends then; the fields are kept for the next showing). A rotator that
// finds the catalogue not ready, the icons off or the ads removed deactivates its own object,
// so showing a parent alone does not bring it back. Icons come from the catalogue's image
// cache; a missing cache file is downloaded and written here.
//
// Scene data: the object carries the main Image, a Button calling on_icon_click and this
// component; its first child carries the child Image (no child: one image, no rotation); a
// button elsewhere in the rotator calls on_close_button.

#include <string>
#include <string_view>

#include "platform/engine/game_object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace ads {

class AdIconShower : public engine::Component {
  public:
    // Seconds of one rotation cycle (real time: the rotation goes on while the game is paused).
    static constexpr double kBeforeChild = 3.0;
    static constexpr double kBeforeHandOver = 1.8;
    static constexpr double kAfterHandOver = 1.0;
    // Seconds of game time the cross button hides the rotator for.
    static constexpr double kCrossHideSeconds = 10.0;
    // Draws of the next icon at most while it repeats the previous one.
    static constexpr int kMaxDraws = 5;

    std::string temp_iconurl;     // the main slot's icon address; download source of both images
    std::string temp_addpackage;  // package shown on the main image, opened on a tap
    std::string next_child_icon_url;  // address drawn for the next cycle
    std::string child_package;        // package whose cached icon the child image shows
    bool two_images = true;           // two-image mode; cleared for good when there is no child
    engine::Weak<engine::GameObject> adiconchild;
    bool is_childimage = false;  // the child image of the current cycle is loaded
    int loopturn = 0;            // checks without a loaded child image since the last cycle

    static void describe(engine::Describer<AdIconShower>& d);

    void on_enable() override;

    void on_icon_click();
    void on_close_button();
    void show_now();

    void next_icon();
    void loadicons();
    void swap_images();
    void loadnextimage();

    engine::Routine icon_routine();
    engine::Routine child_icon_routine();
    engine::Routine manage_routine();

  private:
    std::string draw_icon()
        const;  // a uniformly random icon_catalogue entry; empty when there is none
    void start_step(std::string_view routine);
};

}  // namespace ads
