/*
 * Serves scene names, scene paths and parsed object templates from JSON files under one root
 * folder. Scene queries go through load_list, which fills two parallel vectors from scenes.json
 * and stops rereading once it has succeeded, while prefab parses a template on first request and
 * keeps it in a map. Both read through read_json, which puts the path in front of its errors.
 * set_root empties both caches, so later queries read from the new folder.
 */
#include "platform/engine/content.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/json_text.hpp"

namespace engine {

namespace {
// Template names are plain identifiers; a name with a path in it must not reach outside
// the prefabs folder.
bool plain_name(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 there, pass
    // for a control character and get the name refused.
    for (char c : n)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
}  // namespace

Content::Content(std::string root) : root_(std::move(root)) {}

void Content::set_root(std::string root) {
    root_ = std::move(root);
    list_loaded_ = false;
    names_.clear();
    files_.clear();
    // Pointers handed out by prefab() point into this map and dangle from here on.
    prefabs_.clear();
}

base::Result<nlohmann::json> Content::read_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::error(path + ": cannot open file");
    std::stringstream ss;
    ss << in.rdbuf();
    auto document = parse_json_text(ss.str());
    if (!document) return base::error(path + ": " + document.error());
    return document;
}

bool Content::load_list() {
    if (list_loaded_) return true;
    std::string path = root_ + "/scenes.json";
    auto read = read_json(path);
    if (!read) {
        error_ = read.error();
        return false;
    }
    nlohmann::json& j = *read;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error_ = path + ": expects {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
        return false;
    }
    for (auto& s : j["scenes"]) {
        // A missing key yields the null default, so absent and non-text values fail the same test.
        // One bad entry drops those already read, and as list_loaded_ stays false, the next query
        // reads the file again.
        if (!s.is_object() || !s.value("name", nlohmann::json()).is_string() ||
            !s.value("file", nlohmann::json()).is_string()) {
            error_ = path + ": every scene needs a text \"name\" and \"file\"";
            names_.clear();
            files_.clear();
            return false;
        }
        names_.push_back(s["name"].get<std::string>());
        files_.push_back(s["file"].get<std::string>());
    }
    list_loaded_ = true;
    return true;
}

const std::vector<std::string>& Content::scene_names() {
    load_list();
    return names_;
}

int Content::scene_index(const std::string& name) {
    load_list();
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> Content::scene_name(int index) {
    load_list();
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return std::nullopt;
    return names_[static_cast<std::size_t>(index)];
}

std::string Content::scene_path(const std::string& name) {
    int i = scene_index(name);
    if (i < 0) return {};
    return root_ + "/" + files_[static_cast<std::size_t>(i)];
}

std::string Content::prefab_path(const std::string& name) const {
    return root_ + "/prefabs/" + name + ".json";
}

// True for an uncached name only means that the file exists; prefab() can still fail on its
// content.
bool Content::has_prefab(const std::string& name) {
    if (prefabs_.count(name)) return true;
    return plain_name(name) && std::filesystem::exists(prefab_path(name));
}

base::Result<const nlohmann::json*> Content::prefab(const std::string& name) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return &it->second;
    if (!plain_name(name))
        return base::error("object template name \"" + name + "\" is not a plain name");
    auto read = read_json(prefab_path(name));
    if (!read) return base::error(read.error());
    if (!read->is_object()) return base::error(prefab_path(name) + ": a template is one object");
    // Map nodes stay put when others are inserted, so this pointer holds until set_root. Failures
    // are not stored: the next call tries the file again.
    const nlohmann::json* kept = &prefabs_.emplace(name, std::move(*read)).first->second;
    return kept;
}

}  // namespace engine
