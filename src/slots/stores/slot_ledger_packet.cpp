/*
 * Decodes the JSON packets a game reader sends and checks the settled-spin records they carry.
 * ReaderPacket::decode reads the required header strings, the optional current and pending
 * objects, the totals and every record, and turns a json::DecodeError into an empty result.
 * ReaderRecord checks a record against the ledger profile table, the room and spin-id patterns,
 * the cent bounds and the balance arithmetic. ledgerBefore and sortLedger order records by
 * settlement time, then by id.
 */
#include "slots/stores/slot_ledger_packet.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// Balances, stakes and wins of one spin never exceed this many cents.
constexpr std::int64_t kMaxCents = 999'999'999'999;
// isValid rejects a record whose freeAwarded lies outside 0 to this value inclusive.
constexpr std::int64_t kMaxFreeAwarded = 9'999;

// Each pattern is a function-local static, so it is built once on first use; C++ makes that
// initialisation thread-safe.
const platform::text::Pattern& roomPattern() {
  static const platform::text::Pattern pattern(R"(\d{1,6})");
  return pattern;
}

// Spin ids of the digit-spin game are 1 to 80 decimal digits.
const platform::text::Pattern& digitSpinPattern() {
  static const platform::text::Pattern pattern("[0-9]{1,80}");
  return pattern;
}

// Every other game's spin id is 24 characters of lowercase hex; uppercase letters are outside the
// class.
const platform::text::Pattern& hexSpinPattern() {
  static const platform::text::Pattern pattern("[a-f0-9]{24}");
  return pattern;
}

// Inclusive range from 0 to kMaxCents, so any negative amount fails.
bool inCents(std::int64_t value) { return value >= 0 && value <= kMaxCents; }

// Required fields go through require*, optional ones through optional* and stay empty when absent;
// a failure reaches ReaderPacket::decode, which catches json::DecodeError.
ReaderCurrent decodeCurrent(const json::Value& value) {
  const json::ObjectReader reader(value);
  ReaderCurrent current;
  current.balance = reader.requireDouble("balance");
  current.stake = reader.requireDouble("stake");
  current.displayWin = reader.requireDouble("displayWin");
  current.room = reader.requireString("room");
  current.spinId = reader.requireString("spinId");
  current.freeActive = reader.requireBool("freeActive");
  current.freeRemaining = reader.optionalInt("freeRemaining");
  current.multiplier = reader.optionalDouble("multiplier");
  current.spinStatus = reader.optionalString("spinStatus");
  current.autoActive = reader.optionalBool("autoActive");
  return current;
}

// In a pending spin only freeAwarded, displayWin and needsReview are required; the cost may be
// absent.
ReaderPending decodePending(const json::Value& value) {
  const json::ObjectReader reader(value);
  ReaderPending pending;
  pending.cost = reader.optionalDouble("cost");
  pending.freeAwarded = reader.requireInt("freeAwarded");
  pending.displayWin = reader.requireDouble("displayWin");
  pending.needsReview = reader.requireBool("needsReview");
  pending.spinId = reader.optionalString("spinId");
  pending.room = reader.optionalString("room");
  pending.freeGame = reader.optionalBool("freeGame");
  pending.startedAt = reader.optionalInt("startedAt");
  return pending;
}

// The braces fill ReaderTotals in member order, so count, cost, payout and net must stay in the
// struct's declaration order.
ReaderTotals decodeTotals(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireInt("count"), reader.requireDouble("cost"), reader.requireDouble("payout"),
          reader.requireDouble("net")};
}

}  // namespace

// Keyed by game id; isValid requires a record's version to equal the profile's version exactly.
const std::map<std::string, SlotLedgerProfile>& slotLedgerProfiles() {
  static const std::map<std::string, SlotLedgerProfile> table = {
      {"golden-seth", {"戰神賽特 2", "v1.1.5_8", ""}},
      {"egyptian-mythology", {"戰神賽特", "v3.4.31_3", ""}},
      {"sl2602", {"天堂．奢華", "v0.0.63", ""}},
  };
  return table;
}

bool isSlotRoom(std::string_view room) { return roomPattern().matches(room); }

// Only kDigitSpinGame uses the digit pattern; every other game, including an unknown one, is
// checked against the hex pattern.
bool isSlotSpinId(std::string_view game, std::string_view spinId) {
  return game == kDigitSpinGame ? digitSpinPattern().matches(spinId) : hexSpinPattern().matches(spinId);
}

// Builds "game:room:spinId", e.g. "golden-seth:12:" followed by the spin id; the reserve adds 2
// for the two colons.
std::string ReaderRecord::id() const {
  std::string text;
  text.reserve(game.size() + room.size() + spinId.size() + 2);
  text += game;
  text += ':';
  text += room;
  text += ':';
  text += spinId;
  return text;
}

bool ReaderRecord::isValid() const {
  const auto& profiles = slotLedgerProfiles();
  const auto profile = profiles.find(game);
  if (profile == profiles.end() || version != profile->second.version) return false;
  if (!isSlotRoom(room) || !isSlotSpinId(game, spinId)) return false;
  if (!inCents(before) || !inCents(after) || !inCents(cost) || !inCents(payout)) return false;
  // A zero-cost record is rejected even when its balance arithmetic holds.
  if (cost == 0) return false;
  if (freeAwarded < 0 || freeAwarded > kMaxFreeAwarded) return false;
  // Timestamps must be positive and settlement not earlier than the start. Then, for example,
  // before 10000, cost 100 and payout 250 require after to be 10150 and net to be 150.
  if (startedAt < 1 || settledAt < startedAt) return false;
  // The amounts are bounded above, so neither sum can overflow.
  return before - cost + payout == after && net == payout - cost;
}

// Writes the same twelve keys that fromJson requires, so a record round-trips through JSON.
json::Value ReaderRecord::toJson() const {
  return json::Value{{"game", game},
                     {"version", version},
                     {"room", room},
                     {"spinId", spinId},
                     {"before", before},
                     {"after", after},
                     {"cost", cost},
                     {"payout", payout},
                     {"net", net},
                     {"freeAwarded", freeAwarded},
                     {"startedAt", startedAt},
                     {"settledAt", settledAt}};
}

// Reads fields only and checks nothing; a caller needing a consistent record must call isValid.
ReaderRecord ReaderRecord::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  ReaderRecord record;
  record.game = reader.requireString("game");
  record.version = reader.requireString("version");
  record.room = reader.requireString("room");
  record.spinId = reader.requireString("spinId");
  record.before = reader.requireInt("before");
  record.after = reader.requireInt("after");
  record.cost = reader.requireInt("cost");
  record.payout = reader.requireInt("payout");
  record.net = reader.requireInt("net");
  record.freeAwarded = reader.requireInt("freeAwarded");
  record.startedAt = reader.requireInt("startedAt");
  record.settledAt = reader.requireInt("settledAt");
  return record;
}

// Earlier settlement comes first; equal times fall back to the id, so distinct records get a total
// order.
bool ledgerBefore(const ReaderRecord& left, const ReaderRecord& right) {
  if (left.settledAt != right.settledAt) return left.settledAt < right.settledAt;
  // Byte order of UTF-8 text is code-point order.
  return left.id() < right.id();
}

// stable_sort keeps records that compare equal (same settledAt and id) in their input order.
void sortLedger(std::vector<ReaderRecord>& records) { std::stable_sort(records.begin(), records.end(), ledgerBefore); }

std::optional<ReaderPacket> ReaderPacket::decode(const json::Value& body) {
  try {
    const json::ObjectReader reader(body);
    ReaderPacket packet;
    packet.channel = reader.requireString("channel");
    packet.nonce = reader.requireString("nonce");
    packet.frameID = reader.requireString("frameID");
    packet.game = reader.requireString("game");
    packet.version = reader.requireString("version");
    packet.state = reader.requireString("state");
    // An absent "current" or "pending" object leaves that member empty rather than failing the
    // packet.
    if (const auto* current = reader.optionalObject("current")) packet.current = decodeCurrent(*current);
    if (const auto* pending = reader.optionalObject("pending")) packet.pending = decodePending(*pending);
    packet.totals = decodeTotals(reader.requireObject("totals"));
    const auto& records = reader.requireArray("records");
    packet.records.reserve(records.size());
    for (const auto& record : records) packet.records.push_back(ReaderRecord::fromJson(record));
    packet.checkedAt = reader.requireInt("checkedAt");
    return packet;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace jix::slots
