#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baccarat/store/jix_baccarat_budget_session.hpp"
#include "baccarat/store/jix_baccarat_ladder_run.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// The ladder runs of one game origin, oldest first; every run but the one started last is paused.
// While a recorded bet waits for its result, no bet is recorded and no plan starts. A bet whose
// round can no longer settle is closed as unverified instead of holding the ladder for ever.
// Every mutating operation returns whether it changed the journal; on false nothing changed.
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

  // Opens a run for a newly started ladder plan and pauses every older run. Like `confirm`, it
  // takes the journal as valid and checks the run it adds.
  bool start(const JixBaccaratBudgetSession& session);
  // Marks every run paused.
  void pause();
  // Records a bet on `round` of `table` in the run `runID`, at the run's current stage. The journal
  // is taken as valid: only what the bet adds is checked, so that a run of bets costs no walk of
  // the whole journal per bet.
  bool confirm(std::string_view runID, std::int64_t table, std::string_view round, std::string_view side,
               std::int64_t stake, std::int64_t at);
  // How the result handed to `settle` is to be taken.
  enum class Result : std::uint8_t { observed, conflicting };
  // Applies a round's result to the bet of that table and round and moves its run's stage. A
  // conflicting result closes the bet as unverified.
  bool settle(std::int64_t table, std::string_view round, std::string_view winner, std::int64_t at,
              Result result = Result::observed);
  // Closes the bet of that table and round as unverified at `at`, because its round can no longer
  // settle: it keeps its stage, counts in no net and pauses its run, since what the user's bet
  // did to the ladder is not known. Refused for a bet settled without conflict, one already
  // closed, and a time before its confirmation.
  bool closeUnverified(std::int64_t table, std::string_view round, std::int64_t at);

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
  // The bet of that table and round with its run, or both null.
  std::pair<JixBaccaratLadderRun*, JixBaccaratManualBet*> find(std::int64_t table, std::string_view round);
};

}  // namespace jix::baccarat
