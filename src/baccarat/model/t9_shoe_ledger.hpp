#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_odds.hpp"
#include "baccarat/model/t9_shoe_forecast.hpp"
#include "baccarat/model/t9_shoe_projection.hpp"
#include "baccarat/model/t9_shoe_row.hpp"

namespace jix::baccarat {

// The followed shoe of one table and one shoe generation: the public road as reported, the
// reconciled rows, the forecasts locked before rounds and, once something disagrees, why.
//
// Data is never overwritten on disagreement: a conflict is named in `blocked`, which stays set for
// the ledger's life, and the ledger stops being `complete` so no more forecasts are locked.
struct T9ShoeLedger {
  static constexpr const char* kCompletionBasis = "observed-shuffle-after-reconciled-final";
  static constexpr std::int64_t kLockWindowMs = 6'000;  // odds older than this are not locked
  static constexpr std::int64_t kMostTableID = 999'999;
  static constexpr std::size_t kMostForecasts = 128;

  std::int64_t tableID = 0;
  std::string generation;
  std::optional<std::string> anchor;
  std::vector<std::string> road;
  std::vector<T9ShoeRow> rows;  // ascending index after `ingest`; a merged audit file may differ
  std::vector<T9ShoeForecast> forecasts;
  std::string roundID;
  std::int64_t status = 0;
  std::int64_t updatedAt = 0;
  bool shuffleObserved = false;
  std::optional<std::string> blocked;
  std::optional<bool> lastRound;
  std::optional<std::int64_t> finishedAt;
  std::optional<std::string> completionBasis;

  // The ledger a new shoe generation starts with.
  [[nodiscard]] static T9ShoeLedger started(std::int64_t tableID, std::string generation);

  [[nodiscard]] std::vector<std::int64_t> missing() const;
  [[nodiscard]] bool complete() const;
  // Cards left per rank (entry i for rank i + 1) of the eight-deck shoe after the rows; nothing
  // when a row is invalid, a rank or card code is used too often, or fewer than six cards remain.
  [[nodiscard]] std::optional<std::array<int, 13>> remaining() const;
  [[nodiscard]] std::int64_t knownCards() const;
  // SHA-256 (lowercase hex) of the model's input: table, anchor and every row's cards. It pins a
  // forecast to exactly the rows its odds were computed from.
  [[nodiscard]] std::string inputHash() const;
  // The text that `inputHash` hashes.
  [[nodiscard]] std::string inputHashText() const;
  [[nodiscard]] bool auditValid() const;
  [[nodiscard]] std::string coverageText() const;

  // Merges one projection observed at `at`; false when refused or when it ended in a conflict.
  bool ingest(const T9ShoeProjection& projection, const std::string& roundID, std::int64_t status, std::int64_t at);
  // Records the forecast of `roundID` from odds computed for the input `hash`; false, changing
  // nothing, when the ledger moved on since the odds were asked for.
  bool lock(const BaccaratOdds& odds, const std::string& hash, const std::string& roundID, std::int64_t at);

  // Banker, player and tie are probabilities that add up to one.
  [[nodiscard]] static bool plausibleOdds(const BaccaratOdds& odds);

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9ShoeLedger fromJson(const platform::json::Value& value);

  friend bool operator==(const T9ShoeLedger&, const T9ShoeLedger&) = default;

 private:
  [[nodiscard]] static std::string hashText(std::int64_t tableID, const std::optional<std::string>& anchor,
                                            std::vector<T9ShoeRow> rows);
  [[nodiscard]] static std::int64_t cardsIn(const T9ShoeRow& row);
  bool conflict(const char* name);
};

}  // namespace jix::baccarat
