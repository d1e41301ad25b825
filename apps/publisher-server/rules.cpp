/*
 * Turns JSON text into path rules and tests a request path against one rule. Reading from a file
 * goes through the same text parser, which checks each array entry on its own and keeps the
 * array's order, on which the choice of the first matching rule depends. A bad entry ends the
 * parse with RulesError, so the caller gets the whole list or nothing.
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

// Counts from one for the reader: array index 0 is reported as "rule 1: ".
std::string where(std::size_t index) {
    return "rule " + std::to_string(index + 1) + ": ";
}

PathRule parse_rule(const json& item, std::size_t index) {
    if (!item.is_object()) throw RulesError(where(index) + "expected an object");
    PathRule rule;
    bool has_path = false;
    for (const auto& [key, value] : item.items()) {
        if (key == "path") {
            if (!value.is_string()) throw RulesError(where(index) + "\"path\" must be a string");
            rule.path = value.get<std::string>();
            has_path = true;
        } else if (key == "delay_ms") {
            // The type test comes first because get() on a string or null throws the library's own
            // exception, which nothing here turns into RulesError. 500.0 is refused as a float,
            // and an unsigned value too large for long long converts to a negative one and fails
            // the range test.
            if (!value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > kMaxDelayMs) {
                throw RulesError(where(index) + "\"delay_ms\" must be a whole number from 0 to " +
                                 std::to_string(kMaxDelayMs));
            }
            rule.delay = std::chrono::milliseconds(value.get<long long>());
        } else if (key == "status") {
            if (!value.is_number_integer() || value.get<long long>() < 200 ||
                value.get<long long>() > 599) {
                throw RulesError(where(index) +
                                 "\"status\" must be a whole number from 200 to 599");
            }
            rule.status = value.get<int>();
        } else if (key == "drop") {
            if (!value.is_boolean())
                throw RulesError(where(index) + "\"drop\" must be true or false");
            rule.drop = value.get<bool>();
        } else {
            throw RulesError(where(index) + "unknown key \"" + key + "\"");
        }
    }
    if (!has_path) throw RulesError(where(index) + "\"path\" is missing");
    if (rule.path.empty() || rule.path.front() != '/') {
        throw RulesError(where(index) + "\"path\" must start with '/'");
    }
    const auto star = rule.path.find('*');
    if (star != std::string::npos && star + 1 != rule.path.size()) {
        throw RulesError(where(index) + "'*' may only end a path");
    }
    if (rule.drop && rule.status) {
        throw RulesError(where(index) + "\"drop\" and \"status\" exclude each other");
    }
    // A delay of 0 counts as set, so {"path": "/a", "delay_ms": 0} is a valid rule, while "drop":
    // false on its own changes nothing and is refused.
    if (!rule.drop && !rule.status && !rule.delay) {
        throw RulesError(where(index) + "sets none of \"delay_ms\", \"status\", \"drop\"");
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

std::vector<PathRule> parse_rules(const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number beyond double (1e999)
        throw RulesError(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_array()) throw RulesError("expected a JSON array of rules");
    std::vector<PathRule> rules;
    rules.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) rules.push_back(parse_rule(doc[i], i));
    return rules;
}

std::vector<PathRule> load_rules(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RulesError(file.string() + ": cannot be read");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return parse_rules(text);
    } catch (const RulesError& e) {
        // Puts the file in front of the entry's own message, as in "rules.json: rule 2: "path" is
        // missing". An empty file also ends here, since empty text is not valid JSON.
        throw RulesError(file.string() + ": " + e.what());
    }
}

}  // namespace publisher
