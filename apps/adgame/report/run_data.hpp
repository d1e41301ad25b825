#pragma once
// The run report as data: the same content as the page (every figure, every request, every
// finding) with the run's metadata and its whole journal, so runs can be compared, merged and
// read by other tools. Fleet runs write one such object per line.

#include <nlohmann/json.hpp>
#include <vector>

#include "apps/adgame/report/run_report.hpp"
#include "platform/base/result.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame::report {

inline constexpr const char* kRunDataFormat = "adgame-run-report";
inline constexpr int kRunDataVersion = 1;

// "journal" holds the given entries (fleet lines pass none, to stay small).
nlohmann::json to_json(const RunReport& report, const std::vector<sdk::JournalEntry>& journal);

// Reads back what to_json wrote, without the journal; fails when the object is not a run
// report of this version.
base::Result<RunReport> from_json(const nlohmann::json& data);

}  // namespace adgame::report
