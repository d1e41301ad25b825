/*
 * Reads the scene list and object templates as JSON from under one root folder. Scene lookups go
 * through load_list, which retries until one read succeeds and then keeps the result; templates
 * are cached one by one. Scene names and files sit in parallel vectors, so one index serves both.
 * Read failures leave their message in error_, which a later success does not clear.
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
    // The cast keeps UTF-8 bytes above 0x7F from counting as negative, and so as control
    // characters, where char is signed.
    for (char c : n)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
}  // namespace

Content::Content(std::string root) : root_(std::move(root)) {}

// Emptying the template cache invalidates every pointer prefab() has returned.
void Content::set_root(std::string root) {
    root_ = std::move(root);
    list_loaded_ = false;
    names_.clear();
    files_.clear();
    prefabs_.clear();
}

bool Content::read_json(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parse_json_text(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool Content::load_list() {
    if (list_loaded_) return true;
    nlohmann::json j;
    std::string path = root_ + "/scenes.json";
    if (!read_json(path, j, error_)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error_ = path + ": expects {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
        return false;
    }
    for (auto& s : j["scenes"]) {
        // A missing key yields a null value here, which fails is_string() just as a wrong type
        // does.
        if (!s.is_object() || !s.value("name", nlohmann::json()).is_string() ||
            !s.value("file", nlohmann::json()).is_string()) {
            error_ = path + ": every scene needs a text \"name\" and \"file\"";
            // Entries read before the bad one are dropped, since the next lookup reads the list
            // again and would append them twice.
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
    // With duplicate names the first entry wins, so scene_path() can return only that one's file.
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

// Tests existence only: a file that does not parse counts here but still fails in prefab().
bool Content::has_prefab(const std::string& name) {
    if (prefabs_.count(name)) return true;
    return plain_name(name) && std::filesystem::exists(prefab_path(name));
}

const nlohmann::json* Content::prefab(const std::string& name) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return &it->second;
    if (!plain_name(name)) {
        error_ = "object template name \"" + name + "\" is not a plain name";
        return nullptr;
    }
    nlohmann::json j;
    if (!read_json(prefab_path(name), j, error_)) return nullptr;
    if (!j.is_object()) {
        error_ = prefab_path(name) + ": a template is one object";
        return nullptr;
    }
    // Map nodes stay put as others are added, so the pointer lasts until set_root(). Failures are
    // not cached; the next call reads the file again.
    return &prefabs_.emplace(name, std::move(j)).first->second;
}

}  // namespace engine
