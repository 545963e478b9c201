/*
 * Reconciles one table's shoe from reported projections, tracks the cards left, and locks and
 * audits forecasts. ingest merges each projection into road, rows and forecasts; any disagreement
 * becomes a blocked reason that nothing here clears. complete and remaining gate lock, which
 * stores a forecast only for odds computed from the current inputHash within the lock window.
 * auditValid re-derives the invariants from scratch, including each forecast's hash over the rows
 * before it, using the same hashText as lock.
 */
#include "baccarat/model/t9_shoe_ledger.hpp"

#include "baccarat/model/json_coding.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/baccarat_status_table.hpp"
#include "baccarat/model/t9_identifiers.hpp"
#include "platform/sha256.hpp"

namespace jix::baccarat {

namespace {

// Each card code (suit and rank) appears eight times in an eight-deck shoe.
constexpr int kCopiesOfEachCard = 8;

// Rows can have gaps, so this searches by the index field rather than by position. It returns null
// when no row holds that index.
const T9ShoeRow* rowAt(const std::vector<T9ShoeRow>& rows, std::int64_t index) {
  const auto it = std::find_if(rows.begin(), rows.end(), [index](const T9ShoeRow& row) { return row.index == index; });
  return it == rows.end() ? nullptr : &*it;
}

// An empty prefix always matches; ingest uses this so the road can only grow.
bool startsWith(const std::vector<std::string>& longer, const std::vector<std::string>& prefix) {
  return longer.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), longer.begin());
}

std::string joinCodes(const std::vector<std::string>& codes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) {
      text += ',';
    }
    text += codes[i];
  }
  return text;
}

}  // namespace

T9ShoeLedger T9ShoeLedger::started(std::int64_t tableID, std::string generation) {
  T9ShoeLedger ledger;
  ledger.tableID = tableID;
  ledger.generation = std::move(generation);
  return ledger;
}

// Returns the road positions that have no row. For example, a road of 4 with rows at 0 and 2 gives
// {1, 3}.
std::vector<std::int64_t> T9ShoeLedger::missing() const {
  std::vector<std::int64_t> positions;
  for (std::int64_t index = 0; index < static_cast<std::int64_t>(road.size()); ++index) {
    if (rowAt(rows, index) == nullptr) {
      positions.push_back(index);
    }
  }
  return positions;
}

bool T9ShoeLedger::complete() const { return anchor && !road.empty() && !blocked && missing().empty() && remaining(); }

std::optional<std::array<int, 13>> T9ShoeLedger::remaining() const {
  std::array<int, 13> counts;
  counts.fill(kCardsPerRankInShoe);
  // There are 52 slots, one per suit and rank, at suit * 13 + rank - 1.
  std::array<int, 4 * 13> seen{};  // per card code: suit and rank
  for (const auto& row : rows) {
    if (!row.valid()) {
      return std::nullopt;
    }
    for (const auto* side : {&row.result.playerCards, &row.result.bankerCards}) {
      for (const auto& code : *side) {
        const int rank = *T9Identifiers::cardRank(code);
        // The suit is the first character's position in "CDHS"; a code starting with H lands in
        // slots 26 to 38.
        const auto suit = static_cast<std::size_t>(std::string_view("CDHS").find(code[0]));
        // Either limit rejects the shoe: a rank used more often than the shoe holds, or a ninth
        // copy of the same card.
        if (--counts[static_cast<std::size_t>(rank - 1)] < 0 ||
            ++seen[suit * 13 + static_cast<std::size_t>(rank - 1)] > kCopiesOfEachCard) {
          return std::nullopt;
        }
      }
    }
  }
  int total = 0;
  for (const int count : counts) {
    total += count;
  }
  // Too few cards left to deal the largest hand also counts as inconsistent.
  if (total < kMostCardsPerHand) {
    return std::nullopt;
  }
  return counts;
}

std::int64_t T9ShoeLedger::cardsIn(const T9ShoeRow& row) {
  return static_cast<std::int64_t>(row.result.playerCards.size() + row.result.bankerCards.size());
}

std::int64_t T9ShoeLedger::knownCards() const {
  std::int64_t cards = 0;
  for (const auto& row : rows) {
    cards += cardsIn(row);
  }
  return cards;
}

std::string T9ShoeLedger::hashText(std::int64_t tableID, const std::optional<std::string>& anchor,
                                   std::vector<T9ShoeRow> rows) {
  // The rows are sorted on a copy, so the hash does not depend on stored order (a merged audit
  // file may keep another order).
  std::stable_sort(rows.begin(), rows.end(), [](const T9ShoeRow& a, const T9ShoeRow& b) { return a.index < b.index; });
  // A missing anchor contributes empty text between the slashes.
  std::string text =
      "T9/eight-deck/unknown-burn-marginal/v1/" + std::to_string(tableID) + "/" + anchor.value_or("") + "/";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      text += '|';
    }
    const auto& row = rows[i];
    // For example, index 3, round R, player cards a,b and banker card c give "3:R:a,b:c". Rows are
    // joined by '|'.
    text += std::to_string(row.index) + ":" + row.roundId + ":" + joinCodes(row.result.playerCards) + ":" +
            joinCodes(row.result.bankerCards);
  }
  return text;
}

std::string T9ShoeLedger::inputHashText() const { return hashText(tableID, anchor, rows); }

std::string T9ShoeLedger::inputHash() const { return platform::sha256Hex(inputHashText()); }

// A blocked ledger always shows a message chosen by its reason, with unknown reasons sharing the
// last one. Otherwise, full coverage uses the same checks as complete() minus blocked; an empty
// road waits; anything else shows rows over road entries.
std::string T9ShoeLedger::coverageText() const {
  if (blocked) {
    if (*blocked == "replay-timeout") {
      return "補局回覆逾時，等待重新連接";
    }
    if (*blocked == "external-replay") {
      return "已暫停補局，請關閉遊戲回放後重新連接";
    }
    if (*blocked == "storage") {
      return "核對紀錄儲存失敗，暫停推薦";
    }
    return "牌面或局序待核對，暫停推薦";
  }
  const std::string count = std::to_string(rows.size()) + " / " + std::to_string(road.size()) + " 局";
  if (anchor && !road.empty() && missing().empty() && remaining()) {
    return "本靴公開牌面已核對 " + count;
  }
  if (road.empty()) {
    return "等待本靴第一局資料";
  }
  return "正在補齊本靴 " + count;
}

// Returns false so ingest can return it directly. Fields already updated earlier in the same
// ingest stay changed.
bool T9ShoeLedger::conflict(const char* name) {
  blocked = name;
  return false;
}

bool T9ShoeLedger::ingest(const T9ShoeProjection& projection, const std::string& newRoundID, std::int64_t newStatus,
                          std::int64_t at) {
  // These refusals change nothing. For example, road [banker, player] refuses [banker, tie] but
  // accepts [banker, player, tie]. An equal timestamp is allowed.
  if (!projection.valid() || projection.generation != generation || at < updatedAt ||
      !T9Identifiers::isRoundID(newRoundID) || !startsWith(projection.road, road)) {
    return false;
  }
  road = projection.road;
  roundID = newRoundID;
  status = newStatus;
  updatedAt = at;
  // shuffleObserved can only turn on. lastRound keeps its old value when the projection lacks one.
  shuffleObserved = shuffleObserved || projection.shuffleObserved;
  if (projection.lastRound) {
    lastRound = projection.lastRound;
  }
  if (projection.state == "blocked") {
    // valid() requires a reason whenever the state is "blocked".
    blocked = projection.reason;
  }
  if (projection.anchor) {
    // The anchor is set once; a different later anchor conflicts.
    if (anchor && *anchor != *projection.anchor) {
      return conflict("anchor-conflict");
    }
    anchor = projection.anchor;
  }
  if (const auto& record = projection.record) {
    const T9ShoeRow* stored = rowAt(rows, record->index);
    // An identical resend of a stored row is accepted; the same index with different content
    // conflicts.
    if (stored != nullptr && *stored != *record) {
      return conflict("record-conflict");
    }
    // A round ID may sit at only one index.
    const bool roundElsewhere = std::any_of(rows.begin(), rows.end(), [&](const T9ShoeRow& row) {
      return row.index != record->index && row.roundId == record->roundId;
    });
    if (roundElsewhere) {
      return conflict("record-conflict");
    }
    // Row 0 must be the anchor round. Comparing the optional with a string also conflicts when no
    // anchor is known.
    if (record->index == 0 && anchor != record->roundId) {
      return conflict("anchor-conflict");
    }
    // Appending and then re-sorting keeps rows in ascending index order.
    if (stored == nullptr) {
      rows.push_back(*record);
      std::stable_sort(rows.begin(), rows.end(),
                       [](const T9ShoeRow& a, const T9ShoeRow& b) { return a.index < b.index; });
    }
    const auto forecast = std::find_if(forecasts.begin(), forecasts.end(),
                                       [&](const T9ShoeForecast& f) { return f.roundID == record->roundId; });
    if (forecast != forecasts.end()) {
      if (forecast->result && *forecast->result != record->result) {
        return conflict("result-conflict");
      }
      // knownRounds was the road size at lock, so the round must land at exactly that index. A
      // forecast locked with 5 known rounds expects index 5.
      if (forecast->knownRounds != record->index) {
        return conflict("forecast-conflict");
      }
      forecast->result = record->result;
    }
  }
  // This runs after the merge, so a new row that overspends a rank blocks the ledger.
  if (!remaining()) {
    return conflict("card-count-conflict");
  }
  return true;
}

bool T9ShoeLedger::plausibleOdds(const BaccaratOdds& odds) {
  for (const double p : {odds.banker, odds.player, odds.tie}) {
    if (!std::isfinite(p) || p < 0 || p > 1) {
      return false;
    }
  }
  // The sum is compared within 1e-7 to allow for floating-point rounding.
  return std::abs(odds.banker + odds.player + odds.tie - 1) < 1e-7;
}

bool T9ShoeLedger::lock(const BaccaratOdds& odds, const std::string& hash, const std::string& forRoundID,
                        std::int64_t at) {
  // Locking needs a complete ledger, betting open, and the same round the odds were asked for.
  if (!complete() || status != BaccaratStatusTable::kBettingOpen || roundID != forRoundID) {
    return false;
  }
  // A different hash means the rows changed after the odds were requested.
  if (inputHash() != hash) {
    return false;
  }
  std::int64_t age = 0;
  // The age is at - updatedAt, guarded against overflow. With updatedAt 10000, at 15999 locks and
  // 16000 is refused.
  if (at < updatedAt || __builtin_sub_overflow(at, updatedAt, &age) || age >= kLockWindowMs) {
    return false;
  }
  // Each round gets at most one forecast, and only before its row exists.
  const bool dealt =
      std::any_of(rows.begin(), rows.end(), [&](const T9ShoeRow& row) { return row.roundId == forRoundID; });
  const bool locked =
      std::any_of(forecasts.begin(), forecasts.end(), [&](const T9ShoeForecast& f) { return f.roundID == forRoundID; });
  if (dealt || locked || !plausibleOdds(odds)) {
    return false;
  }
  T9ShoeForecast forecast;
  forecast.roundID = forRoundID;
  forecast.inputHash = hash;
  // The road size is the index the round will take; ingest and auditValid both check it.
  forecast.knownRounds = static_cast<std::int64_t>(road.size());
  forecast.knownCards = knownCards();
  forecast.lockedAt = at;
  forecast.odds = odds;
  // Advice and policy are stored so auditValid can compare them against a recomputation.
  forecast.adviceSide = T9ShoeForecast::advisedSide(odds);
  forecast.adviceEV = T9ShoeForecast::expectedValue(odds, *forecast.adviceSide);
  forecast.policy = T9ShoeForecast::kPolicy;
  forecasts.push_back(std::move(forecast));
  return true;
}

bool T9ShoeLedger::auditValid() const {
  if (tableID < 1 || tableID > kMostTableID) {
    return false;
  }
  // There can never be more rows than road entries.
  if (road.size() > static_cast<std::size_t>(T9ShoeRow::kMostRoadEntries) || rows.size() > road.size()) {
    return false;
  }
  if (finishedAt && updatedAt > *finishedAt) {
    return false;
  }
  // Both indexes and round IDs must be unique across rows.
  std::set<std::int64_t> indexes;
  std::set<std::string> roundIDs;
  for (const auto& row : rows) {
    if (!indexes.insert(row.index).second || !roundIDs.insert(row.roundId).second) {
      return false;
    }
  }
  for (const auto& row : rows) {
    // Every row must lie inside the road and agree with its winner.
    if (!row.valid() || row.index >= static_cast<std::int64_t>(road.size()) ||
        road[static_cast<std::size_t>(row.index)] != row.result.winner) {
      return false;
    }
  }
  // An anchor must be present exactly when row 0 exists, and it must equal row 0's round.
  if (const auto* first = rowAt(rows, 0)) {
    if (anchor != first->roundId) {
      return false;
    }
  } else if (anchor) {
    return false;
  }
  if (!remaining()) {
    return false;
  }
  std::set<std::string> forecastRounds;
  if (forecasts.size() > kMostForecasts) {
    return false;
  }
  for (const auto& forecast : forecasts) {
    if (!forecastRounds.insert(forecast.roundID).second) {
      return false;
    }
  }
  // A finished ledger must be complete and final, with its last row being the current round. It
  // must be closed either by kCompletionBasis, or by lastRound with no basis.
  if (finishedAt) {
    const bool closedByShuffle = completionBasis == kCompletionBasis;
    const bool closedAsLastRound = !completionBasis && lastRound == true;
    if (!complete() || !BaccaratStatusTable::isFinal(status) || rows.empty() || rows.back().roundId != roundID ||
        !(closedByShuffle || closedAsLastRound)) {
      return false;
    }
  }
  for (const auto& forecast : forecasts) {
    std::vector<T9ShoeRow> before;
    std::int64_t cards = 0;
    for (const auto& row : rows) {
      if (row.index < forecast.knownRounds) {
        before.push_back(row);
        cards += cardsIn(row);
      }
    }
    // Indexes are unique and not negative, so this many rows below the count are exactly 0 to K-1.
    if (forecast.knownRounds < 0 || static_cast<std::int64_t>(before.size()) != forecast.knownRounds) {
      return false;
    }
    // A forecast's own round cannot be among its inputs.
    if (std::any_of(before.begin(), before.end(),
                    [&](const T9ShoeRow& row) { return row.roundId == forecast.roundID; })) {
      return false;
    }
    // Rehashing the earlier rows proves the locked odds came from exactly those rows and card
    // count.
    if (platform::sha256Hex(hashText(tableID, anchor, before)) != forecast.inputHash || cards != forecast.knownCards) {
      return false;
    }
    if (!plausibleOdds(forecast.odds)) {
      return false;
    }
    // A missing policy passes; only a different one fails.
    if (forecast.policy && *forecast.policy != T9ShoeForecast::kPolicy) {
      return false;
    }
    const std::string advised = T9ShoeForecast::advisedSide(forecast.odds);
    // Stored advice must match the recomputation, with the EV within 1e-12.
    if (forecast.side() != advised ||
        !(std::abs(forecast.expectedReturn() - T9ShoeForecast::expectedValue(forecast.odds, advised)) < 1e-12)) {
      return false;
    }
    if (forecast.result) {
      // A settled forecast needs its round at index knownRounds with an identical result.
      const T9ShoeRow* settledRow = rowAt(rows, forecast.knownRounds);
      if (!forecast.result->valid() || settledRow == nullptr || settledRow->roundId != forecast.roundID ||
          settledRow->result != *forecast.result) {
        return false;
      }
    }
  }
  return true;
}

json_coding::Ordered T9ShoeLedger::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["tableID"] = tableID;
  out["generation"] = generation;
  if (anchor) out["anchor"] = *anchor;
  out["road"] = json_coding::array(road);
  out["rows"] = json_coding::array(rows);
  out["forecasts"] = json_coding::array(forecasts);
  out["roundID"] = roundID;
  out["status"] = status;
  out["updatedAt"] = updatedAt;
  out["shuffleObserved"] = shuffleObserved;
  if (blocked) out["blocked"] = *blocked;
  if (lastRound) out["lastRound"] = *lastRound;
  if (finishedAt) out["finishedAt"] = *finishedAt;
  if (completionBasis) out["completionBasis"] = *completionBasis;
  return out;
}

// Nothing here validates the decoded ledger; auditValid does that.
T9ShoeLedger T9ShoeLedger::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9ShoeLedger ledger;
  ledger.tableID = reader.requireInt("tableID");
  ledger.generation = reader.requireString("generation");
  ledger.anchor = reader.optionalString("anchor");
  ledger.road = json_coding::strings(reader.requireArray("road"));
  ledger.rows = json_coding::list<T9ShoeRow>(reader.requireArray("rows"), T9ShoeRow::fromJson);
  ledger.forecasts = json_coding::list<T9ShoeForecast>(reader.requireArray("forecasts"), T9ShoeForecast::fromJson);
  ledger.roundID = reader.requireString("roundID");
  ledger.status = reader.requireInt("status");
  ledger.updatedAt = reader.requireInt("updatedAt");
  ledger.shuffleObserved = reader.requireBool("shuffleObserved");
  ledger.blocked = reader.optionalString("blocked");
  ledger.lastRound = reader.optionalBool("lastRound");
  ledger.finishedAt = reader.optionalInt("finishedAt");
  ledger.completionBasis = reader.optionalString("completionBasis");
  return ledger;
}

}  // namespace jix::baccarat
