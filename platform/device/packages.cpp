/*
 * Turns a comma-separated list into the set of installed names, replacing the previous set.
 */
#include "platform/device/packages.hpp"

namespace device {

void InstalledPackages::set_list(std::string_view comma_separated) {
    names_.clear();
    constexpr std::string_view kBlank = " \t\r\n";
    while (!comma_separated.empty()) {
        const auto comma = comma_separated.find(',');
        std::string_view item = comma_separated.substr(0, comma);
        comma_separated = comma == std::string_view::npos ? std::string_view{}
                                                          : comma_separated.substr(comma + 1);
        const auto first = item.find_first_not_of(kBlank);
        // An entry of blanks alone is skipped, so " a.b , ,c" yields "a.b" and "c"; a repeated
        // name is stored once.
        if (first == std::string_view::npos) continue;
        item = item.substr(first, item.find_last_not_of(kBlank) - first + 1);
        names_.emplace(item);
    }
}

}  // namespace device
