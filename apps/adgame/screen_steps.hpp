#pragma once
// Step kinds about what is on screen: "screenshot".

#include "apps/adgame/scenario.hpp"

namespace adgame {

void register_screen_steps(StepRegistry& steps);

}  // namespace adgame
