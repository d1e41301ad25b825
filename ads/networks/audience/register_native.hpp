#pragma once

namespace ads {
// Registers the native panel and native banner templates and the SDK types they use
// (idempotent).
void register_native_types();
}  // namespace ads
