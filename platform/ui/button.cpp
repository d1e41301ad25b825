/*
 * Reads and writes the wiring of a click as Json and carries the click out. Loading resolves the
 * target id to an object but keeps component and method as text, so a click looks both up again by
 * name. A bad entry fails through the load context, while a call that cannot be made during a
 * click is logged and the next one still gets its turn.
 */
#include "platform/ui/button.hpp"

#include "platform/device/log.hpp"

namespace engine {

bool Codec<ui::ClickTarget>::load(ui::ClickTarget& v, const Json& j, LoadContext& c) {
    static const char* const kHint =
        "expects {\"target\", \"component\", \"method\"[, \"argument\"]}";
    if (!j.is_object()) return c.fail(kHint);
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "method" && key != "argument")
            return c.fail("unknown key \"" + key + "\" in a click target");
    for (const char* key : {"target", "component", "method"})
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            return c.fail(std::string("a click target needs a text \"") + key + "\"");
    // A null argument counts as none, but "" is accepted and stays a set, empty text, unlike the
    // three keys above.
    if (j.contains("argument") && !j["argument"].is_null() && !j["argument"].is_string())
        return c.fail("\"argument\" of a click target expects a text");

    const std::string id = j["target"].get<std::string>();
    GameObject* target = c.resolve(id);
    if (!target) return c.fail("click target refers to unknown object id \"" + id + "\"");
    const std::string type_name = j["component"].get<std::string>();
    const std::string method = j["method"].get<std::string>();
    const ComponentType* type = TypeRegistry::global().find(type_name);
    // A call on a component left out of the build is kept: the click finds no such component
    // on the target and says so, as for any component that is not there.
    const bool absent = !type && TypeRegistry::global().absent(type_name);
    if (!type && !absent)
        return c.fail("click target names unknown component type \"" + type_name + "\"");
    // The method can only be checked against a registered type; for an absent one it is taken as
    // written.
    if (type && !type->methods.count(method))
        return c.fail("component type \"" + type_name + "\" declares no method \"" + method + "\"");

    // Nothing is written to v before this point, so a failed load leaves it as it was.
    v.target = target;
    v.component = type_name;
    v.method = method;
    // Clears what v held before, or an entry without an argument would keep the old one.
    v.argument.reset();
    if (j.contains("argument") && j["argument"].is_string())
        v.argument = j["argument"].get<std::string>();
    return true;
}

Json Codec<ui::ClickTarget>::dump(const ui::ClickTarget& v) {
    Json j = {{"target", dump_object_ref(v.target.get())},
              {"component", v.component},
              {"method", v.method}};
    if (v.argument) j["argument"] = *v.argument;
    return j;
}

}  // namespace engine

namespace ui {

bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    engine::Weak<Button> self(this);
    // A handler may edit the list; this click runs the calls that were wired when it began.
    const std::vector<ClickTarget> calls = on_click;
    const std::string name = game_object().name();
    for (const auto& call : calls) {
        // Looked up at each call's turn, since an earlier call may have destroyed this target.
        engine::GameObject* target = call.target.get();
        if (!target) {
            device::log("click: \"" + name + "\": target object of " + call.component + "." +
                        call.method + " is gone");
            continue;
        }
        engine::Component* component = target->get_component(call.component);
        if (!component) {
            device::log("click: \"" + name + "\": object \"" + target->name() + "\" has no " +
                        call.component);
            continue;
        }
        // Points into the local copy, so it stays valid even if the handler clears on_click.
        const std::string* argument = call.argument ? &*call.argument : nullptr;
        if (!component->call_method(call.method, argument))
            device::log("click: \"" + name + "\": " + call.component + " declares no method \"" +
                        call.method + "\"");
        // Must come before on_clicked, a member that is gone with the button; the click still
        // counts as done.
        if (!self) return true;
    }
    on_clicked.raise();
    return true;
}

}  // namespace ui
