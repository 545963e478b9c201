/*
 * Checks that T9BaccaratEvent::decode turns a JSON message into a typed event only when every key
 * it knows has the expected type and shape. A full sample message is built once. Each case changes
 * one key of a fresh copy, and decode must then either succeed or return an empty optional for the
 * whole message. The text overload is also checked: it must refuse text longer than the byte limit
 * it is given, and tokens or numbers the parser cannot hold, before any key is looked at.
 */
#include "baccarat/model/t9_baccarat_event.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

using Value = platform::json::Value;

// Builds a fresh message carrying every key the decoder reads, with values that pass. The nested
// result is a consistent hand (player 9 over banker 7, winner player), so result->valid() holds.
// The road, bankroll and client blocks each hold at least one entry, so that cases have something
// to erase or change.
Value tableMessage() {
  return Value::parse(R"({
    "channel": "jix:mobile-baccarat", "protocolVersion": 1, "nonce": "abc", "frameID": "frame-1",
    "provider": "T9", "game": "Baccarat", "kind": "table", "checkedAt": 1700000000000,
    "tableId": 12, "roundId": "1001", "gameStatus": 107,
    "result": {"playerCards": ["S9", "H10"], "bankerCards": ["D5", "C2"], "playerPoints": 9,
               "bankerPoints": 7, "winner": "player"},
    "road": ["player", "tie"], "h5": false,
    "publicFields": {"table": ["id"], "result": ["cards"]},
    "shoe": {"generation": "gen-00001", "state": "reading", "shuffleObserved": false, "road": []},
    "bankroll": {"tableID": 12, "balanceCents": 100, "minimumCents": 1, "maximumCents": 10,
                 "chipCents": 1, "settled": true, "observedAt": 5},
    "client": {"globals": ["a"], "methods": {"a": ["b"]}, "scripts": [], "functions": {"f": "x"}}
  })");
}

// One good message must fill every optional block and keep numbers and lists as given. The sample
// has no hooked key, so it must read as false rather than fail the decode.
TEST(T9BaccaratEvent, DecodesEveryKeyWithItsType) {
  const auto event = T9BaccaratEvent::decode(tableMessage());
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, "table");
  EXPECT_EQ(event->checkedAt, 1'700'000'000'000);
  EXPECT_EQ(event->tableId, 12);
  ASSERT_TRUE(event->result);
  EXPECT_TRUE(event->result->valid());
  EXPECT_EQ(event->road, (std::vector<std::string>{"player", "tie"}));
  EXPECT_EQ(event->h5, false);
  EXPECT_FALSE(event->hooked);
  ASSERT_TRUE(event->shoe);
  EXPECT_TRUE(event->shoe->valid());
  ASSERT_TRUE(event->bankroll);
  EXPECT_EQ(event->bankroll->balanceCents, 100);
  ASSERT_TRUE(event->client);
  EXPECT_EQ(event->client->methods.at("a"), std::vector<std::string>{"b"});
}

TEST(T9BaccaratEvent, AnyWrongKeyDropsTheWholeMessage) {
  struct Case {
    std::string name;
    std::function<void(Value&)> change;
    bool decodes;
  };
  // Because each case starts from an unmodified sample, exactly one key differs. The expectations
  // show the rules. Numbers must be integral and fit an int64: 3.0 passes, while 1.5 and 1e300
  // fail. A null optional key counts as absent. Road entries are checked for type, not wording,
  // since Banker decodes. Keys the decoder does not know are ignored.
  const std::vector<Case> cases{
      {"no nonce", [](Value& v) { v.erase("nonce"); }, false},
      {"checkedAt as text", [](Value& v) { v["checkedAt"] = "1700000000000"; }, false},
      {"checkedAt as a fraction", [](Value& v) { v["checkedAt"] = 1.5; }, false},
      {"checkedAt beyond int64", [](Value& v) { v["checkedAt"] = 1e300; }, false},
      {"checkedAt integral as float", [](Value& v) { v["checkedAt"] = 3.0; }, true},
      {"hooked null is absent", [](Value& v) { v["hooked"] = nullptr; }, true},
      {"hooked as 1", [](Value& v) { v["hooked"] = 1; }, false},
      {"result without winner", [](Value& v) { v["result"].erase("winner"); }, false},
      {"shoeFinal without winner",
       [](Value& v) {
         // Copying result gives shoeFinal the full result shape, so the missing winner is its only
         // fault.
         v["shoeFinal"] = v["result"];
         v["shoeFinal"].erase("winner");
       },
       false},
      {"road holding a number", [](Value& v) { v["road"].push_back(3); }, false},
      {"road with Banker", [](Value& v) { v["road"].push_back("Banker"); }, true},
      {"road as text", [](Value& v) { v["road"] = "banker"; }, false},
      {"methods naming a single string", [](Value& v) { v["client"]["methods"]["a"] = "b"; }, false},
      {"client without scripts", [](Value& v) { v["client"].erase("scripts"); }, false},
      {"publicFields without result", [](Value& v) { v["publicFields"].erase("result"); }, false},
      {"shoe without road", [](Value& v) { v["shoe"].erase("road"); }, false},
      {"shoe record without result",
       [](Value& v) {
         // A record with index and roundId but no result must still fail the whole message, not
         // just the shoe block.
         v["shoe"]["record"] = {{"index", 0}, {"roundId", "1"}};
       },
       false},
      {"bankroll without chip", [](Value& v) { v["bankroll"].erase("chipCents"); }, false},
      {"bankroll balance as a fraction", [](Value& v) { v["bankroll"]["balanceCents"] = 1.25; }, false},
      {"unknown key ignored",
       [](Value& v) {
         v["somethingElse"] = {{"x", Value::array({1, 2})}};
       },
       true},
      {"tableId as boolean", [](Value& v) { v["tableId"] = true; }, false},
      {"not an object", [](Value& v) { v = Value::array({1}); }, false},
  };
  // A fresh copy per case keeps one case's change from leaking into the next.
  for (const auto& c : cases) {
    auto message = tableMessage();
    c.change(message);
    EXPECT_EQ(T9BaccaratEvent::decode(message).has_value(), c.decodes) << c.name;
  }
}

// The limit is inclusive: the serialized sample passes at exactly its own size and fails one byte
// short. NaN and 1e400 are refused even though both texts are far under 100 bytes, so the parser
// rejects non-JSON tokens and numbers beyond double range rather than passing them on.
TEST(T9BaccaratEvent, TextIsBoundedBeforeItIsParsed) {
  const std::string text = tableMessage().dump();
  EXPECT_TRUE(T9BaccaratEvent::decode(text, text.size()));
  EXPECT_FALSE(T9BaccaratEvent::decode(text, text.size() - 1));
  EXPECT_FALSE(T9BaccaratEvent::decode(std::string_view("{\"channel\": NaN}"), 100));
  EXPECT_FALSE(T9BaccaratEvent::decode(std::string_view("{\"checkedAt\": 1e400}"), 100));
}

}  // namespace
}  // namespace jix::baccarat
