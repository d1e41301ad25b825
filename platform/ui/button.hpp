#pragma once
// A pressable button. Scene data wires what a click does as a list of named calls, each on a
// component of some object in the same scene (or template):
//
//     {"type": "Button", "on_click": [
//         {"target": "gm", "component": "GameManager", "method": "menugame", "argument": "Pause"}]}
//
// The component type and its method are checked when the scene loads, so a typo fails the load
// instead of a click doing nothing. Code subscribes through on_clicked.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace ui {

struct ClickTarget {
    engine::Weak<engine::GameObject> target;
    std::string component;  // registered type name
    std::string method;     // declared with method() in that type's describe()
    std::optional<std::string> argument;
};

}  // namespace ui

namespace engine {

template <>
struct Codec<ui::ClickTarget> {
    static bool load(ui::ClickTarget& v, const Json& j, LoadContext& c);
    static Json dump(const ui::ClickTarget& v);
};

}  // namespace engine

namespace ui {

class Button : public engine::Component {
  public:
    using ListedAs = Button;  // World::live<Button>() lists the enabled ones

    bool interactable = true;
    std::vector<ClickTarget> on_click;
    // Raised after the scene-data calls of a click.
    engine::Event<> on_clicked;

    // Runs the scene-data calls in order, then on_clicked. Nothing happens, and false is
    // returned, unless the button is interactable and active and enabled. Calls reach their
    // target components whether or not those are enabled. A call whose target object or
    // component is gone is skipped with a log line. A handler that destroys the button at once
    // ends the click there.
    bool click();

    static void describe(engine::Describer<Button>& d) {
        d.field("interactable", &Button::interactable).field("on_click", &Button::on_click);
    }
};

}  // namespace ui
