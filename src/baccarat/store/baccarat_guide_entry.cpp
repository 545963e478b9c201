/*
 * Checks, describes, compares and serialises one locked hint entry. valid() applies the size, time
 * and format rules that the journal needs before locking or merging an entry. comparison() gives
 * the short result text, sameHint() compares the hint fields without the settlement, and
 * toJson/fromJson convert to and from the stored object.
 */
#include "baccarat/store/baccarat_guide_entry.hpp"

#include "baccarat/model/baccarat_round_key.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace json = platform::json;

namespace {

// Only these exact lowercase strings count; a tie is a winner but never a hinted side.
bool isSide(std::string_view side) { return side == "banker" || side == "player"; }

bool isWinner(std::string_view winner) { return isSide(winner) || winner == "tie"; }

// Empty text fails, and so does text whose UTF-8 byte length is over the limit: with a limit of
// 100, a 101-byte strategy is rejected.
bool hasByteLength(std::string_view text, std::size_t maximum) {
  return !text.empty() && platform::text::utf8ByteLength(text) <= maximum && platform::text::isValidUtf8(text);
}

const platform::text::Pattern& inputHashPattern() {
  // Compiled on first use and shared by every later call.
  static const platform::text::Pattern pattern("[a-f0-9]{64}");
  return pattern;
}

}  // namespace

std::string BaccaratGuideEntry::id() const { return BaccaratRoundKey::make(tableID, roundID); }

// Checks the table range, the round id format, the side, the text sizes and the lock timing. With
// sourceAt 1000, lockedAt 16000 passes (15000 ms old) while 16001 fails.
bool BaccaratGuideEntry::valid() const {
  if (tableID < 1 || tableID > kMaxTableID) {
    return false;
  }
  if (!BaccaratRoundKey::isPlatformRoundID(roundID) || !isSide(side)) {
    return false;
  }
  if (!hasByteLength(strategy, kMaxStrategyBytes) || !hasByteLength(reason, kMaxReasonBytes)) {
    return false;
  }
  // sourceAt >= 1 keeps the difference from overflowing.
  if (lockedAt < 1 || sourceAt < 1 || lockedAt < sourceAt || lockedAt - sourceAt > kMaxSourceAgeMs) {
    return false;
  }
  // A stake is optional, but when present it lies in 1 to kMaxStakeCents.
  if (stakeCents && (*stakeCents < 1 || *stakeCents > kMaxStakeCents)) {
    return false;
  }
  if (inputHash && !inputHashPattern().matches(*inputHash)) {
    return false;
  }
  // An open entry must have no settlement time; a settled one needs a known winner and a
  // settlement time no earlier than its lock.
  if (!winner) {
    return !settledAt;
  }
  return isWinner(*winner) && settledAt && *settledAt >= lockedAt;
}

// A conflict outranks any settlement, and a tie is checked before the side because a tie never
// matches a hinted side.
std::string_view BaccaratGuideEntry::comparison() const {
  if (conflict) {
    return "資料衝突・待核對";
  }
  if (!winner) {
    return "等待開牌核對";
  }
  if (*winner == "tie") {
    return "和局";
  }
  if (*winner == side) {
    return "提示方向符合";
  }
  return "提示方向未符";
}

// Leaves out winner, settledAt and conflict, so the same hint settled on one side and open on the
// other still counts as the same.
bool BaccaratGuideEntry::sameHint(const BaccaratGuideEntry& other) const {
  return tableID == other.tableID && roundID == other.roundID && strategy == other.strategy && side == other.side &&
         reason == other.reason && lockedAt == other.lockedAt && sourceAt == other.sourceAt &&
         stakeCents == other.stakeCents && inputHash == other.inputHash;
}

// Optional fields are written only when present, and conflict is always written, so fromJson reads
// absent keys back as empty optionals.
json::Value BaccaratGuideEntry::toJson() const {
  json::Value object = json::Value::object();
  object["tableID"] = tableID;
  object["roundID"] = roundID;
  object["strategy"] = strategy;
  object["side"] = side;
  object["reason"] = reason;
  object["lockedAt"] = lockedAt;
  object["sourceAt"] = sourceAt;
  if (stakeCents) {
    object["stakeCents"] = *stakeCents;
  }
  if (inputHash) {
    object["inputHash"] = *inputHash;
  }
  if (winner) {
    object["winner"] = *winner;
  }
  if (settledAt) {
    object["settledAt"] = *settledAt;
  }
  object["conflict"] = conflict;
  return object;
}

// Reads the fields without checking them; callers use valid() to apply the rules.
BaccaratGuideEntry BaccaratGuideEntry::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  BaccaratGuideEntry entry;
  entry.tableID = reader.requireInt("tableID");
  entry.roundID = reader.requireString("roundID");
  entry.strategy = reader.requireString("strategy");
  entry.side = reader.requireString("side");
  entry.reason = reader.requireString("reason");
  entry.lockedAt = reader.requireInt("lockedAt");
  entry.sourceAt = reader.requireInt("sourceAt");
  entry.stakeCents = reader.optionalInt("stakeCents");
  entry.inputHash = reader.optionalString("inputHash");
  entry.winner = reader.optionalString("winner");
  entry.settledAt = reader.optionalInt("settledAt");
  entry.conflict = reader.requireBool("conflict");
  return entry;
}

}  // namespace jix::baccarat
