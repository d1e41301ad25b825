#pragma once
// The game's data files: the scene list (content/scenes.json), scene files and object
// templates (content/prefabs/NAME.json). Templates are parsed once and cached.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace engine {

class Content {
  public:
    explicit Content(std::string root = {});

    const std::string& root() const { return root_; }
    void set_root(std::string root);

    // Scene list with positions. Reads scenes.json on first use; an error is kept in error().
    const std::vector<std::string>& scene_names();
    int scene_index(const std::string& name);  // -1 when not in the list
    std::optional<std::string> scene_name(int index);
    std::string scene_path(const std::string& name);  // empty when unknown

    // Parsed template (never null), or why it cannot be had.
    base::Result<const nlohmann::json*> prefab(const std::string& name);
    bool has_prefab(const std::string& name);
    std::string prefab_path(const std::string& name) const;

    // Why the scene list could not be read; empty when it was.
    const std::string& error() const { return error_; }

    // Reads and parses one JSON file; any error's message names the file.
    static base::Result<nlohmann::json> read_json(const std::string& path);

  private:
    bool load_list();

    std::string root_;
    bool list_loaded_ = false;
    std::vector<std::string> names_;
    std::vector<std::string> files_;
    std::map<std::string, nlohmann::json> prefabs_;
    std::string error_;
};

}  // namespace engine
