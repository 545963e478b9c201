/*
 * Decodes the room reader's and display reader's messages from JSON and judges the room reader's
 * diagnostic report. Small helpers read string arrays, string maps and nested records. Each
 * returns nothing for an absent key and throws DecodeError for a present one of the wrong shape,
 * so one bad element fails the whole message. Decoding checks only shapes. Sets, ranges and room
 * numbers are judged by valid() and the ...AreValid methods, which the store calls after decoding.
 */
#include "slots/store/room_scout_messages.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// Here an absent value counts as within range, since every diagnostic number is optional; the
// store's own isWithin instead demands a value.
bool isWithin(const std::optional<std::int64_t>& value, std::int64_t lowest, std::int64_t highest) {
  return !value || (*value >= lowest && *value <= highest);
}

// An absent key gives nullopt, while an empty array gives a present, empty list.
std::optional<std::vector<std::string>> optionalStrings(const json::ObjectReader& reader, std::string_view key) {
  const json::Value* array = reader.optionalArray(key);
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  strings.reserve(array->size());
  for (const auto& element : *array) {
    auto text = json::asString(element);
    if (!text) throw json::DecodeError("expected strings in " + std::string(key));
    strings.push_back(std::move(*text));
  }
  return strings;
}

// Each value must be a string: {"bet":"number"} decodes, {"bet":1} throws.
std::optional<std::map<std::string, std::string>> optionalStringMap(const json::ObjectReader& reader,
                                                                    std::string_view key) {
  const json::Value* object = reader.optionalObject(key);
  if (!object) return std::nullopt;
  std::map<std::string, std::string> map;
  for (const auto& [name, element] : object->items()) {
    auto text = json::asString(element);
    if (!text) throw json::DecodeError("expected string values in " + std::string(key));
    map.emplace(name, std::move(*text));
  }
  return map;
}

// The nested decoder's DecodeError is not caught here, so it fails the outer message.
template <class T>
std::optional<T> optionalRecord(const json::ObjectReader& reader, std::string_view key) {
  const json::Value* object = reader.optionalObject(key);
  if (!object) return std::nullopt;
  return T::fromJson(*object);
}

// A key list describes the shape of the game's data. A name that could belong to a credential,
// a session, money or a person is refused even as a part of a longer name, so that a reader can
// never be turned into a way of learning which such fields a game has.
bool isHarmlessKeyList(const std::optional<std::vector<std::string>>& keys) {
  // Built once. A key must be a letter followed by at most kMaxKeyCharacters - 1 letters, digits
  // or underscores.
  static const platform::text::Pattern kKeyName(
      "[A-Za-z][A-Za-z0-9_]{0," + platform::text::formatInt(RoomReaderDiagnostic::kMaxKeyCharacters - 1) + "}");
  // Case-insensitive and found anywhere inside a key, so "userId", "Passes", "sessionToken" and
  // "sumUsers" are all refused.
  static const platform::text::Pattern kSensitive(
      "(?i)token|cookie|pass|auth|account|user|secret|session|balance|credit|wallet");
  // An absent list is harmless. An over-long list is refused before any key is matched.
  if (!keys) return true;
  if (keys->size() > RoomReaderDiagnostic::kMaxKeys) return false;
  return std::all_of(keys->begin(), keys->end(),
                     [](const std::string& key) { return kKeyName.matches(key) && !kSensitive.containsMatch(key); });
}

void putStrings(json::Value& value, std::string_view key, const std::optional<std::vector<std::string>>& strings) {
  if (strings) value[std::string(key)] = *strings;
}

template <class T>
void putOptional(json::Value& value, std::string_view key, const std::optional<T>& field) {
  if (field) value[std::string(key)] = *field;
}

}  // namespace

// A linear, case-sensitive exact comparison against small fixed lists.
bool isOneOf(std::string_view value, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool RoomReaderDiagnostic::valid() const {
  static constexpr std::array<std::string_view, 8> kStages{"initializing", "waiting-sdk", "ready",   "metadata",
                                                           "request",      "response",    "failure", "install-failed"};
  static constexpr std::array<std::string_view, 2> kMethods{"getSlotTables", "getSlotTableDetail"};
  static constexpr std::array<std::string_view, 7> kErrors{"busy",    "auth",    "rate",          "timeout",
                                                           "invalid", "network", "initialization"};
  static constexpr std::array<std::string_view, 12> kFields{"roomId",  "number",   "bet",      "win",
                                                            "today",   "todayBet", "todayWin", "hourBet",
                                                            "hourWin", "dayBet",   "dayWin",   "mgCounts"};
  static constexpr std::array<std::string_view, 7> kTypes{"number",  "string", "boolean", "null",
                                                          "missing", "object", "array"};
  // stage is required and must be in its set; method and error are checked only when present.
  if (!isOneOf(stage, kStages)) return false;
  if (method && !isOneOf(*method, kMethods)) return false;
  // Only the status code may be negative. total has the fixed ceiling 10,000 rather than a named
  // constant.
  if (!isWithin(statusCode, -kMaxStatusCode, kMaxStatusCode)) return false;
  if (!isWithin(senderArity, 0, kMaxSenderArity)) return false;
  if (!isWithin(total, 0, 10'000)) return false;
  if (!isWithin(pages, 0, kMaxPages)) return false;
  if (!isWithin(listCount, 0, kMaxListCount)) return false;
  if (error && !isOneOf(*error, kErrors)) return false;
  // All four key lists go through the same name and sensitivity test, and one bad key rejects the
  // whole report.
  for (const auto* keys : {&responseKeys, &dataKeys, &rowKeys, &detailKeys}) {
    if (!isHarmlessKeyList(*keys)) return false;
  }
  if (fieldTypes) {
    // Both the field and its type must come from the fixed lists, so an invented field or a type
    // such as "date" fails the report.
    if (fieldTypes->size() > kMaxFieldTypes) return false;
    for (const auto& [field, type] : *fieldTypes) {
      if (!isOneOf(field, kFields) || !isOneOf(type, kTypes)) return false;
    }
  }
  return true;
}

// Only stage is required. A wrong-typed optional, or a non-string inside a key list or fieldTypes,
// throws DecodeError.
RoomReaderDiagnostic RoomReaderDiagnostic::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RoomReaderDiagnostic diagnostic;
  diagnostic.stage = reader.requireString("stage");
  diagnostic.method = reader.optionalString("method");
  diagnostic.statusCode = reader.optionalInt("statusCode");
  diagnostic.responseKeys = optionalStrings(reader, "responseKeys");
  diagnostic.dataKeys = optionalStrings(reader, "dataKeys");
  diagnostic.senderArity = reader.optionalInt("senderArity");
  diagnostic.total = reader.optionalInt("total");
  diagnostic.pages = reader.optionalInt("pages");
  diagnostic.listCount = reader.optionalInt("listCount");
  diagnostic.rowKeys = optionalStrings(reader, "rowKeys");
  diagnostic.detailKeys = optionalStrings(reader, "detailKeys");
  diagnostic.fieldTypes = optionalStringMap(reader, "fieldTypes");
  diagnostic.error = reader.optionalString("error");
  return diagnostic;
}

// Writes each optional only when present, under the keys fromJson reads, so decoding the result
// gives an equal diagnostic.
json::Value RoomReaderDiagnostic::toJson() const {
  json::Value value{{"stage", stage}};
  putOptional(value, "method", method);
  putOptional(value, "statusCode", statusCode);
  putStrings(value, "responseKeys", responseKeys);
  putStrings(value, "dataKeys", dataKeys);
  putOptional(value, "senderArity", senderArity);
  putOptional(value, "total", total);
  putOptional(value, "pages", pages);
  putOptional(value, "listCount", listCount);
  putStrings(value, "rowKeys", rowKeys);
  putStrings(value, "detailKeys", detailKeys);
  if (fieldTypes) value["fieldTypes"] = *fieldTypes;
  putOptional(value, "error", error);
  return value;
}

// "07" is a valid number, but "7a" and "" are not; the totals must also pass RoomTotals::valid.
bool RoomEvent::ListRow::valid() const { return isRoomNumber(number) && today.valid(); }

bool RoomEvent::rowsAreValid(const std::vector<ListRow>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const ListRow& row) { return row.valid(); });
}

// Both checks are true for an empty list; takeCatalogue refuses an empty page separately.
bool RoomEvent::numbersAreValid(const std::vector<std::string>& numbers) {
  return std::all_of(numbers.begin(), numbers.end(), [](const std::string& number) { return isRoomNumber(number); });
}

// Only the routing fields, kind and checkedAt are required. Which optionals each kind needs is
// checked by the store's take methods.
RoomEvent RoomEvent::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RoomEvent event;
  event.channel = reader.requireString("channel");
  event.nonce = reader.requireString("nonce");
  event.frameID = reader.requireString("frameID");
  event.game = reader.requireString("game");
  event.version = reader.requireString("version");
  event.kind = reader.requireString("kind");
  event.checkedAt = reader.requireInt("checkedAt");
  event.id = reader.optionalString("id");
  event.state = reader.optionalString("state");
  event.reason = reader.optionalString("reason");
  event.total = reader.optionalInt("total");
  event.read = reader.optionalInt("read");
  event.failed = reader.optionalInt("failed");
  event.catalogued = reader.optionalInt("catalogued");
  event.catalogueComplete = reader.optionalBool("catalogueComplete");
  event.offset = reader.optionalInt("offset");
  event.numbers = optionalStrings(reader, "numbers");
  event.done = reader.optionalBool("done");
  // Each row needs a string number and a today object with numeric bet and win. One malformed row
  // throws and fails the whole event, while the row's ranges are left to rowsAreValid.
  if (const json::Value* rows = reader.optionalArray("rows")) {
    std::vector<ListRow> decoded;
    decoded.reserve(rows->size());
    for (const auto& row : *rows) {
      const json::ObjectReader rowReader(row);
      decoded.push_back({rowReader.requireString("number"), RoomTotals::fromJson(rowReader.requireObject("today"))});
    }
    event.rows = std::move(decoded);
  }
  event.number = reader.optionalString("number");
  event.today = optionalRecord<RoomTotals>(reader, "today");
  event.month = optionalRecord<RoomTotals>(reader, "month");
  event.monthPeriod = optionalRecord<RoomPeriod>(reader, "monthPeriod");
  event.freeGap = reader.optionalInt("freeGap");
  // Read from "scanId"; takeDetail copies it into ScoutRoom's scanID field.
  event.scanId = reader.optionalString("scanId");
  event.source = reader.optionalString("source");
  event.diagnostic = optionalRecord<RoomReaderDiagnostic>(reader, "diagnostic");
  return event;
}

// Decodes only: nothing here checks the reading, its stage or its flags.
ThorHUDEvent ThorHUDEvent::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  ThorHUDEvent event;
  event.channel = reader.requireString("channel");
  event.adapterVersion = reader.requireInt("adapterVersion");
  event.nonce = reader.requireString("nonce");
  event.frameID = reader.requireString("frameID");
  event.game = reader.requireString("game");
  event.gameVersion = reader.optionalString("gameVersion");
  event.state = reader.requireString("state");
  event.current = optionalRecord<ThorVisibleHUD>(reader, "current");
  event.diagnosticStage = reader.optionalString("diagnosticStage");
  event.readerReady = reader.requireBool("readerReady");
  event.settlementVerified = reader.requireBool("settlementVerified");
  event.roomHistoryAvailable = reader.requireBool("roomHistoryAvailable");
  event.checkedAt = reader.requireInt("checkedAt");
  return event;
}

}  // namespace jix::slots
