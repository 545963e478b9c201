/*
 * Implements the value rules and the JSON forms of the RSG round shapes. Decoding through
 * ObjectReader checks only presence and type, and the valid() methods then apply the rules for
 * version, mode, serial, amount and time, using the source policy's profile table. Encoding is
 * written by hand into one string. The append helpers share a `first` flag for each object, so
 * commas fall only between keys. Keys come in a fixed order, so equal values give identical text.
 * encodeRsgHistory writes schema 1, then the records after `skip`, then the optional pending
 * entry, the unresolved entries and, only when there are any, the review-all games.
 */
#include "slots/store/rsg_round_formats.hpp"

#include <algorithm>
#include <charconv>

#include "platform/money.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/rsg_source_policy.hpp"

namespace jix::slots {

namespace json = platform::json;

namespace {

// Plain ASCII ranges, so neither a locale nor a byte above 0x7f widens the set.
bool isSerialCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The game is in the policy's table and the version is exactly that profile's.
bool knownVersion(const std::string& game, const std::string& version) {
  // A game missing from the table fails in the same way as a version mismatch, so a record of an
  // unlisted game is never valid.
  const auto& profiles = RsgSourcePolicy::profiles();
  const auto it = profiles.find(game);
  return it != profiles.end() && it->second.version == version;
}

// An absent mode passes for any game. A present mode must be a known raw value on the two-mode
// game, so "thor" on any other game fails.
bool validMode(const std::string& game, const std::optional<std::string>& mode) {
  return !mode || (game == kRsgTwoModeGame && rsgPlayMode(*mode).has_value());
}

// Zero passes here; valid() refuses a zero cost separately.
bool amount(std::int64_t cents) { return cents >= 0 && cents <= RsgRecordedRound::kMaxAmount; }

void appendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Without the unsigned cast, bytes of 0x80 and above would compare as negative and be escaped
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

// The key is written without escaping; every caller in this file passes a fixed literal name.
void appendKey(std::string& out, std::string_view key, bool& first) {
  if (!first) out += ',';
  first = false;
  out += '"';
  out += key;
  out += "\":";
}

void appendInt(std::string& out, std::int64_t value) {
  // 24 characters hold any int64, whose longest form is 20 characters with the sign. to_chars
  // cannot run out of room here, so result.ptr always ends the written text.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void appendDouble(std::string& out, double value) {
  // The shortest text that reads back as the same double, independent of the locale.
  char buffer[32];
  // The longest shortest round-trip form of a double is 24 characters, so 32 leaves room.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void appendString(std::string& out, std::string_view key, std::string_view value, bool& first) {
  appendKey(out, key, first);
  appendEscaped(out, value);
}

void appendOptionalString(std::string& out, std::string_view key, const std::optional<std::string>& value,
                          bool& first) {
  if (value) appendString(out, key, *value, first);
}

void appendIntField(std::string& out, std::string_view key, std::int64_t value, bool& first) {
  appendKey(out, key, first);
  appendInt(out, value);
}

void appendBool(std::string& out, std::string_view key, bool value, bool& first) {
  appendKey(out, key, first);
  out += value ? "true" : "false";
}

// An element that fails to decode throws out of the loop, so the whole array is refused and
// nothing is partly kept.
std::vector<RsgRecordedRound> decodeRecords(const json::Value& array) {
  if (!array.is_array()) throw json::DecodeError("records is not an array");
  std::vector<RsgRecordedRound> records;
  records.reserve(array.size());
  for (const auto& item : array) records.push_back(RsgRecordedRound::fromJson(item));
  return records;
}

void appendRecords(std::string& out, const std::vector<RsgRecordedRound>& records, std::size_t skip) {
  out += '[';
  // A skip at or past the end writes "[]". The comma test compares with skip, not zero, so the
  // first element written has no leading comma.
  for (std::size_t index = skip; index < records.size(); ++index) {
    if (index != skip) out += ',';
    records[index].appendJson(out);
  }
  out += ']';
}

}  // namespace

// Only these exact lowercase spellings match; any other casing gives nullopt.
std::optional<RsgPlayMode> rsgPlayMode(std::string_view rawValue) {
  if (rawValue == "thor") return RsgPlayMode::thor;
  if (rawValue == "seth") return RsgPlayMode::seth;
  return std::nullopt;
}

// Any value other than thor maps to "seth", which covers both enumerators.
std::string_view rawValue(RsgPlayMode mode) { return mode == RsgPlayMode::thor ? "thor" : "seth"; }

std::string_view title(RsgPlayMode mode) { return mode == RsgPlayMode::thor ? "雷神 · 極高波動" : "賽特 · 高波動"; }

bool isRsgReaderReason(std::string_view reason) {
  return std::find(kRsgReaderReasons.begin(), kRsgReaderReasons.end(), reason) != kRsgReaderReasons.end();
}

// The eleven reader reasons plus the journal's own "interrupted".
bool isRsgJournalReason(std::string_view reason) { return reason == kRsgInterrupted || isRsgReaderReason(reason); }

bool isRsgSerial(std::string_view serial) {
  // The length is checked first, so the character walk never runs past kMaxSerialCharacters.
  return !serial.empty() && serial.size() <= platform::web::reader::rsgRounds::kMaxSerialCharacters &&
         std::all_of(serial.begin(), serial.end(), isSerialCharacter);
}

// ---- RsgRecordedRound ---------------------------------------------------------------------------

bool RsgRecordedRound::valid() const {
  // A record that carries a room is refused outright.
  if (!knownVersion(game, version) || room || !validMode(game, mode)) return false;
  if (!isRsgSerial(serial) || (lastSerial && !isRsgSerial(*lastSerial))) return false;
  // After these bounds the balance must add up: before 1000, cost 50 and payout 200 need after
  // 1150 and net 150.
  if (!amount(before) || !amount(after) || !amount(cost) || !amount(payout) || cost == 0) return false;
  // The amounts are bounded above, so these sums cannot overflow.
  if (before - cost + payout != after || net != payout - cost) return false;
  // The start must be at least 1, and the settlement no earlier than the start; equal times pass.
  return startedAt >= 1 && settledAt >= startedAt;
}

bool RsgRecordedRound::sameSpin(const RsgRecordedRound& other) const {
  // lastSerial is left out, so a report that only adds the final serial still counts as the same
  // spin.
  return game == other.game && version == other.version && serial == other.serial && room == other.room &&
         before == other.before && after == other.after && cost == other.cost && payout == other.payout &&
         net == other.net && freeGame == other.freeGame && startedAt == other.startedAt &&
         settledAt == other.settledAt && mode == other.mode;
}

std::optional<RsgRecordedRound> RsgRecordedRound::mergingFinalSerial(const RsgRecordedRound& reported) const {
  if (!sameSpin(reported)) return std::nullopt;
  // Three outcomes. A kept record without a final serial takes the reported one, which may still
  // be none. A kept serial with none or the same reported stays unchanged. Two different serials
  // give nullopt.
  if (!lastSerial) {
    RsgRecordedRound merged = *this;
    merged.lastSerial = reported.lastSerial;
    return merged;
  }
  if (!reported.lastSerial || reported.lastSerial == lastSerial) return *this;
  return std::nullopt;
}

RsgRecordedRound RsgRecordedRound::fromJson(const json::Value& value) {
  // Values are not checked here; callers apply valid() after decoding.
  const json::ObjectReader reader(value);
  RsgRecordedRound record;
  record.game = reader.requireString("game");
  record.version = reader.requireString("version");
  record.serial = reader.requireString("serial");
  record.room = reader.optionalString("room");
  record.before = reader.requireInt("before");
  record.after = reader.requireInt("after");
  record.cost = reader.requireInt("cost");
  record.payout = reader.requireInt("payout");
  record.net = reader.requireInt("net");
  record.freeGame = reader.requireBool("freeGame");
  record.startedAt = reader.requireInt("startedAt");
  record.settledAt = reader.requireInt("settledAt");
  record.mode = reader.optionalString("mode");
  record.lastSerial = reader.optionalString("lastSerial");
  return record;
}

// Absent optionals are left out rather than written as null, and fromJson reads both as absent.
void RsgRecordedRound::appendJson(std::string& out) const {
  bool first = true;
  out += '{';
  appendString(out, "game", game, first);
  appendString(out, "version", version, first);
  appendString(out, "serial", serial, first);
  appendOptionalString(out, "room", room, first);
  appendIntField(out, "before", before, first);
  appendIntField(out, "after", after, first);
  appendIntField(out, "cost", cost, first);
  appendIntField(out, "payout", payout, first);
  appendIntField(out, "net", net, first);
  appendBool(out, "freeGame", freeGame, first);
  appendIntField(out, "startedAt", startedAt, first);
  appendIntField(out, "settledAt", settledAt, first);
  appendOptionalString(out, "mode", mode, first);
  appendOptionalString(out, "lastSerial", lastSerial, first);
  out += '}';
}

// ---- RsgIncompleteRound -------------------------------------------------------------------------

bool RsgIncompleteRound::valid(std::int64_t now) const {
  // Unlike a record, an entry may lack a start, a cost and a serial; only what it carries is
  // checked.
  if (!knownVersion(game, version)) return false;
  // The observation must be positive and no later than now plus kFutureToleranceMs.
  if (observedAt < 1 || observedAt > now + kFutureToleranceMs) return false;
  // A start, when given, must not come after the observation.
  if (startedAt && (*startedAt < 1 || *startedAt > observedAt)) return false;
  if (cost && !platform::money::isPositiveAmount(*cost)) return false;
  if (serial && !isRsgSerial(*serial)) return false;
  if (!validMode(game, mode)) return false;
  return !reason || isRsgJournalReason(*reason);
}

bool RsgIncompleteRound::matches(const RsgRecordedRound& record) const {
  if (game != record.game) return false;
  // Either key suffices: an entry whose serial differs but whose start equals the record's still
  // matches. An entry with neither key matches nothing.
  return (serial && *serial == record.serial) || (startedAt && *startedAt == record.startedAt);
}

RsgIncompleteRound RsgIncompleteRound::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RsgIncompleteRound entry;
  entry.game = reader.requireString("game");
  entry.version = reader.requireString("version");
  // The entry's cost is a double, while a record's amounts are integers.
  entry.cost = reader.optionalDouble("cost");
  entry.freeGame = reader.requireBool("freeGame");
  entry.startedAt = reader.optionalInt("startedAt");
  entry.serial = reader.optionalString("serial");
  entry.mode = reader.optionalString("mode");
  entry.review = reader.requireBool("review");
  entry.observedAt = reader.requireInt("observedAt");
  entry.reason = reader.optionalString("reason");
  return entry;
}

void RsgIncompleteRound::appendJson(std::string& out) const {
  bool first = true;
  out += '{';
  appendString(out, "game", game, first);
  appendString(out, "version", version, first);
  // The cost goes through appendDouble, so it reads back as the same double.
  if (cost) {
    appendKey(out, "cost", first);
    appendDouble(out, *cost);
  }
  appendBool(out, "freeGame", freeGame, first);
  if (startedAt) appendIntField(out, "startedAt", *startedAt, first);
  appendOptionalString(out, "serial", serial, first);
  appendOptionalString(out, "mode", mode, first);
  appendBool(out, "review", review, first);
  appendIntField(out, "observedAt", observedAt, first);
  appendOptionalString(out, "reason", reason, first);
  out += '}';
}

// ---- RsgRoundPacket -----------------------------------------------------------------------------

RsgRoundPacket RsgRoundPacket::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RsgRoundPacket packet;
  packet.channel = reader.requireString("channel");
  packet.protocolVersion = reader.requireInt("protocolVersion");
  packet.nonce = reader.requireString("nonce");
  packet.frameID = reader.requireString("frameID");
  packet.game = reader.requireString("game");
  packet.version = reader.requireString("version");
  packet.hooked = reader.requireBool("hooked");
  packet.roomHistoryAvailable = reader.requireBool("roomHistoryAvailable");
  packet.phase = reader.requireString("phase");
  packet.reason = reader.optionalString("reason");
  // Inside a packet's pending object, cost, freeGame and startedAt are required, unlike the
  // optional fields of a journal entry.
  if (const auto* pending = reader.optionalObject("pending")) {
    const json::ObjectReader spin(*pending);
    packet.pending = Pending{
        .cost = spin.requireDouble("cost"),
        .freeGame = spin.requireBool("freeGame"),
        .startedAt = spin.requireInt("startedAt"),
        .serial = spin.optionalString("serial"),
        .mode = spin.optionalString("mode"),
    };
  }
  // One malformed record refuses the whole packet.
  packet.records = decodeRecords(reader.requireArray("records"));
  packet.checkedAt = reader.requireInt("checkedAt");
  return packet;
}

// ---- RsgHistoryFile -----------------------------------------------------------------------------

RsgHistoryFile RsgHistoryFile::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RsgHistoryFile document;
  document.schema = reader.requireInt("schema");
  document.records = decodeRecords(reader.requireArray("records"));
  if (const auto* pending = reader.optionalObject("pending")) {
    document.pending = RsgIncompleteRound::fromJson(*pending);
  }
  // "unresolved" is required but may be an empty array.
  for (const auto& item : reader.requireArray("unresolved")) {
    document.unresolved.push_back(RsgIncompleteRound::fromJson(item));
  }
  if (const auto* games = reader.optionalArray("reviewAllGames")) {
    // Each name is kept twice: in the set for lookup and in the vector in file order. A duplicate
    // therefore shows as a vector longer than the set. A non-string element refuses the whole
    // document.
    for (const auto& item : *games) {
      auto name = json::asString(item);
      if (!name) throw json::DecodeError("reviewAllGames holds something that is not a string");
      document.reviewAllNames.push_back(*name);
      document.reviewAllGames.insert(std::move(*name));
    }
  }
  return document;
}

std::vector<RsgRecordedRound> RsgHistoryFile::recordsFromJson(const json::Value& value) { return decodeRecords(value); }

std::string encodeRsgHistory(const std::vector<RsgRecordedRound>& records, std::size_t skip,
                             const std::optional<RsgIncompleteRound>& pending,
                             const std::vector<RsgIncompleteRound>& unresolved,
                             const std::set<std::string>& reviewAllGames) {
  // In the reserve below, std::min stops records.size() - skip from wrapping when skip exceeds the
  // count. For example, 3 records with skip 5 reserve nothing for records.
  std::string out;
  // A record is about 250 to 410 bytes; one allocation up front keeps a large save linear.
  out.reserve(64 + (records.size() - std::min(skip, records.size())) * 300 + unresolved.size() * 200);
  out += "{\"schema\":1,\"records\":";
  appendRecords(out, records, skip);
  if (pending) {
    out += ",\"pending\":";
    pending->appendJson(out);
  }
  // Always written, as "[]" when empty, because fromJson requires the key.
  out += ",\"unresolved\":[";
  for (std::size_t index = 0; index < unresolved.size(); ++index) {
    if (index != 0) out += ',';
    unresolved[index].appendJson(out);
  }
  out += ']';
  // Left out when empty; fromJson reads the key as optional.
  if (!reviewAllGames.empty()) {
    // A std::set iterates in ascending byte order, the order the file lists them in.
    out += ",\"reviewAllGames\":[";
    bool first = true;
    for (const auto& game : reviewAllGames) {
      if (!first) out += ',';
      first = false;
      appendEscaped(out, game);
    }
    out += ']';
  }
  out += '}';
  return out;
}

// The bare array, in the form recordsFromJson reads back.
std::string encodeRsgRecords(const std::vector<RsgRecordedRound>& records, std::size_t skip) {
  std::string out;
  out.reserve(2 + (records.size() - std::min(skip, records.size())) * 300);
  appendRecords(out, records, skip);
  return out;
}

}  // namespace jix::slots
