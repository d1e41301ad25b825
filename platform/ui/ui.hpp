#pragma once
// The UI kit: labels, images, buttons and layout rectangles as scene types, and the click entry
// point the headless runner and tests drive buttons through.

#include <string_view>

#include "platform/engine/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/ui/text.hpp"

namespace ui {

// Registers Text, Image, Button and RectLayout under those names. Safe to call repeatedly.
void register_ui_types();

// Clicks the button of the active object named object_name whose Button is active, enabled and
// interactable. False, with the log line `click: no active button named "X"`, when none is.
bool click_by_name(engine::World& world, std::string_view object_name);

}  // namespace ui
