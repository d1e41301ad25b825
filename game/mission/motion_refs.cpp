/*
 * Lets components carry on without a reference that scene data left unset, remembering which keys
 * were already reported so each is logged once per log object.
 */
#include "game/mission/motion_refs.hpp"

#include <algorithm>

#include "platform/device/log.hpp"

namespace game {

bool MissingRefLog::check(const engine::Component& owner, const void* ref, std::string_view field) {
    if (ref) return true;
    once(owner, field, "no " + std::string(field) + " set");
    return false;
}

void MissingRefLog::once(const engine::Component& owner, std::string_view key,
                         const std::string& what) {
    if (std::find(told_.begin(), told_.end(), key) != told_.end()) return;
    // Stored as an owned string, because the view may point at a temporary such as a built-up slot
    // name.
    told_.emplace_back(key);
    device::log(std::string(owner.type_name()) + " on \"" + owner.game_object().name() +
                "\": " + what);
}

void switch_ref(const engine::Component& owner, MissingRefLog& refs, engine::GameObject* obj,
                std::string_view field, bool on) {
    if (refs.check(owner, obj, field)) obj->set_active(on);
}

}  // namespace game
