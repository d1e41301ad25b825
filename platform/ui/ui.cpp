#include "platform/ui/ui.hpp"

#include <string>

#include "platform/device/log.hpp"

namespace ui {

namespace {
template <class T>
void add_once(const char* name) {
    auto& registry = engine::TypeRegistry::global();
    // Registering again would replace the declaration that live components point at.
    if (!registry.find(name)) registry.add<T>(name);
}
}  // namespace

void register_ui_types() {
    add_once<Text>("Text");
    add_once<Image>("Image");
    add_once<Button>("Button");
    add_once<RectLayout>("RectLayout");
}

bool click_by_name(engine::World& world, std::string_view object_name) {
    // Several objects may share a name; only one of them need carry a live button.
    for (Button* b : world.find_objects_of_type<Button>())
        if (b->game_object().name() == object_name && b->interactable && b->is_active_and_enabled())
            return b->click();
    device::log("click: no active button named \"" + std::string(object_name) + "\"");
    return false;
}

}  // namespace ui
