#pragma once
// Scene data may leave a reference unset. Components that use a reference every frame must
// say so once, not sixty times a second, and carry on without it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"

namespace game {

class MissingRefLog {
  public:
    // True when ref is set. Otherwise writes, the first time for this field,
    // `<Type> on "<object>": no <field> set` to the diagnostic log, and returns false.
    bool check(const engine::Component& owner, const void* ref, std::string_view field);
    // Logs `<Type> on "<object>": <what>` the first time this key is seen.
    void once(const engine::Component& owner, std::string_view key, const std::string& what);

  private:
    std::vector<std::string> told_;
};

// Switches obj on or off, or logs once through `refs` that the field is unset.
void switch_ref(const engine::Component& owner, MissingRefLog& refs, engine::GameObject* obj,
                std::string_view field, bool on);

}  // namespace game
