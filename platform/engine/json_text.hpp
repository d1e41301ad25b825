#pragma once
// JSON text to a document, with errors that say where they are. A number too large for any
// field (1e999) is an error here, not an exception, and its message names the member path down
// to it (objects[2].components[0].speed) and the nearest enclosing entry with a "name".

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace engine {

// The document, or a message such as
//   number out of range at objects[0].components[0].speed (in "Crate"), line 3: 1e999
//   malformed JSON at objects[1], line 9: <what the parser saw>
base::Result<nlohmann::json> parse_json_text(std::string_view text);

}  // namespace engine
