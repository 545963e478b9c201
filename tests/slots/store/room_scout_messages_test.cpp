/*
 * Tests for decoding and checking the room scout's messages. A room event is a fixed envelope of
 * channel, nonce, frame, game, version, kind and time, with optional parts such as rows, numbers,
 * totals and a diagnostic, which must each have the right type when present. Decoding is strict
 * about types but ignores unknown keys. Separate checks apply the room number and totals rules to
 * list rows and numbers, and bound the fields of a reader diagnostic. Display readings need all
 * their claims but may lack current values.
 */
#include "slots/store/room_scout_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::slots {
namespace {

namespace json = platform::json;

// The smallest valid room event; every failure row below breaks exactly one key of a copy of it.
json::Value roomEvent() {
  return {{"channel", "jix:mobile-rooms"}, {"nonce", "n"},    {"frameID", "f1"},   {"game", "sl2602"},
          {"version", "v0.0.63"},          {"kind", "rooms"}, {"checkedAt", 1'000}};
}

TEST(RoomScoutMessagesTest, RoomEventDecodesStrictlyAndIgnoresUnknownKeys) {
  auto body = roomEvent();
  body["extra"] = "ignored";
  // Keys are matched exactly, so scanID with a capital D is treated as unknown and scanId stays
  // absent.
  body["scanID"] = "spelled with a capital D";
  const auto event = RoomEvent::fromJson(body);
  EXPECT_EQ(event.kind, "rooms");
  EXPECT_EQ(event.scanId, std::nullopt);

  const struct {
    const char* name;
    const char* key;
    json::Value value;
  } failures[] = {
      {"checkedAt as a string", "checkedAt", "1000"},
      {"checkedAt missing", "checkedAt", nullptr},
      {"fractional total", "total", 2.5},
      {"numbers with a number", "numbers", json::Value::array({"12", 13})},
      {"row without win", "rows", json::Value::parse(R"([{"number":"1","today":{"bet":1}}])")},
      {"diagnostic without stage", "diagnostic", json::Value::parse(R"({"method":"getSlotTables"})")},
      {"today as an array", "today", json::Value::array()},
  };
  for (const auto& row : failures) {
    auto broken = roomEvent();
    if (row.value.is_null()) {
      broken.erase(row.key);
    } else {
      broken[row.key] = row.value;
    }
    EXPECT_THROW((void)RoomEvent::fromJson(broken), json::DecodeError) << row.name;
  }
}

TEST(RoomScoutMessagesTest, ListRowsAndNumbersFollowTheRoomRules) {
  auto body = roomEvent();
  // Decoding accepts a negative win because it only checks types; the room rules are applied
  // separately by rowsAreValid.
  body["rows"] = json::Value::parse(R"([{"number":"12","today":{"bet":10,"win":-1}}])");
  const auto event = RoomEvent::fromJson(body);
  ASSERT_TRUE(event.rows);
  EXPECT_FALSE(RoomEvent::rowsAreValid(*event.rows));
  EXPECT_TRUE(RoomEvent::rowsAreValid({{"12", {10, 9}}, {"000013", {0, 0}}}));
  // One bad row in a list makes the whole list invalid, here a seven-digit room number.
  EXPECT_FALSE(RoomEvent::rowsAreValid({{"12", {10, 9}}, {"1234567", {0, 0}}}));
  EXPECT_TRUE(RoomEvent::numbersAreValid({"1", "07"}));
  EXPECT_FALSE(RoomEvent::numbersAreValid({"1", "7a"}));
}

RoomReaderDiagnostic diagnostic() { return RoomReaderDiagnostic{.stage = "ready"}; }

std::vector<std::string> keys(std::size_t count, const std::string& key = "k") { return std::vector(count, key); }

// Rows mark the bounds. The stage, method and error must come from fixed lower-case sets. The
// status code may lie between -1,000,000 and 1,000,000, the sender arity may not be negative, and
// pages may not exceed 100. Key lists may hold at most 20 keys. Each key must start with a letter,
// be at most 50 characters long and contain no sensitive word in any case, even inside a longer
// name. Field types need both a known field and a known type name.
TEST(RoomScoutMessagesTest, DiagnosticValidityFollowsItsSetsAndBounds) {
  const struct {
    const char* name;
    RoomReaderDiagnostic diagnostic;
    bool valid;
  } cases[] = {
      {"stage only", diagnostic(), true},
      {"capitalised stage", {.stage = "Ready"}, false},
      {"method", {.stage = "request", .method = "getSlotTableDetail"}, true},
      {"unknown method", {.stage = "request", .method = "getBalance"}, false},
      {"status code lowest", {.stage = "response", .statusCode = -1'000'000}, true},
      {"status code highest", {.stage = "response", .statusCode = 1'000'000}, true},
      {"status code past", {.stage = "response", .statusCode = 1'000'001}, false},
      {"sender arity negative", {.stage = "metadata", .senderArity = -1}, false},
      {"sender arity 12", {.stage = "metadata", .senderArity = 12}, true},
      {"pages 101", {.stage = "response", .pages = 101}, false},
      {"list count 10000", {.stage = "response", .listCount = 10'000}, true},
      {"total 10001", {.stage = "response", .total = 10'001}, false},
      {"error", {.stage = "failure", .error = "timeout"}, true},
      {"unknown error", {.stage = "failure", .error = "oops"}, false},
      {"20 keys", {.stage = "response", .responseKeys = keys(20)}, true},
      {"21 keys", {.stage = "response", .responseKeys = keys(21)}, false},
      {"empty key list", {.stage = "response", .dataKeys = keys(0)}, true},
      {"key of 50 characters", {.stage = "response", .rowKeys = keys(1, "k" + std::string(49, 'x'))}, true},
      {"key of 51 characters", {.stage = "response", .rowKeys = keys(1, "k" + std::string(50, 'x'))}, false},
      {"key starting with a digit", {.stage = "response", .rowKeys = keys(1, "1table")}, false},
      {"key starting with an underscore", {.stage = "response", .rowKeys = keys(1, "_table")}, false},
      {"table index key", {.stage = "response", .detailKeys = keys(1, "tableIndex")}, true},
      {"user id inside a key", {.stage = "response", .detailKeys = keys(1, "ownerUserId")}, false},
      {"passport field", {.stage = "response", .detailKeys = keys(1, "Passport")}, false},
      {"balance in capitals", {.stage = "response", .dataKeys = keys(1, "BALANCE")}, false},
      {"field type",
       {.stage = "response", .fieldTypes = std::map<std::string, std::string>{{"todayBet", "number"}}},
       true},
      {"unknown type name",
       {.stage = "response", .fieldTypes = std::map<std::string, std::string>{{"todayBet", "int"}}},
       false},
      {"unknown field",
       {.stage = "response", .fieldTypes = std::map<std::string, std::string>{{"userId", "number"}}},
       false},
  };
  for (const auto& row : cases) EXPECT_EQ(row.diagnostic.valid(), row.valid) << row.name;

  // All twelve of these field names are accepted together, each mapped to number, which shows that
  // a map of this size stays valid.
  RoomReaderDiagnostic crowded{.stage = "response", .fieldTypes = std::map<std::string, std::string>{}};
  const char* fields[] = {"roomId",   "number",  "bet",     "win",    "today",  "todayBet",
                          "todayWin", "hourBet", "hourWin", "dayBet", "dayWin", "mgCounts"};
  for (const char* field : fields) (*crowded.fieldTypes)[field] = "number";
  EXPECT_TRUE(crowded.valid());
}

TEST(RoomScoutMessagesTest, DiagnosticRoundTripsWithAbsentKeysLeftOut) {
  RoomReaderDiagnostic full{.stage = "response",
                            .method = "getSlotTables",
                            .statusCode = 200,
                            .responseKeys = keys(2),
                            .senderArity = 2,
                            .fieldTypes = std::map<std::string, std::string>{{"bet", "number"}},
                            .error = "busy"};
  // A diagnostic with several optional parts set must survive an encode and decode unchanged.
  EXPECT_EQ(RoomReaderDiagnostic::fromJson(full.toJson()), full);
  // With only the stage set, the encoding holds that single key and no nulls.
  EXPECT_EQ(diagnostic().toJson(), json::Value::parse(R"({"stage":"ready"})"));
}

TEST(RoomScoutMessagesTest, DisplayReadingNeedsItsClaimsAndMayLackValues) {
  json::Value body{
      {"channel", "jix:mobile-thor"},  {"adapterVersion", 2}, {"nonce", "n"},         {"frameID", "f"},
      {"game", "PowerOfThor"},         {"state", "waiting"},  {"readerReady", false}, {"settlementVerified", false},
      {"roomHistoryAvailable", false}, {"checkedAt", 5}};
  const auto event = ThorHUDEvent::fromJson(body);
  // A waiting reading without current values decodes with current set to nullopt.
  EXPECT_EQ(event.current, std::nullopt);
  body["current"] = json::Value::parse(R"({"balance":10,"stake":1,"displayWin":0,"mode":"seth"})");
  EXPECT_EQ(ThorHUDEvent::fromJson(body).current, (ThorVisibleHUD{10, 1, 0, "seth"}));
  // roomHistoryAvailable is required even though its value is false, so removing the key makes
  // decoding throw.
  body.erase("roomHistoryAvailable");
  EXPECT_THROW((void)ThorHUDEvent::fromJson(body), json::DecodeError);
}

}  // namespace
}  // namespace jix::slots
