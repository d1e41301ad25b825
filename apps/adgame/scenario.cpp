/*
 * Turns a JSON document into a list of runnable steps, or into one error text that says where it
 * went wrong. parse_scenario looks up each step's single key in the registry, hands the value to
 * the parser found there and stores the action it returns; no action runs here, and the first
 * failure ends the parse. The readers further down serve those parsers: they describe only the
 * value at fault, parse_scenario puts the step in front, and load_scenario_file adds the path.
 */
#include "apps/adgame/scenario.hpp"

#include <cmath>
#include <limits>

#include "platform/engine/content.hpp"

namespace adgame {

bool StepRegistry::add(std::string kind, StepParser parser) {
    // An empty parser is refused too, so parse_scenario can call what find returns without testing
    // the function inside.
    if (kind.empty() || !parser || parsers_.count(kind)) return false;
    parsers_.emplace(std::move(kind), std::move(parser));
    return true;
}

const StepParser* StepRegistry::find(std::string_view kind) const {
    // The pointer leads into the map's own node, so adding further kinds leaves it valid.
    auto it = parsers_.find(kind);
    return it == parsers_.end() ? nullptr : &it->second;
}

std::vector<std::string> StepRegistry::kinds() const {
    std::vector<std::string> out;
    for (auto& [kind, parser] : parsers_) out.push_back(kind);
    return out;
}

namespace {

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Kinds and keys come from the file; keep what lands in a message on one printable line.
std::string shown(const std::string& text) {
    std::string out;
    // Compared as unsigned because plain char may be signed, which would make the bytes of a
    // non-ASCII UTF-8 letter negative and turn them into question marks.
    for (char c : text.substr(0, 60)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return text.size() > 60 ? out + "..." : out;
}

}  // namespace

base::Result<Scenario> parse_scenario(const Json& document, const StepRegistry& registry) {
    static const char* const kShape =
        "a scenario is {\"steps\": [...]} with an optional \"description\"";
    if (!document.is_object() || !document.contains("steps")) return base::error(kShape);
    for (auto& [key, value] : document.items())
        if (key != "steps" && key != "description")
            return base::error("unknown top-level key \"" + shown(key) + "\"; " + kShape);
    Scenario result;
    if (document.contains("description")) {
        auto description = read_text(document["description"], "\"description\"");
        if (!description) return base::error(description.error());
        result.description = std::move(*description);
    }
    // Indexing a const Json requires the key to exist; the contains test at the top guarantees it.
    const Json& steps = document["steps"];
    if (!steps.is_array()) return base::error("\"steps\" expects an array");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string at = "steps[" + std::to_string(i) + "]";
        const Json& s = steps[i];
        if (!s.is_object() || s.size() != 1) {
            std::vector<std::string> keys;
            if (s.is_object())
                for (auto& [key, value] : s.items()) keys.push_back("\"" + shown(key) + "\"");
            std::string error = at + ": a step is an object with exactly one key naming its kind";
            // An empty object ends in "found none", one with keys a and b lists both, and a step
            // that is not an object gets neither ending.
            if (s.is_object()) error += keys.empty() ? ", found none" : ", found " + join(keys);
            return base::error(std::move(error));
        }
        auto item = s.begin();
        const std::string kind = item.key();
        const std::string named = at + " (" + shown(kind) + ")";
        const StepParser* parser = registry.find(kind);
        if (!parser)
            return base::error(named +
                               ": unknown step kind; known kinds: " + join(registry.kinds()));
        auto action = (*parser)(item.value());
        // A parser can fail by returning an error, or by returning an action that holds no
        // function and would throw when called. ok() is tested before error() is read, and
        // "rejected" fills in when there is no message.
        if (!action || !*action)
            return base::error(
                named + ": " +
                (action.ok() || action.error().empty() ? "rejected" : action.error()));
        // The value is copied, so the finished scenario does not depend on the document staying
        // alive.
        result.steps.push_back({i, kind, item.value(), std::move(*action)});
    }
    return result;
}

base::Result<Scenario> load_scenario_file(const std::string& path, const StepRegistry& registry) {
    auto document = engine::Content::read_json(path);
    if (!document) return base::error(document.error());
    auto scenario = parse_scenario(*document, registry);
    if (!scenario) return base::error(path + ": " + scenario.error());
    return scenario;
}

// ---- readers --------------------------------------------------------------------------------

base::Result<void> check_members(const Json& value,
                                 std::initializer_list<std::string_view> required,
                                 std::initializer_list<std::string_view> optional) {
    std::vector<std::string> allowed;
    for (auto k : required) allowed.emplace_back(k);
    for (auto k : optional) allowed.emplace_back(std::string(k) + " (optional)");
    const std::string expected = "expects an object with " + join(allowed);
    if (!value.is_object()) return base::error(expected);
    // Unknown keys are looked for before missing ones, so a misspelt required key is reported as
    // the word that was typed.
    for (auto& [key, member] : value.items()) {
        bool known = false;
        for (auto k : required) known = known || k == key;
        for (auto k : optional) known = known || k == key;
        if (!known) return base::error("unknown key \"" + shown(key) + "\"; " + expected);
    }
    // Once this passes, a caller may index the required keys directly; optional ones still need a
    // contains test.
    for (auto k : required)
        if (!value.contains(k))
            return base::error("missing key \"" + std::string(k) + "\"; " + expected);
    return {};
}

base::Result<std::string> read_text(const Json& value, std::string_view what) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return base::error(std::string(what) + " expects a non-empty text");
    // These texts become file names, settings keys and object names: a NUL would cut a path
    // short in the system calls (a screenshot named "settings.db\0" overwrote the settings), and
    // the other control characters have no business in a name either.
    const auto& text = value.get_ref<const std::string&>();
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // The high and low four bits each pick one digit: a line feed, byte 10, gives 0 and a,
            // shown as 0x0a.
            static constexpr char kHex[] = "0123456789abcdef";
            return base::error(std::string(what) + " holds a control character (0x" +
                               kHex[byte >> 4] + kHex[byte & 15] + ")");
        }
    }
    return text;
}

base::Result<double> read_number(const Json& value, std::string_view what) {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        return base::error(std::string(what) + " expects a number");
    return value.get<double>();
}

base::Result<std::int32_t> read_int32(const Json& value, std::string_view what) {
    const std::string expected = std::string(what) + " expects a whole number within 32 bits";
    // Unsigned values are compared at 64 bits before narrowing; 4294967297 cast first would pass
    // as 1.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return base::error(expected);
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return base::error(expected);
        return static_cast<std::int32_t>(v);
    }
    // Fractions land here, and so does 2.0, because the JSON library stores it as floating point.
    return base::error(expected);
}

base::Result<std::uint64_t> read_count(const Json& value, std::string_view what) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // A Json built in code can hold a non-negative number as signed. The sign is tested before the
    // cast, which would turn -1 into the largest 64-bit value.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return base::error(std::string(what) + " expects a whole number, 0 or more");
}

}  // namespace adgame
