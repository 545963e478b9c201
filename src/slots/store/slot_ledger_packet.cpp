/*
 * Decodes, checks, serializes and orders the reader's packets and settled records. `decode` reads
 * a packet's keys through ObjectReader and turns any DecodeError into no packet, while
 * ReaderRecord::fromJson reads each record in a single pass over its members. `isValid` checks a
 * record against the profile table, the id forms, the cent bounds and its balance arithmetic,
 * separately from decoding. `ledgerBefore` and `sortLedger` give ledger order, settle time first
 * and then the id, compared byte by byte through IdCursor without building the id.
 */
#include "slots/store/slot_ledger_packet.hpp"

#include <algorithm>
#include <array>

#include "platform/money.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// Balances, stakes and wins of one spin never exceed this many cents.
constexpr std::int64_t kMaxCents = platform::money::kMaxCents;
// The most free spins one record may award; isValid refuses more.
constexpr std::int64_t kMaxFreeAwarded = 9'999;

// Whether `text` is `min` to `max` characters, each of which `allowed` accepts. The id rules are
// plain character classes checked for every record of every packet, so they are spelt out here
// instead of running a pattern engine over each field.
template <typename Allowed>
bool allOf(std::string_view text, std::size_t min, std::size_t max, Allowed allowed) {
  // Both bounds are inclusive, so empty text passes only when `min` is 0.
  if (text.size() < min || text.size() > max) return false;
  return std::all_of(text.begin(), text.end(), allowed);
}

// Only ASCII '0' to '9' count.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a record's id, game + ":" + room + ":" + spinId, one byte at a time without building it:
// the ledger sorts hundreds of records after every appended spin.
class IdCursor {
 public:
  // Holds pointers into `record`, which must outlive the cursor.
  explicit IdCursor(const ReaderRecord& record) : parts_{&record.game, &record.room, &record.spinId} {}

  // The next byte as an unsigned value, or -1 after the last.
  int next() {
    // For game "ab", room "1" and spin id "x" this yields a, b, ':', 1, ':', x and then -1; a
    // colon comes between parts, never after the last.
    while (part_ < parts_.size()) {
      const std::string& text = *parts_[part_];
      // Cast through unsigned char so bytes above 0x7F read as 128 to 255 and never equal the -1
      // end mark.
      if (index_ < text.size()) return static_cast<unsigned char>(text[index_++]);
      ++part_;
      index_ = 0;
      if (part_ < parts_.size()) return ':';
    }
    return -1;
  }

 private:
  std::array<const std::string*, 3> parts_;
  std::size_t part_ = 0;
  std::size_t index_ = 0;
};

// Inclusive range 0 to kMaxCents.
bool inCents(std::int64_t value) { return value >= 0 && value <= kMaxCents; }

// A missing required key throws DecodeError, which `decode` catches to refuse the whole packet.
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

// Brace order must follow ReaderTotals' fields: count, cost, payout, net.
ReaderTotals decodeTotals(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireInt("count"), reader.requireDouble("cost"), reader.requireDouble("payout"),
          reader.requireDouble("net")};
}

}  // namespace

// Built once, on the first call; every origin is empty here.
const std::map<std::string, SlotLedgerProfile>& slotLedgerProfiles() {
  static const std::map<std::string, SlotLedgerProfile> table = {
      {"golden-seth", {"戰神賽特 2", "v1.1.5_8", ""}},
      {"egyptian-mythology", {"戰神賽特", "v3.4.31_3", ""}},
      {"sl2602", {"天堂．奢華", "v0.0.63", ""}},
  };
  return table;
}

bool isSlotRoom(std::string_view room) {
  return allOf(room, 1, platform::web::reader::roomNumber::kMaxDigits, isDigit);
}

// For kDigitSpinGame, one to kMaxDigitSpinIdCharacters digits; for any other game exactly 24
// lowercase hex digits.
bool isSlotSpinId(std::string_view game, std::string_view spinId) {
  return game == kDigitSpinGame
             ? allOf(spinId, 1, platform::web::reader::slotLedger::kMaxDigitSpinIdCharacters, isDigit)
             : allOf(spinId, 24, 24, platform::text::isLowerHexDigit);
}

// Builds the same bytes IdCursor yields, so ledgerBefore orders ids as comparing these strings
// would.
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
  // A settled spin must have cost something; a zero-cost record is refused.
  if (cost == 0) return false;
  if (freeAwarded < 0 || freeAwarded > kMaxFreeAwarded) return false;
  // Then the balance must move by exactly payout minus cost: before 1000, cost 200 and payout 500
  // need after 1300 and net 300.
  if (startedAt < 1 || settledAt < startedAt) return false;
  // The amounts are bounded above, so neither sum can overflow.
  return before - cost + payout == after && net == payout - cost;
}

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

ReaderRecord ReaderRecord::fromJson(const json::Value& value) {
  // One pass over the members instead of a lookup per field: a packet carries up to 20 records
  // and a ledger file 500, and each lookup walks the object's keys again. The rules are those of
  // ObjectReader: unknown keys are ignored, each of the twelve must be present with its exact type.
  if (!value.is_object()) throw json::DecodeError("record is not an object");
  ReaderRecord record;
  // Each key is paired with a pointer to the member it fills, so one loop serves every field of a
  // type.
  struct Text {
    std::string_view key;
    std::string ReaderRecord::*field;
  };
  struct Integer {
    std::string_view key;
    std::int64_t ReaderRecord::*field;
  };
  static constexpr std::array<Text, 4> texts = {{{"game", &ReaderRecord::game},
                                                 {"version", &ReaderRecord::version},
                                                 {"room", &ReaderRecord::room},
                                                 {"spinId", &ReaderRecord::spinId}}};
  static constexpr std::array<Integer, 8> integers = {{{"before", &ReaderRecord::before},
                                                       {"after", &ReaderRecord::after},
                                                       {"cost", &ReaderRecord::cost},
                                                       {"payout", &ReaderRecord::payout},
                                                       {"net", &ReaderRecord::net},
                                                       {"freeAwarded", &ReaderRecord::freeAwarded},
                                                       {"startedAt", &ReaderRecord::startedAt},
                                                       {"settledAt", &ReaderRecord::settledAt}}};
  // Bits 0 to 3 mark the text keys and bits 4 to 11 the integer keys.
  unsigned seen = 0;
  for (const auto& [key, member] : value.items()) {
    bool known = false;
    for (std::size_t i = 0; i < texts.size() && !known; ++i) {
      if (key != texts[i].key) continue;
      known = true;
      // Null unless the member is a JSON string, so a number under "room" throws.
      const auto* text = member.get_ptr<const json::Value::string_t*>();
      if (text == nullptr) throw json::DecodeError("record key has the wrong type");
      record.*(texts[i].field) = *text;
      seen |= 1U << i;
    }
    for (std::size_t i = 0; i < integers.size() && !known; ++i) {
      if (key != integers[i].key) continue;
      known = true;
      // An empty result means the member is not an integer, and the record is refused.
      const auto number = json::asInt(member);
      if (!number) throw json::DecodeError("record key has the wrong type");
      record.*(integers[i].field) = *number;
      seen |= 1U << (texts.size() + i);
    }
  }
  // All twelve bits must be set, (1 << 12) - 1 = 4095; any unset bit names a missing key.
  if (seen != (1U << (texts.size() + integers.size())) - 1) throw json::DecodeError("record key missing");
  return record;
}

bool ledgerBefore(const ReaderRecord& left, const ReaderRecord& right) {
  if (left.settledAt != right.settledAt) return left.settledAt < right.settledAt;
  // Byte order of UTF-8 text is code-point order; a shorter id that is a prefix goes first.
  IdCursor leftId(left);
  IdCursor rightId(right);
  while (true) {
    const int l = leftId.next();
    const int r = rightId.next();
    // At the first differing byte the smaller goes first; the -1 end mark puts "a:1:x" before
    // "a:1:xy".
    if (l != r) return l < r;
    // Both ids ended together, so they are equal and neither goes first, as a strict weak ordering
    // needs.
    if (l < 0) return false;
  }
}

// Records equal in settle time and id keep their input order.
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
    // An absent key leaves the optional empty; a present but malformed object throws and refuses
    // the packet.
    if (const auto* current = reader.optionalObject("current")) packet.current = decodeCurrent(*current);
    if (const auto* pending = reader.optionalObject("pending")) packet.pending = decodePending(*pending);
    packet.totals = decodeTotals(reader.requireObject("totals"));
    const auto& records = reader.requireArray("records");
    packet.records.reserve(records.size());
    // One undecodable record refuses the whole packet; records are not checked with isValid here.
    for (const auto& record : records) packet.records.push_back(ReaderRecord::fromJson(record));
    packet.checkedAt = reader.requireInt("checkedAt");
    return packet;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace jix::slots
