#pragma once
// Which other apps the phone has installed, as far as the game may ask. Set by the test or
// the runner, e.g. from a comma-separated list of package identifiers.

#include <set>
#include <string>
#include <string_view>

namespace device {

class InstalledPackages {
  public:
    InstalledPackages() = default;
    explicit InstalledPackages(std::string_view comma_separated) { set_list(comma_separated); }

    // Identifiers separated by commas; blanks around them and empty entries are ignored.
    void set_list(std::string_view comma_separated);
    void set(std::set<std::string> names) { names_ = std::move(names); }
    void add(std::string name) { names_.insert(std::move(name)); }
    void remove(const std::string& name) { names_.erase(name); }
    void clear() { names_.clear(); }

    bool is_installed(std::string_view name) const { return names_.count(std::string(name)) > 0; }
    const std::set<std::string>& all() const { return names_; }

  private:
    std::set<std::string> names_;
};

}  // namespace device
