#pragma once
// Scenario steps of the game itself: "autoplay" plays the open mission to its end with the
// autoplay player; "summary" prints what the run did (levels, cash, weapons, ads).

#include <string>
#include <vector>

namespace adgame {

class Session;
class StepRegistry;

void register_game_steps(StepRegistry& steps);

// The run's summary, one line each: levels played and won, cash, weapons owned, and per ad
// network how many ads were requested and shown.
std::vector<std::string> run_summary(Session& session);

}  // namespace adgame
