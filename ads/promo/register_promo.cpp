#include "platform/engine/type_registry.hpp"

namespace ads {

void register_promo_types() {}

}  // namespace ads
