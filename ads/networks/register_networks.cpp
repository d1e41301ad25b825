#include "platform/engine/type_registry.hpp"

namespace ads {

// Each adapter folder registers its component types here.
void register_network_types() {}

}  // namespace ads
