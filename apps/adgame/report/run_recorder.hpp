#pragma once
// Gathers, while a run plays, what the report needs beyond the SDK journal: the scenes
// entered, the missions started, the house ad opened. At the end it writes the report from
// the journal, the live configuration and those events.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "apps/adgame/report/run_report.hpp"
#include "platform/base/result.hpp"

namespace engine {
class World;
}

namespace adgame::report {

class RunRecorder {
  public:
    explicit RunRecorder(engine::World& world);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    const std::vector<RunEvent>& events() const { return events_; }
    void set_metadata(RunMetadata metadata) { metadata_ = std::move(metadata); }
    void set_ecpm(EcpmTable ecpm) { ecpm_ = std::move(ecpm); }

    // The report of the run so far. A file named *.json gets the report as data
    // (run_data.hpp), any other the HTML page.
    RunReport build() const;
    base::Result<void> write(const std::filesystem::path& file) const;

  private:
    void observe();

    engine::World& world_;
    RunMetadata metadata_;
    EcpmTable ecpm_;
    int hook_ = 0;
    std::vector<RunEvent> events_;
    std::string scene_;
    bool house_ad_ = false;
    int max_played_ = -1;
};

// The configuration the live controller holds, in the shape `adconfig inspect` prints, and
// which documents of the loading chain got applied.
ConfigView live_config(engine::World& world);

}  // namespace adgame::report
