/*
 * Shared setup for the room scout store tests. It fixes the origins of the game sites and the
 * pattern for RSG frames, and builds message bodies for room scans, catalogue pages, room lists,
 * room details and two kinds of display reading. Every body carries the shared nonce and the fake
 * clock's current time as checkedAt, so messages pass the freshness check unless a test moves the
 * clock between building and sending. The helpers send bodies into one store instance, and
 * scanRooms drives a full scan in the order the store takes it: scan first, then catalogue, then
 * details.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/slot_test_clock.hpp"
#include "support/fakes/fake_clock.hpp"

// Messages of the room and display readers, built against a fake clock, for the room scout's tests.
namespace jix::slots::test {

namespace json = platform::json;
using Verdict = RoomScoutVerdict;

inline const std::string kSlotOrigin = "https://slot-three.example";
inline const std::string kScoutAtgOrigin = "https://atg.example";
inline const std::string kThorSite = "https://thor.example";
inline const std::string kRsgOrigin = "https://rsg-web07.rsg.example";
inline const std::string kRsgFrame = kRsgOrigin + "/Web/SlotGame5?dir=PowerOfThor";

// Maps each game id to the origin allowed to report for it; the two ATG games share one origin.
// The fixed Thor site and the pattern for RSG frame origins follow.
inline RoomScoutSites sites() {
  return {{{"sl2602", kSlotOrigin}, {"golden-seth", kScoutAtgOrigin}, {"egyptian-mythology", kScoutAtgOrigin}},
          kThorSite,
          "^https://rsg-web[0-9]{2}\\.rsg\\.example$"};
}

// Builds the bet and win totals object used in list rows and room details.
inline json::Value totals(double bet, double win) { return {{"bet", bet}, {"win", win}}; }

// A period that passes verification with the default 30 days; passing another count yields one
// that fails it.
inline json::Value verifiedPeriod(std::int64_t days = 30) {
  return {{"kind", "rolling-days"}, {"days", days}, {"label", "近30天"}, {"source", "visible-provider-label"}};
}

// `body` with `key` set to `value`, or removed when `value` is null.
inline json::Value withKey(json::Value body, const char* key, json::Value value) {
  if (value.is_null()) {
    body.erase(key);
  } else {
    body[key] = std::move(value);
  }
  return body;
}

// Pads `body` with an unknown key so that its canonical encoding is exactly `bytes` long.
inline json::Value paddedTo(json::Value body, std::size_t bytes) {
  // Setting an empty pad first makes the measured size include the key and its quotes. The
  // remaining bytes are then filled with 'x', so `bytes` must be at least that measured size or
  // the unsigned subtraction wraps.
  body["pad"] = "";
  body["pad"] = std::string(bytes - json::canonicalSize(body), 'x');
  return body;
}

class RoomScoutStoreTest : public testing::Test {
 protected:
  // Common envelope for every room message. checkedAt is read from clock_ when the body is built,
  // so a message built and then sent after advancing the clock carries an older time.
  json::Value event(const std::string& kind, const std::string& frame = "f1") const {
    return {{"channel", "jix:mobile-rooms"}, {"nonce", kNonce}, {"frameID", frame},           {"game", "sl2602"},
            {"version", "v0.0.63"},          {"kind", kind},    {"checkedAt", clock_.nowMs()}};
  }
  // A scan status with no failed or catalogued rooms yet. `read` and `catalogueComplete` let a
  // test move the scan forward.
  json::Value scan(const std::string& id, const std::string& state, std::int64_t total, std::int64_t read = 0,
                   bool catalogueComplete = false, const std::string& frame = "f1") const {
    auto body = event("room-scan", frame);
    body.update({{"id", id},
                 {"state", state},
                 {"total", total},
                 {"read", read},
                 {"failed", 0},
                 {"catalogued", 0},
                 {"catalogueComplete", catalogueComplete}});
    return body;
  }
  // One page of room numbers starting at `offset` out of `total`; `done` marks the last page.
  json::Value cataloguePage(const std::string& id, std::int64_t total, std::int64_t offset,
                            const std::vector<std::string>& numbers, bool done) const {
    auto body = event("room-catalogue");
    body.update({{"id", id}, {"total", total}, {"offset", offset}, {"numbers", numbers}, {"done", done}});
    return body;
  }
  // A room list page whose rows pair a room number with its totals for today.
  json::Value listPage(std::int64_t total, const std::vector<std::pair<std::string, json::Value>>& rows) const {
    auto body = event("rooms");
    json::Value list = json::Value::array();
    for (const auto& [number, today] : rows) list.push_back({{"number", number}, {"today", today}});
    body.update({{"total", total}, {"rows", list}});
    return body;
  }
  // The details of one room in the scan `scanId`, with fixed totals of 100 and 90 for today.
  // Passing nullopt as the period leaves the monthPeriod key out entirely, while a default call
  // sends a verified one.
  json::Value detail(const std::string& scanId, const std::string& number, json::Value month,
                     std::optional<json::Value> period = verifiedPeriod()) const {
    auto body = event("room-detail");
    body.update({{"scanId", scanId},
                 {"number", number},
                 {"source", "authenticated-room-status"},
                 {"today", totals(100, 90)},
                 {"month", std::move(month)}});
    if (period) body["monthPeriod"] = *period;
    return body;
  }

  // A display reading of the RSG frame: ready with values, or waiting without.
  json::Value thorReading(const std::string& state = "ready", const std::string& frame = "hud1") const {
    // Adapter version 2 readings carry a state and a diagnostic stage. Only ready readings report
    // the reader as ready and include current values.
    json::Value body{{"channel", "jix:mobile-thor"},
                     {"adapterVersion", 2},
                     {"nonce", kNonce},
                     {"frameID", frame},
                     {"game", "PowerOfThor"},
                     {"gameVersion", "4.0.3"},
                     {"state", state},
                     {"diagnosticStage", state == "ready" ? "ready" : "waiting-values"},
                     {"readerReady", state == "ready"},
                     {"settlementVerified", false},
                     {"roomHistoryAvailable", false},
                     {"checkedAt", clock_.nowMs()}};
    if (state == "ready") body["current"] = {{"balance", 1'234.5}, {"stake", 2}, {"displayWin", 0}};
    return body;
  }
  // A reading of the fixed Power-of-Thor site.
  json::Value siteReading(bool ready = true, const std::string& frame = "site1") const {
    // Adapter version 1 readings have no state, diagnostic stage or current values; only
    // readerReady changes between calls.
    return {{"channel", "jix:mobile-thor"},
            {"adapterVersion", 1},
            {"nonce", kNonce},
            {"frameID", frame},
            {"game", "PowerOfThor"},
            {"readerReady", ready},
            {"settlementVerified", false},
            {"roomHistoryAvailable", false},
            {"checkedAt", clock_.nowMs()}};
  }

  // By default the reading comes from the RSG origin with the standard game frame URL.
  Verdict takeThor(const json::Value& body, const std::string& origin = kRsgOrigin,
                   const std::optional<std::string>& frameURL = kRsgFrame) {
    return store_.receiveThorReading(body, origin, kNonce, frameURL);
  }

  Verdict take(const json::Value& body, const std::string& origin = kSlotOrigin) {
    return store_.receiveRoomEvent(body, origin, kNonce);
  }

  // A scan "s1" of `numbers`, catalogued in one page, each room detailed with bet 100 and the
  // given win, so that the return rate of room i is wins[i] percent.
  void scanRooms(const std::vector<std::string>& numbers, const std::vector<double>& wins) {
    // All rooms are announced as the scan's total and then catalogued in a single final page at
    // offset 0, before any detail is sent.
    const auto total = static_cast<std::int64_t>(numbers.size());
    ASSERT_EQ(take(scan("s1", "scanning", total)), Verdict::accepted);
    ASSERT_EQ(take(cataloguePage("s1", total, 0, numbers, true)), Verdict::accepted);
    for (std::size_t index = 0; index < numbers.size(); ++index) {
      // With a bet of 100, room i's return rate is exactly wins[i] percent. Because ASSERT_EQ is
      // used in a void helper, a failure stops only this helper, not the calling test.
      ASSERT_EQ(take(detail("s1", numbers[index], totals(100, wins[index]))), Verdict::accepted);
    }
  }

  std::vector<std::string> listed() const {
    std::vector<std::string> numbers;
    // Keeps the order that filtered() returns, so tests can check sorting as well as membership.
    for (const auto* room : store_.filtered()) numbers.push_back(room->number);
    return numbers;
  }

  platform::FakeClock clock_{kNow};
  // The store shares clock_ with the message builders, so both see the same current time.
  RoomScoutStore store_{clock_, sites()};
};

}  // namespace jix::slots::test
