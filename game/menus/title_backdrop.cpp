#include "game/menus/title_backdrop.hpp"

namespace game {

void TitleBackdrop::describe(engine::Describer<TitleBackdrop>& d) {
    d.field("backdrop", &TitleBackdrop::backdrop)
        .field("after_frames", &TitleBackdrop::after_frames);
}

void TitleBackdrop::update() {
    // This frame's update runs before it is drawn: the frames counted so far have been drawn.
    if (frames_++ < after_frames) return;
    if (backdrop && !backdrop->active_self()) backdrop->set_active(true);
    set_enabled(false);
}

}  // namespace game
