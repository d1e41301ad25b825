/*
 * Parses JSON text into a document and, on failure, says where in the data and on which line it
 * stopped. parse_json_text drives a Builder through the library's SAX callbacks; each value goes
 * into the innermost open container, and a stack of open containers follows the nesting. When the
 * parser reports an error, that stack is still as it was at the failure, and where() turns it into
 * a path.
 */
#include "platform/engine/json_text.hpp"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// Builds the document as the parser reads it, so that when the parser stops, the containers
// still open tell where: the open arrays' next index, the open objects' last key.
class Builder : public nlohmann::json_sax<Json> {
  public:
    explicit Builder(std::string_view text) : text_(text) {}

    Json root;
    std::string error;

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        const std::string at = where(position);
        if (e.id == 406)  // the number does not fit a double
            error = "number out of range" + at + ": " + shown(token);
        else
            error = "malformed JSON" + at + ": " + e.what();
        return false;
    }

  private:
    // The pointers stay valid because only the innermost container grows: an array can reallocate
    // its elements only when none of them is still open.
    struct Open {
        Json* value;
        std::string key;  // last member key read, for objects
    };

    // Stores a value at the current position and returns its final address, which open() needs for
    // the stack. The first value, with nothing open, becomes the root.
    Json* place(Json v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            top.value->push_back(std::move(v));
            return &top.value->back();
        }
        // A repeated key reuses the same slot, so the last value wins.
        Json& slot = (*top.value)[top.key];
        slot = std::move(v);
        return &slot;
    }
    bool put(Json v) {
        place(std::move(v));
        return true;
    }
    bool open(Json v) {
        open_.push_back({place(std::move(v)), {}});
        return true;
    }
    bool close() {
        // The finished container already sits in its parent or in root; only the bookkeeping goes.
        open_.pop_back();
        return true;
    }

    std::string where(std::size_t position) const {
        std::string path, named;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Open& o = open_[i];
            if (o.value->is_array()) {
                // A container being read is already in its array; a failed number is not.
                const std::size_t at = o.value->size() - (i + 1 < open_.size() ? 1 : 0);
                path += "[" + std::to_string(at) + "]";
            } else if (!o.key.empty() || o.value->size() > 0) {
                path += (path.empty() ? "" : ".") + shown(o.key);
            }
            if (o.value->is_object()) {
                auto n = o.value->find("name");
                if (n != o.value->end() && n->is_string()) named = n->get<std::string>();
            }
        }
        // Clamped so that a position past the end cannot push the iterator out of the text.
        const std::size_t end = std::min(position, text_.size());
        const long line =
            1 + std::count(text_.begin(), text_.begin() + static_cast<long>(end), '\n');
        std::string out;
        if (!path.empty()) out += " at " + path;
        if (!named.empty()) out += " (in \"" + shown(named) + "\")";
        return out + (path.empty() && named.empty() ? " at" : ",") + " line " +
               std::to_string(line);
    }

    // Keys and tokens come from the file; keep them short and on one line.
    static std::string shown(const std::string& text) {
        std::string out;
        // Text of 60 bytes is shown whole; 61 bytes become the first 60 plus "...".
        for (char c : text.substr(0, 60)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        return text.size() > 60 ? out + "..." : out;
    }

    std::string_view text_;
    std::vector<Open> open_;
};

}  // namespace

base::Result<nlohmann::json> parse_json_text(std::string_view text) {
    Builder b(text);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &b);
    } catch (const Json::exception& e) {
        // Turns library exceptions into an ordinary error result as well, so callers have one
        // failure path.
        b.error = std::string("malformed JSON: ") + e.what();
    }
    if (!ok) return base::error(b.error.empty() ? "malformed JSON" : b.error);
    // Root is a member of b, not a local variable, so without std::move the whole tree would be
    // copied.
    return std::move(b.root);
}

}  // namespace engine
