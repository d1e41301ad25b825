#pragma once
#include "apps/adgame/scenario.hpp"

namespace adgame {
// force_load {"network", "fill"}, finish_ad NETWORK, skip_ad NETWORK, expect_journal
// {"network", "operation", "count"?}.
void register_ad_steps(StepRegistry& registry);
}  // namespace adgame
