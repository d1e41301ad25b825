#pragma once
// Step kinds that check the game world from outside (where an object is, what a text shows, how
// many objects match) and one that turns the player's view, as a player would with the stick.

#include "apps/adgame/scenario.hpp"

namespace adgame {

void register_world_steps(StepRegistry& r);

}  // namespace adgame
