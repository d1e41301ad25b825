#pragma once
// Two runs side by side, read from their data files: every figure of the run, the game,
// the configuration, each network and each placement as one row, and which rows changed.
// With the ads' own random stream, two runs that differ only in configuration change only
// ad rows; a game row that moves says the runs did not play the same game.

#include <string>
#include <vector>

#include "apps/adgame/report/run_report.hpp"

namespace adgame::report {

struct CompareRow {
    std::string section;  // "run", "game", "configuration", "network", "placement", "findings"
    std::string subject;  // the network, the placement, the document, "" for the run itself
    std::string field;
    std::string a, b;  // as printed; "-" where that run has no such row
    bool changed() const { return a != b; }
};

std::vector<CompareRow> compare_runs(const RunReport& a, const RunReport& b);

std::string render_compare_html(const RunReport& a, const RunReport& b, const std::string& name_a,
                                const std::string& name_b);

}  // namespace adgame::report
