/*
 * Tests the reader packet layer: ReaderPacket::decode on a JSON body from test::packet,
 * ReaderRecord::isValid at the edge of each rule, the ledger order of ledgerBefore and sortLedger,
 * and the ReaderRecord JSON round trip. decode gives an empty result for a body it refuses, so
 * each refusal case bends one part of a fresh packet and expects nothing back. The ordering test
 * checks ledgerBefore against plain string comparison of id() over every pair of a sample.
 */
#include "slots/store/slot_ledger_packet.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slots/store/slot_ledger_fixtures.hpp"

namespace jix::slots {
namespace {

namespace json = platform::json;
using test::kNow;

// A null optional object decodes as absent and an unknown key is ignored, while any one refused
// detail below rejects the whole body.
TEST(SlotLedgerPacketTest, DecodesOptionalObjectsAsAbsentAndRefusesMissingRequiredOnes) {
  auto body = test::packet(kNow);
  body["pending"] = nullptr;
  body["debugInfo"] = "ignored";
  const auto decoded = ReaderPacket::decode(body);
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->pending);
  EXPECT_TRUE(decoded->current);
  EXPECT_TRUE(decoded->records.empty());

  // current is optional as well: dropping the key entirely still decodes.
  body.erase("current");
  EXPECT_TRUE(ReaderPacket::decode(body));

  const std::vector<std::pair<std::string, std::function<void(json::Value&)>>> refused = {
      {"no totals", [](json::Value& b) { b.erase("totals"); }},
      {"records null", [](json::Value& b) { b["records"] = nullptr; }},
      {"freeRemaining 3.5", [](json::Value& b) { b["current"]["freeRemaining"] = 3.5; }},
      {"flag written as 1", [](json::Value& b) { b["current"]["freeActive"] = 1; }},
      {"frameId spelt differently",
       [](json::Value& b) {
         // The value moves to frameId and frameID is erased, so only the key's spelling differs
         // from a good packet.
         b["frameId"] = b["frameID"];
         b.erase("frameID");
       }},
      {"a record without net",
       [](json::Value& b) {
         // One record that lacks net, though otherwise well formed, is enough for the whole packet
         // to be refused.
         auto r = test::record(1, kNow - 5'000).toJson();
         r.erase("net");
         b["records"].push_back(r);
       }},
  };
  for (const auto& [name, bend] : refused) {
    auto bent = test::packet(kNow);
    bend(bent);
    EXPECT_FALSE(ReaderPacket::decode(bent)) << name;
  }

  // An integral JSON number is accepted where a decimal balance is read, and arrives as 12.0.
  auto integral = test::packet(kNow);
  integral["current"]["balance"] = 12;
  ASSERT_TRUE(ReaderPacket::decode(integral));
  EXPECT_EQ(ReaderPacket::decode(integral)->current->balance, 12.0);
}

// Each row copies the record with spin 123 at kNow and changes one rule's input. Paired rows sit
// just inside and just outside each limit: freeAwarded 9999 and 10000, before 999999999999 and
// 1000000000000, rooms of six and seven digits, spins of 80 and 81 digits.
TEST(SlotLedgerPacketTest, RecordValidityFollowsEachRuleAtItsEdge) {
  const auto base = test::record(123, kNow);
  struct Row {
    const char* name;
    std::function<void(ReaderRecord&)> bend;
    bool valid;
  };
  const std::vector<Row> rows = {
      {"as built", [](ReaderRecord&) {}, true},
      {"cost 0 although balances add up",
       [](ReaderRecord& r) {
         // after = before + payout and net = payout both hold with cost 0, so the refusal comes
         // from the zero cost alone.
         r.cost = 0;
         r.after = r.before + r.payout;
         r.net = r.payout;
       },
       false},
      {"freeAwarded 9999", [](ReaderRecord& r) { r.freeAwarded = 9'999; }, true},
      {"freeAwarded 10000", [](ReaderRecord& r) { r.freeAwarded = 10'000; }, false},
      {"freeAwarded -1", [](ReaderRecord& r) { r.freeAwarded = -1; }, false},
      {"startedAt 0", [](ReaderRecord& r) { r.startedAt = 0; }, false},
      {"settled as it started", [](ReaderRecord& r) { r.settledAt = r.startedAt; }, true},
      {"settled 1 ms before it started", [](ReaderRecord& r) { r.settledAt = r.startedAt - 1; }, false},
      {"before at the cap",
       [](ReaderRecord& r) {
         // after stays 100 below before, as in the valid base record, so only the size of before
         // decides between this row and the next.
         r.before = 999'999'999'999;
         r.after = r.before - 100;
       },
       true},
      {"before over the cap",
       [](ReaderRecord& r) {
         r.before = 1'000'000'000'000;
         r.after = r.before - 100;
       },
       false},
      {"balances do not add up by a cent", [](ReaderRecord& r) { r.after += 1; }, false},
      {"net not payout minus cost", [](ReaderRecord& r) { r.net = 0; }, false},
      {"a loss with negative net",
       [](ReaderRecord& r) {
         // Net = payout - cost gives cost 40 - (-60) = 100, the base cost, so the arithmetic holds
         // and a negative net is accepted.
         r.payout = 40;
         r.after = r.before - 60;
         r.net = -60;
       },
       true},
      {"empty room", [](ReaderRecord& r) { r.room = ""; }, false},
      {"room of six digits", [](ReaderRecord& r) { r.room = "123456"; }, true},
      {"room of seven digits", [](ReaderRecord& r) { r.room = "1234567"; }, false},
      {"room with a letter", [](ReaderRecord& r) { r.room = "12a"; }, false},
      {"room after a space", [](ReaderRecord& r) { r.room = " 12"; }, false},
      {"spin of 80 digits", [](ReaderRecord& r) { r.spinId = std::string(80, '7'); }, true},
      {"spin of 81 digits", [](ReaderRecord& r) { r.spinId = std::string(81, '7'); }, false},
      {"spin with a letter", [](ReaderRecord& r) { r.spinId = "12a"; }, false},
      {"version off by one character", [](ReaderRecord& r) { r.version = "v0.0.64"; }, false},
      {"unknown game", [](ReaderRecord& r) { r.game = "other"; }, false},
      {"hex spin of an ATG game",
       [](ReaderRecord& r) {
         // For golden-seth with its own version, 24 lowercase hex characters form a valid spin id.
         // Uppercase or 23 characters are refused, and sl2602 takes digits only, as the letter row
         // shows.
         r.game = "golden-seth";
         r.version = "v1.1.5_8";
         r.spinId = std::string(24, 'a');
       },
       true},
      {"uppercase hex spin",
       [](ReaderRecord& r) {
         r.game = "golden-seth";
         r.version = "v1.1.5_8";
         r.spinId = std::string(24, 'A');
       },
       false},
      {"23 hex digits",
       [](ReaderRecord& r) {
         r.game = "golden-seth";
         r.version = "v1.1.5_8";
         r.spinId = std::string(23, 'a');
       },
       false},
  };
  for (const auto& row : rows) {
    auto r = base;
    row.bend(r);
    EXPECT_EQ(r.isValid(), row.valid) << row.name;
  }
}

// At equal times ledgerBefore follows the id text, so room "100" sorts before "20" and
// egyptian-mythology before golden-seth.
TEST(SlotLedgerPacketTest, LedgerOrderComparesIdsAsTextAtEqualTimes) {
  auto seth = test::record(1, kNow);
  seth.game = "golden-seth";
  auto mythology = test::record(1, kNow);
  mythology.game = "egyptian-mythology";
  EXPECT_TRUE(ledgerBefore(mythology, seth));
  const auto machine100 = test::record(5, kNow, 0, "100");
  const auto machine20 = test::record(5, kNow, 0, "20");
  // id() is game, room and spin joined by colons.
  EXPECT_EQ(machine100.id(), "sl2602:100:5");
  // Every pair orders as its id texts do, prefixes and separators included.
  const std::vector<ReaderRecord> sample = {machine100,
                                            machine20,
                                            test::record(5, kNow, 0, "1"),
                                            test::record(5, kNow, 0, "12"),
                                            test::record(55, kNow, 0, "1"),
                                            test::record(5, kNow, 0, "1000"),
                                            seth,
                                            mythology};
  for (const auto& a : sample) {
    for (const auto& b : sample) EXPECT_EQ(ledgerBefore(a, b), a.id() < b.id()) << a.id() << " / " << b.id();
  }
  // The record started 10 ms earlier comes first whatever its id. The equal-time pair then orders
  // by id text: "sl2602:100:5" before "sl2602:20:5".
  std::vector<ReaderRecord> list = {machine20, test::record(9, kNow - 10), machine100};
  sortLedger(list);
  EXPECT_EQ(list[0].spinId, "9");
  EXPECT_EQ(list[1].room, "100");
  EXPECT_EQ(list[2].room, "20");
}

TEST(SlotLedgerPacketTest, RecordReadsBackWhatItWrites) {
  // A record built with a non-zero third argument reads back equal from its own JSON.
  const auto r = test::record(42, kNow, 12'345);
  EXPECT_EQ(ReaderRecord::fromJson(r.toJson()), r);
}

}  // namespace
}  // namespace jix::slots
