/*
 * Tests SlotLedgerIntake::check. It takes a packet body, the session's origin and nonce, a map
 * from game to origin and an intake context, and returns either a SlotLedgerRefusal or an
 * acceptance. Each case starts from the valid fixture packet of "sl2602" checked at kNow and bends
 * one place, so any refusal names that one check. refusalOf reduces each result to its refusal, or
 * nullopt when the packet is accepted.
 */
#include "slots/store/slot_ledger_intake.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"

namespace jix::slots {
namespace {

namespace json = platform::json;
using test::kNow;

// A ledger that has followed no frame yet.
SlotLedgerIntakeContext fresh() { return {kNow, std::nullopt, 0, 0}; }

// The defaults are a session on the origin mapped to "sl2602" with the fixture's nonce, so an
// unbent packet passes both checks.
std::optional<SlotLedgerRefusal> refusalOf(const json::Value& body, const SlotLedgerIntakeContext& context = fresh(),
                                           const std::string& origin = test::kThirdOrigin,
                                           const std::string& nonce = test::kNonce) {
  // The result is a variant; get_if picks out the refusal, and any other alternative counts as
  // acceptance.
  const auto result = SlotLedgerIntake::check(body, origin, nonce, test::origins(), context);
  if (const auto* refusal = std::get_if<SlotLedgerRefusal>(&result)) return *refusal;
  return std::nullopt;
}

// A packet padded through an ignored key so that its canonical form is exactly `bytes` long.
json::Value packetOfSize(std::size_t bytes) {
  // The padding key is first set empty, so base counts its key and quotes; the final value then
  // adds exactly bytes - base characters. For example, a base of 700 gives 32,068 'x' for 32,768
  // bytes. `bytes` must not be below base, or the subtraction wraps.
  auto body = test::packet(kNow);
  body["padding"] = "";
  const std::size_t base = json::canonicalSize(body);
  body["padding"] = std::string(bytes - base, 'x');
  return body;
}

TEST(SlotLedgerIntakeTest, EachCheckRefusesAtItsEdgeAndAcceptsJustInside) {
  struct Row {
    const char* name;
    std::function<void(json::Value&)> bend;
    std::optional<SlotLedgerRefusal> refusal;
  };
  const auto withRecords = [](std::size_t count) {
    // Appends `count` valid records with spins from 100, each started 10 s before kNow.
    return [count](json::Value& b) {
      for (std::size_t i = 0; i < count; ++i) b["records"].push_back(test::record(100 + i, kNow - 10'000).toJson());
    };
  };
  // Edges: up to 20 records, checkedAt under 6,000 ms from now either way, and a totals count of 0
  // to 1,000 are accepted. current may be missing only while waiting, stake must not be 0, and
  // freeActive needs a freeRemaining, where 0 is allowed. A spinStatus of "spining" is accepted
  // while "spinning" is refused. A pending cost of 1.5 or 2 passes while 1.005 and 0 do not, and
  // pending may start at checkedAt but not after it.
  const std::vector<Row> rows = {
      {"clean packet", [](json::Value&) {}, std::nullopt},
      {"other channel", [](json::Value& b) { b["channel"] = "jix:mobile-rooms"; }, SlotLedgerRefusal::channel},
      {"other nonce", [](json::Value& b) { b["nonce"] = std::string(48, 'b'); }, SlotLedgerRefusal::nonce},
      {"unknown game", [](json::Value& b) { b["game"] = "slot9"; }, SlotLedgerRefusal::game},
      {"version off by one character", [](json::Value& b) { b["version"] = "v0.0.6"; }, SlotLedgerRefusal::version},
      {"unknown state", [](json::Value& b) { b["state"] = "spinning"; }, SlotLedgerRefusal::state},
      {"frame id with uppercase", [](json::Value& b) { b["frameID"] = "Frame1"; }, SlotLedgerRefusal::frameID},
      {"20 records", withRecords(20), std::nullopt},
      {"21 records", withRecords(21), SlotLedgerRefusal::tooManyRecords},
      {"checkedAt 5999 ms ahead", [](json::Value& b) { b["checkedAt"] = kNow + 5'999; }, std::nullopt},
      {"checkedAt 5999 ms behind", [](json::Value& b) { b["checkedAt"] = kNow - 5'999; }, std::nullopt},
      {"checkedAt 6000 ms ahead", [](json::Value& b) { b["checkedAt"] = kNow + 6'000; }, SlotLedgerRefusal::clockSkew},
      {"checkedAt 6000 ms behind", [](json::Value& b) { b["checkedAt"] = kNow - 6'000; }, SlotLedgerRefusal::clockSkew},
      {"count 1000", [](json::Value& b) { b["totals"]["count"] = 1'000; }, std::nullopt},
      {"count 1001", [](json::Value& b) { b["totals"]["count"] = 1'001; }, SlotLedgerRefusal::totals},
      {"count -1", [](json::Value& b) { b["totals"]["count"] = -1; }, SlotLedgerRefusal::totals},
      {"net -9999999999999", [](json::Value& b) { b["totals"]["net"] = -9'999'999'999'999.0; }, std::nullopt},
      {"no current while ready", [](json::Value& b) { b.erase("current"); }, SlotLedgerRefusal::current},
      {"no current while waiting",
       [](json::Value& b) {
         b.erase("current");
         b["state"] = "waiting";
       },
       std::nullopt},
      {"stake 0", [](json::Value& b) { b["current"]["stake"] = 0; }, SlotLedgerRefusal::current},
      {"free games without a count", [](json::Value& b) { b["current"]["freeActive"] = true; },
       SlotLedgerRefusal::current},
      {"free games with 0 left",
       [](json::Value& b) {
         b["current"]["freeActive"] = true;
         b["current"]["freeRemaining"] = 0;
       },
       std::nullopt},
      {"spin status spining", [](json::Value& b) { b["current"]["spinStatus"] = "spining"; }, std::nullopt},
      {"spin status spinning", [](json::Value& b) { b["current"]["spinStatus"] = "spinning"; },
       SlotLedgerRefusal::current},
      {"pending cost 1.005", [](json::Value& b) { b["pending"] = test::pending(kNow - 100, 1.005); },
       SlotLedgerRefusal::pending},
      {"pending cost 1.5", [](json::Value& b) { b["pending"] = test::pending(kNow - 100, 1.5); }, std::nullopt},
      {"pending cost 2", [](json::Value& b) { b["pending"] = test::pending(kNow - 100, 2); }, std::nullopt},
      {"pending cost 0", [](json::Value& b) { b["pending"] = test::pending(kNow - 100, 0); },
       SlotLedgerRefusal::pending},
      {"pending started at checkedAt", [](json::Value& b) { b["pending"] = test::pending(kNow); }, std::nullopt},
      {"pending started after checkedAt", [](json::Value& b) { b["pending"] = test::pending(kNow + 1); },
       SlotLedgerRefusal::pending},
  };
  for (const auto& row : rows) {
    auto body = test::packet(kNow);
    row.bend(body);
    EXPECT_EQ(refusalOf(body), row.refusal) << row.name;
  }
}

TEST(SlotLedgerIntakeTest, SpinIdsFollowTheGamesForm) {
  // "golden-seth" is mapped to the other origin, which the checks below pass in. Its spin id of 24
  // lowercase letters is accepted and uppercase is refused, and the same lowercase id is refused
  // for "sl2602".
  auto seth = test::packet(kNow);
  seth["game"] = "golden-seth";
  seth["version"] = "v1.1.5_8";
  seth["current"]["spinId"] = std::string(24, 'a');
  EXPECT_EQ(refusalOf(seth, fresh(), test::kAtgOrigin), std::nullopt);
  seth["current"]["spinId"] = std::string(24, 'A');
  EXPECT_EQ(refusalOf(seth, fresh(), test::kAtgOrigin), SlotLedgerRefusal::current);
  auto digits = test::packet(kNow);
  digits["current"]["spinId"] = std::string(24, 'a');
  EXPECT_EQ(refusalOf(digits), SlotLedgerRefusal::current);
}

TEST(SlotLedgerIntakeTest, SizeIsCountedOnTheCanonicalForm) {
  // Size is measured on the canonical form: 32,768 bytes are accepted and one more byte is
  // refused.
  EXPECT_EQ(refusalOf(packetOfSize(32'768)), std::nullopt);
  EXPECT_EQ(refusalOf(packetOfSize(32'769)), SlotLedgerRefusal::tooLarge);
}

TEST(SlotLedgerIntakeTest, NonceAndOriginComeFromTheSessionNotThePacket) {
  auto body = test::packet(kNow);
  const std::string upper(48, 'A');
  body["nonce"] = upper;
  // The packet and the session carry the same uppercase nonce, and it is still refused; an empty
  // nonce on both sides is refused too.
  EXPECT_EQ(refusalOf(body, fresh(), test::kThirdOrigin, upper), SlotLedgerRefusal::nonce);
  body["nonce"] = "";
  EXPECT_EQ(refusalOf(body, fresh(), test::kThirdOrigin, ""), SlotLedgerRefusal::nonce);
  // An "sl2602" packet arriving from the other game's origin is refused as an origin mismatch.
  EXPECT_EQ(refusalOf(test::packet(kNow), fresh(), test::kAtgOrigin), SlotLedgerRefusal::origin);
}

TEST(SlotLedgerIntakeTest, AnotherFrameWaitsFourSecondsAndTheFollowedFrameNeverGoesBack) {
  const auto other = test::packet(kNow, "frame2");
  // The context follows "frame1", with its third and fourth fields both 3,900 ms before now; a
  // packet from another frame is refused while the third is 3,900 ms old and accepted once it is
  // 4,000 ms old.
  SlotLedgerIntakeContext context{kNow, "frame1", kNow - 3'900, kNow - 3'900};
  EXPECT_EQ(refusalOf(other, context), SlotLedgerRefusal::otherFrame);
  context.lastReceivedMs = kNow - 4'000;
  EXPECT_EQ(refusalOf(other, context), std::nullopt);

  // The fourth field is kNow: a packet from the followed frame with that same checkedAt is
  // accepted, and one checked 1 ms earlier is refused as out of order.
  const SlotLedgerIntakeContext followed{kNow, "frame1", kNow - 10, kNow};
  EXPECT_EQ(refusalOf(test::packet(kNow), followed), std::nullopt);
  EXPECT_EQ(refusalOf(test::packet(kNow - 1), followed), SlotLedgerRefusal::outOfOrder);
}

}  // namespace
}  // namespace jix::slots
