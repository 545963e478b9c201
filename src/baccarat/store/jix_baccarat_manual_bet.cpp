/*
 * Validates, labels and serialises one recorded bet. `valid` enforces the ranges and allows only
 * consistent states: unsettled (no winner and no `settledAt`), settled (a winner with `settledAt`
 * no earlier than confirmation), and closed as unverified only when the bet never settled without
 * conflict. `statusText` checks the closed state first, then conflict, then the result. `toJson`
 * writes the optional fields only when they are set, and `fromJson` reads them back as optional.
 */
#include "baccarat/store/jix_baccarat_manual_bet.hpp"

#include "baccarat/model/baccarat_round_key.hpp"

namespace jix::baccarat {

namespace json = platform::json;

std::string JixBaccaratManualBet::id() const { return BaccaratRoundKey::make(tableID, roundID); }

bool JixBaccaratManualBet::valid() const {
  // Only the general round-id form is checked here; the run checks that the form matches its
  // platform.
  if (tableID < 1 || tableID > kMaxTableID || !BaccaratRoundKey::isPlatformRoundID(roundID)) {
    return false;
  }
  if (side != "banker" && side != "player") {
    return false;
  }
  // Stakes run from 1 to the money maximum, and stages from 0 to `kMaxLevel`.
  if (stakeCents < 1 || stakeCents > kMaxStakeCents || confirmedAt < 1 || level < 0 || level > kMaxLevel) {
    return false;
  }
  // Only a bet that never settled cleanly can be closed as unverified, and not before it existed.
  if (unverifiedAt && (*unverifiedAt < confirmedAt || (winner && !conflict))) {
    return false;
  }
  // An unsettled bet, including one closed as unverified without a result, must not carry
  // `settledAt`.
  if (!winner) {
    return !settledAt;
  }
  const std::string& result = *winner;
  if (result != "banker" && result != "player" && result != "tie" && result != "cancelled") {
    return false;
  }
  // Example: confirmed at 100 and settled at 90 is refused; settled at 100 is accepted.
  return settledAt && *settledAt >= confirmedAt;
}

std::string_view JixBaccaratManualBet::statusText() const {
  // The closed state outranks conflict, so a conflicting bet that was closed shows as unverified.
  if (unverifiedAt) {
    return "未能核對・不計輸贏";
  }
  if (conflict) {
    return "資料衝突・待核對";
  }
  if (!winner) {
    return "等待結果";
  }
  if (*winner == "cancelled") {
    return "本局取消・階數保持";
  }
  if (*winner == "tie") {
    return "和局・階數保持";
  }
  // A banker or player winner is compared with the chosen side.
  return *winner == side ? "方向符合" : "方向未符";
}

json::Value JixBaccaratManualBet::toJson() const {
  json::Value object = json::Value::object();
  object["tableID"] = tableID;
  object["roundID"] = roundID;
  object["side"] = side;
  object["stakeCents"] = stakeCents;
  object["confirmedAt"] = confirmedAt;
  object["level"] = level;
  if (winner) {
    object["winner"] = *winner;
  }
  if (settledAt) {
    object["settledAt"] = *settledAt;
  }
  // `conflict` is always written, because `fromJson` requires it.
  object["conflict"] = conflict;
  if (unverifiedAt) {
    object["unverifiedAt"] = *unverifiedAt;
  }
  return object;
}

JixBaccaratManualBet JixBaccaratManualBet::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixBaccaratManualBet bet;
  bet.tableID = reader.requireInt("tableID");
  bet.roundID = reader.requireString("roundID");
  bet.side = reader.requireString("side");
  bet.stakeCents = reader.requireInt("stakeCents");
  bet.confirmedAt = reader.requireInt("confirmedAt");
  bet.level = reader.requireInt("level");
  bet.winner = reader.optionalString("winner");
  bet.settledAt = reader.optionalInt("settledAt");
  bet.conflict = reader.requireBool("conflict");
  bet.unverifiedAt = reader.optionalInt("unverifiedAt");
  return bet;
}

}  // namespace jix::baccarat
