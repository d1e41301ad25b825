/*
 * Registers the UI component types under their scene names, supplies the names of the text
 * alignments, and clicks a button found by its object's name.
 */
#include "platform/ui/ui.hpp"

#include <string>

#include "platform/device/log.hpp"

namespace ui {

const engine::EnumNames& text_align_names() {
    static const engine::EnumNames names = {
        {"left", static_cast<int>(TextAlign::Left)},
        {"center", static_cast<int>(TextAlign::Center)},
        {"right", static_cast<int>(TextAlign::Right)},
    };
    return names;
}

void register_ui_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Button>("Button");
    r.add<RectLayout>("RectLayout");
}

// The first usable match in the world's listing order gets the click and later ones are left
// alone, so duplicate names press one button.
bool click_by_name(engine::World& world, std::string_view object_name) {
    // Several objects may share a name; only one of them need carry a live button.
    for (Button* b : world.find_objects_of_type<Button>())
        if (b->game_object().name() == object_name && b->interactable && b->is_active_and_enabled())
            return b->click();
    device::log("click: no active button named \"" + std::string(object_name) + "\"");
    return false;
}

}  // namespace ui
