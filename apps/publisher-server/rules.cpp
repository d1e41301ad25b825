/*
 * Turns a JSON text or file into the list of path rules the server applies, and decides whether a
 * request path falls under a rule. load_rules reads the file whole and hands the text to
 * parse_rules, which checks the outer array and passes its elements to parse_rule in order. The
 * first problem ends the whole parse, so a caller gets either the full list or one message, which
 * load_rules prefixes with the file's name.
 */
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/publisher-server/publisher_server.hpp"

namespace publisher {
namespace {

using nlohmann::json;

// Long enough for any timeout a client sets, short enough that a typo cannot stall a run.
constexpr long long kMaxDelayMs = 10 * 60 * 1000;

// Counts from one for the reader: index 0 gives "rule 1: ".
std::string where(std::size_t index) {
    return "rule " + std::to_string(index + 1) + ": ";
}

base::Result<PathRule> parse_rule(const json& item, std::size_t index) {
    if (!item.is_object()) return base::error(where(index) + "expected an object");
    PathRule rule;
    bool has_path = false;
    for (const auto& [key, value] : item.items()) {
        if (key == "path") {
            if (!value.is_string()) return base::error(where(index) + "\"path\" must be a string");
            rule.path = value.get<std::string>();
            has_path = true;
        } else if (key == "delay_ms") {
            // The type test must come first: it keeps get<long long>() away from strings and
            // refuses fractions such as 1.5 instead of cutting them to 1.
            if (!value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > kMaxDelayMs) {
                return base::error(where(index) + "\"delay_ms\" must be a whole number from 0 to " +
                                   std::to_string(kMaxDelayMs));
            }
            rule.delay = std::chrono::milliseconds(value.get<long long>());
        } else if (key == "status") {
            if (!value.is_number_integer() || value.get<long long>() < 200 ||
                value.get<long long>() > 599) {
                return base::error(where(index) +
                                   "\"status\" must be a whole number from 200 to 599");
            }
            // The range test above ran on long long, so the narrowing to int cannot change the
            // value.
            rule.status = value.get<int>();
        } else if (key == "drop") {
            if (!value.is_boolean())
                return base::error(where(index) + "\"drop\" must be true or false");
            rule.drop = value.get<bool>();
        } else {
            return base::error(where(index) + "unknown key \"" + key + "\"");
        }
    }
    if (!has_path) return base::error(where(index) + "\"path\" is missing");
    if (rule.path.empty() || rule.path.front() != '/') {
        return base::error(where(index) + "\"path\" must start with '/'");
    }
    // find() gives the first star, so a second one is refused too: in "/a**" it is at 2, and 2 + 1
    // is not the size 4.
    const auto star = rule.path.find('*');
    if (star != std::string::npos && star + 1 != rule.path.size()) {
        return base::error(where(index) + "'*' may only end a path");
    }
    if (rule.drop && rule.status) {
        return base::error(where(index) + "\"drop\" and \"status\" exclude each other");
    }
    // A delay of 0 counts as set, so a rule may cancel the server-wide delay for its path; "drop":
    // false alone counts as nothing.
    if (!rule.drop && !rule.status && !rule.delay) {
        return base::error(where(index) + "sets none of \"delay_ms\", \"status\", \"drop\"");
    }
    return rule;
}

}  // namespace

bool PathRule::matches(const std::string& request_path) const {
    if (!path.empty() && path.back() == '*') {
        return request_path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0;
    }
    return request_path == path;
}

base::Result<std::vector<PathRule>> parse_rules(const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number beyond double (1e999)
        return base::error(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_array()) return base::error("expected a JSON array of rules");
    std::vector<PathRule> rules;
    rules.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        auto rule = parse_rule(doc[i], i);
        if (!rule) return base::error(rule.error());
        rules.push_back(std::move(*rule));
    }
    return rules;
}

base::Result<std::vector<PathRule>> load_rules(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return base::error(file.string() + ": cannot be read");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto rules = parse_rules(text);
    if (!rules) return base::error(file.string() + ": " + rules.error());
    return rules;
}

}  // namespace publisher
