#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/store/jix_baccarat_budget_session.hpp"
#include "baccarat/store/jix_baccarat_ladder_run.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// The ladder runs of one game origin, oldest first; every run but the one started last is paused.
// While a recorded bet waits for its result or stands in conflict, no bet is recorded and no plan
// starts. Every mutating operation returns whether it changed the journal; on false nothing
// changed.
struct JixBaccaratLadderJournal {
  static constexpr std::int64_t kVersion = 1;
  // There is no eviction: a full journal refuses the next plan rather than forget a run.
  static constexpr std::size_t kMaxRuns = 64;

  std::int64_t version = kVersion;
  std::vector<JixBaccaratLadderRun> runs;

  [[nodiscard]] bool valid() const;
  [[nodiscard]] bool hasPending() const;
  // The first run with that id.
  [[nodiscard]] std::optional<JixBaccaratLadderRun> run(std::string_view id) const;

  // Opens a run for a newly started ladder plan and pauses every older run.
  bool start(const JixBaccaratBudgetSession& session);
  // Marks every run paused.
  void pause();
  // Records a bet on `round` of `table` in the run `runID`, at the run's current stage.
  bool confirm(std::string_view runID, std::int64_t table, std::string_view round, std::string_view side,
               std::int64_t stake, std::int64_t at);
  // How the result handed to `settle` is to be taken.
  enum class Result : std::uint8_t { observed, conflicting };
  // Applies a round's result to the bet of that table and round and moves its run's stage.
  bool settle(std::int64_t table, std::string_view round, std::string_view winner, std::int64_t at,
              Result result = Result::observed);

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing key, a wrong type or an unknown raw value.
  [[nodiscard]] static JixBaccaratLadderJournal fromJson(const platform::json::Value& value);
  // The file content: canonical compact JSON.
  [[nodiscard]] std::string encode() const;
  // A journal from file content of at most `maxBytes`, or nothing when it does not parse or
  // decode. The caller adopts it only when `valid` holds.
  [[nodiscard]] static std::optional<JixBaccaratLadderJournal> decode(std::string_view text, std::size_t maxBytes);

  bool operator==(const JixBaccaratLadderJournal&) const = default;

 private:
  [[nodiscard]] bool hasBet(std::string_view key) const;
};

}  // namespace jix::baccarat
