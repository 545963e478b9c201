/*
 * Exercises SlotSymbolStore::receive end to end. It covers which packets are admitted and how
 * board reports raise, keep and end alerts. It also covers how a board id seen with two contents
 * blocks a game until the reader is replaced, how room moves alert, how feature quotes are shown
 * and withdrawn, and how captured icons are written and looked up. Table rows rebuild the store
 * with makeStore so that no row sees another's state. The fake clock is advanced between packets
 * wherever a later report is needed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "symbols/png_sample.hpp"
#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using platform::json::Value;

using SlotSymbolReceiveTest = SlotSymbolStoreTest;

TEST_F(SlotSymbolReceiveTest, AdmitsOnlyAPacketThatPassesEveryCheck) {
  store().switchMember(kKey, now());
  // Builds a waiting report with one field replaced, so that each row breaks a single check.
  const auto with = [&](const char* key, Value value) {
    auto body = waiting();
    body[key] = std::move(value);
    return body;
  };
  struct Row {
    const char* name;
    Value body;
    bool taken;
  };
  auto big = waiting();
  // Exactly 160,000 bytes on the canonical encoding is still taken; one more is not.
  big["readerRevision"] = "";
  // The margin is measured with an empty readerRevision, so filling it with room one-byte
  // characters lands exactly on kMaxPacketBytes. For example, a 300-byte base leaves a room of
  // 159,700.
  const auto room = SlotSymbolStore::kMaxPacketBytes - platform::json::canonicalSize(big);
  auto largest = big;
  largest["readerRevision"] = std::string(room, 'x');
  auto oversized = big;
  oversized["readerRevision"] = std::string(room + 1, 'x');
  const Row rows[] = {
      {"a waiting report", waiting(), true},
      {"160,000 bytes", largest, true},
      {"160,001 bytes", oversized, false},
      {"another channel", with("channel", "jix:slot-ledger"), false},
      {"protocol 2", with("protocolVersion", 2), false},
      {"protocol as a string", with("protocolVersion", "1"), false},
      {"another nonce", with("nonce", std::string(48, 'b')), false},
      {"an upper-case frame id", with("frameID", "Reader1"), false},
      {"checked 5,999 ms ahead", with("checkedAt", now() + 5'999), true},
      {"checked 6,000 ms ahead", with("checkedAt", now() + 6'000), false},
      {"checked 6,000 ms ago", with("checkedAt", now() - 6'000), false},
      {"a game without a profile", with("game", "odin"), false},
      {"another version", with("version", "v2"), false},
      {"an unknown kind", with("kind", "sound"), false},
      {"ready without a board", with("state", "ready"), false},
      {"waiting with a board", with("board", eyes(1).toJson()), false},
      {"an unknown state", with("state", "idle"), false},
      {"not an object", Value::array(), false},
  };
  for (const auto& row : rows) {
    // Each row starts from a fresh, signed-in store, so a refused packet leaves seth with no
    // current report and a taken one leaves one.
    makeStore();
    store().switchMember(kKey, now());
    EXPECT_EQ(receive(row.body), row.taken) << row.name;
    EXPECT_EQ(store().current("seth").has_value(), row.taken) << row.name;
  }
  makeStore();
  // This store is new and not signed in. The first call changes the first character of the
  // expected nonce, and the second passes thor's frame for a seth packet.
  EXPECT_FALSE(store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("seth")), "A" + kNonce.substr(1),
                               now(), std::nullopt));
  EXPECT_FALSE(
      store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("thor")), kNonce, now(), std::nullopt));
}

TEST_F(SlotSymbolReceiveTest, AnAlertIsRaisedKeptWhileTheBoardStaysAndEndsAfterTwelveSeconds) {
  watchEyes();
  // Three eyes meet the fixture's default rule of at least 3 eyes.
  const auto shown = eyes(3);
  ASSERT_TRUE(receive(ready(shown)));
  ASSERT_EQ(store().alerts("seth").size(), 1U);
  EXPECT_EQ(store().alerts("seth")[0].detail, "眼睛 3/3");
  EXPECT_EQ(store().stateText("seth"), "圖案自動偵測中");
  EXPECT_EQ(store().compactStatus("seth"), "圖案達標 · 眼睛 3/3");

  // The reader keeps reporting the same board; it raises nothing more.
  for (int i = 0; i < 3; ++i) {
    // Three 3,000 ms repeats bring the clock to 9,000 ms after settling, still inside the alert's
    // 12,000 ms life.
    clock_.advanceMs(3'000);
    ASSERT_TRUE(receive(ready(shown)));
  }
  EXPECT_EQ(store().alerts("seth").size(), 1U);
  EXPECT_TRUE(store().activeAlert("seth", shown.at + 11'999));
  EXPECT_FALSE(store().activeAlert("seth", shown.at + 12'000));
  // Another state ends it at once, and the same board id cannot alert again.
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(waiting()));
  EXPECT_FALSE(store().activeAlert("seth", now()));
}

TEST_F(SlotSymbolReceiveTest, ABoardAlertsOnlyInsideItsWindowAndOnlyOnce) {
  struct Row {
    const char* name;
    std::int64_t age;
    bool alerts;
  };
  const Row rows[] = {{"settled now", 0, true}, {"3,999 ms ago", 3'999, true}, {"4,000 ms ago", 4'000, false}};
  for (const auto& row : rows) {
    makeStore();
    watchEyes();
    clock_.advanceMs(row.age);
    auto shown = eyes(3);
    // The board is stamped as settled age ms ago. Up to 3,999 ms it still alerts; at 4,000 ms it
    // is too old.
    shown.at = now() - row.age;
    ASSERT_TRUE(receive(ready(shown))) << row.name;
    EXPECT_EQ(store().alerts("seth").size(), row.alerts ? 1U : 0U) << row.name;
  }
  // A board that settled before the rule was saved raises nothing.
  makeStore();
  // This board is stamped before the clock moves 10 ms and the rule is saved, so it predates the
  // rule.
  auto early = eyes(3);
  clock_.advanceMs(10);
  watchEyes();
  ASSERT_TRUE(receive(ready(early)));
  EXPECT_TRUE(store().alerts("seth").empty());
  // Nor one settled at the reset itself: the anchor moves 1 ms past it.
  clock_.advanceMs(10);
  store().resetConnection(now());
  // This board settled exactly at the reset time and is received 1 ms later.
  const auto atReset = eyes(3, "spin-2");
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(ready(atReset)));
  EXPECT_TRUE(store().alerts("seth").empty());
}

TEST_F(SlotSymbolReceiveTest, TheTwentyFirstAlertDropsTheOldest) {
  watchEyes();
  for (int i = 1; i <= 21; ++i) {
    // Each board gets a new id and a settled time 1 ms after the last, so all 21 alert and the
    // list keeps the latest 20.
    clock_.advanceMs(1);
    ASSERT_TRUE(receive(ready(eyes(3, "spin-" + std::to_string(i)))));
  }
  const auto kept = store().alerts("seth");
  ASSERT_EQ(kept.size(), 20U);
  EXPECT_EQ(kept.front().id, "spin-2");
  EXPECT_EQ(kept.back().id, "spin-21");
}

TEST_F(SlotSymbolReceiveTest, TwoBoardsUnderOneIdBlockTheGameUntilAReaderReplacesIt) {
  watchEyes();
  auto first = eyes(1);
  ASSERT_TRUE(receive(ready(first)));
  auto second = first;
  // Keeping the first board's id but changing isNew counts as other content under one id.
  second.isNew = false;
  ASSERT_TRUE(receive(ready(second)));
  EXPECT_TRUE(store().hasBoardConflict("seth"));
  EXPECT_EQ(store().current("seth")->stage, "board-mismatch");
  EXPECT_EQ(store().stateText("seth"), "盤面資料待核對 · 圖案提醒已暫停");
  // Boards are taken and change nothing, a matching one included.
  clock_.advanceMs(1);
  // Five eyes would meet the rule, yet the blocked game raises nothing.
  ASSERT_TRUE(receive(ready(eyes(5, "spin-9"))));
  EXPECT_EQ(store().current("seth")->state, "blocked");
  EXPECT_TRUE(store().alerts("seth").empty());

  // Replacement is refused for thor, which has no conflict, and for a frame id that is not lower
  // case, matching the packet check on frameID.
  EXPECT_FALSE(store().replaceConflictingReader("thor", "reader2", now()));
  EXPECT_FALSE(store().replaceConflictingReader("seth", "Reader2", now()));
  ASSERT_TRUE(store().replaceConflictingReader("seth", "reader2", now()));
  EXPECT_FALSE(store().hasBoardConflict("seth"));
  // Only the new frame, and only reports newer than the replacement.
  auto fromNew = waiting();
  fromNew["frameID"] = "reader2";
  // This report's checkedAt equals the replacement time, so it is not newer and is refused.
  EXPECT_FALSE(receive(fromNew));
  clock_.advanceMs(1);
  // The old frame reader1 is no longer heard, even with a newer time.
  EXPECT_FALSE(receive(waiting()));
  fromNew["checkedAt"] = now();
  EXPECT_TRUE(receive(fromNew));
  // A board that repeats an id seen before the conflict with other content blocks it again.
  auto repeat = ready(second);
  repeat["frameID"] = "reader2";
  EXPECT_TRUE(receive(repeat));
  EXPECT_TRUE(store().hasBoardConflict("seth"));
}

TEST_F(SlotSymbolReceiveTest, AVerifiedMoveToAnotherRoomAlertsOnTheBoardAlreadyShown) {
  watchEyes();
  // Builds a three-eye board with its own id and room and the given isNew flag.
  auto inRoom = [&](const std::string& id, const std::string& room, bool isNew) {
    auto shown = eyes(3, id);
    shown.room = room;
    shown.isNew = isNew;
    return shown;
  };
  // The first verified room after signing in only records the room.
  ASSERT_TRUE(receive(ready(inRoom("a", "12", false)), "12"));
  EXPECT_TRUE(store().alerts("seth").empty());
  clock_.advanceMs(1);
  // The verified room 013 is accepted for the board's room 13, and the move alerts on the board
  // already shown, using the room-entry prefix.
  ASSERT_TRUE(receive(ready(inRoom("b", "13", false)), "013"));
  ASSERT_EQ(store().alerts("seth").size(), 1U);
  EXPECT_EQ(store().alerts("seth").back().detail, "進房盤面 · 眼睛 3/3");
  // A new board on entering a room alerts without the prefix; an unverified room does nothing.
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(ready(inRoom("c", "14", true)), "14"));
  EXPECT_EQ(store().alerts("seth").back().detail, "眼睛 3/3");
  clock_.advanceMs(1);
  // The verified room 16 does not agree with the board's room 15, so nothing is raised.
  ASSERT_TRUE(receive(ready(inRoom("d", "15", false)), "16"));
  EXPECT_EQ(store().alerts("seth").size(), 2U);
}

class SlotSymbolQuoteTest : public SlotSymbolStoreTest {
 protected:
  // Shadows the fixture's kGods, quote and godsWaiting with the same values and packet shapes.
  static constexpr const char* kGods = "GodsofWarThorVSSeth";

  Value quote(const char* state, std::int64_t freePrice = 100) const {
    auto body = packet("quote", kGods);
    body["state"] = state;
    if (std::string(state) != "hidden") {
      body["quote"] = {{"mode", "thor"},
                       {"options",
                        {{{"feature", "free"}, {"displayedPriceCents", freePrice}, {"selected", false}},
                         {{"feature", "super"}, {"displayedPriceCents", 900}, {"selected", false}}}}};
    }
    return body;
  }
  Value godsWaiting() const {
    auto body = packet("board", kGods);
    body["state"] = "waiting";
    return body;
  }
};

TEST_F(SlotSymbolQuoteTest, ShowsValidPricesAndTakesThemDownWhenHiddenOrContradicted) {
  // Without a profile no quote is taken.
  EXPECT_FALSE(receive(quote("awaitingSelection")));
  store().switchMember(kKey, now());
  clock_.advanceMs(1);
  // A waiting report from the two-mode game arrives 1 ms after sign-in, before any quote is
  // accepted.
  ASSERT_TRUE(receive(godsWaiting()));
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  EXPECT_EQ(store().visibleFeatureQuote(kGods, now())->options[0].displayedPriceCents, 100);
  // The same moment with other prices cannot both be true: the shown prices go.
  EXPECT_FALSE(receive(quote("awaitingSelection", 200)));
  EXPECT_FALSE(store().featureQuote(kGods));

  // Moving the clock gives the next quote a new moment, so it is accepted again.
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  clock_.advanceMs(1);
  EXPECT_TRUE(receive(quote("hidden")));
  EXPECT_FALSE(store().featureQuote(kGods));
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  clock_.advanceMs(1);
  auto hiddenWithQuote = quote("hidden");
  hiddenWithQuote["quote"] = Value::object();
  // A hidden state that still carries a quote object is refused and also clears the shown quote.
  EXPECT_FALSE(receive(hiddenWithQuote));
  EXPECT_FALSE(store().featureQuote(kGods));

  // A quote for another game is refused and clears nothing.
  auto other = quote("awaitingSelection");
  other["game"] = "thor";
  other["version"] = "v1";
  EXPECT_FALSE(receive(other));
}

TEST_F(SlotSymbolQuoteTest, AVisibleQuoteNeedsAFreshReaderReport) {
  store().switchMember(kKey, now());
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(godsWaiting()));
  clock_.advanceMs(1'000);
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  // Visibility is measured from the game's current report time: the quote shows until 3,999 ms
  // after it and is gone at 4,000.
  const auto snapshotAt = store().current(kGods)->at;
  EXPECT_TRUE(store().visibleFeatureQuote(kGods, snapshotAt + 3'999));
  EXPECT_FALSE(store().visibleFeatureQuote(kGods, snapshotAt + 4'000));
}

class SlotSymbolArtTest : public SlotSymbolStoreTest {
 protected:
  Value art(const std::string& symbol, const std::string& variant, const std::string& png,
            const std::string& game = "seth") const {
    auto body = packet("art", game);
    body["symbol"] = symbol;
    body["variant"] = variant;
    body["png"] = png;
    return body;
  }
  std::filesystem::path captured(const std::string& game, const std::string& variant, const std::string& id) const {
    return symbolsFolder() / "icons" / game / variant / (id + ".png");
  }
};

TEST_F(SlotSymbolArtTest, WritesACheckedIconPrivatelyOnceAndRefusesEverythingElse) {
  store().switchMember(kKey, now());
  // A 32 × 32 header-only sample, which the store accepts as an icon.
  const std::string png = base64(pngHeader(32, 32));
  ASSERT_TRUE(receive(art("eye", "main", png)));
  EXPECT_EQ(store().artRevision(), 1);
  struct stat file {};
  ASSERT_EQ(::stat(captured("seth", "main", "eye").c_str(), &file), 0);
  // The icon file is owner read-write only, and both the icons folder and the game's variant
  // folder are owner-only.
  EXPECT_EQ(file.st_mode & 0777, 0600U);
  for (const auto& folder : {symbolsFolder() / "icons", symbolsFolder() / "icons" / "seth" / "main"}) {
    struct stat directory {};
    ASSERT_EQ(::stat(folder.c_str(), &directory), 0);
    EXPECT_EQ(directory.st_mode & 0777, 0700U) << folder;
  }
  // The same picture again is taken and not written again.
  EXPECT_TRUE(receive(art("eye", "main", png)));
  // An identical picture is accepted without a rewrite, so the revision stays at 1.
  EXPECT_EQ(store().artRevision(), 1);

  struct Row {
    const char* name;
    Value body;
  };
  // Every row is refused. Sizes 7 and 161 fall outside what the store takes, while 32 is accepted;
  // in the other rows the symbol, variant or Base64 text is invalid for this game.
  const Row refused[] = {
      {"7 x 7", art("coin", "main", base64(pngHeader(7, 7)))},
      {"161 x 161", art("coin", "main", base64(pngHeader(161, 161)))},
      {"a symbol the game lacks", art("../../escape", "main", png)},
      {"a variant the game lacks", art("coin", "thor", png)},
      {"a variant that names a path", art("coin", "../main", png)},
      {"Base64 with a line break", art("coin", "main", png.substr(0, 8) + "\n" + png.substr(8))},
  };
  for (const auto& row : refused) EXPECT_FALSE(receive(row.body)) << row.name;
  EXPECT_EQ(store().artRevision(), 1);
  // The path-shaped symbol left no file outside the icons folder.
  EXPECT_FALSE(std::filesystem::exists(symbolsFolder() / "escape.png"));
}

TEST_F(SlotSymbolArtTest, ShippedIconsComeFirstAndNoPageValueShapesAPath) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(receive(art("eye", "main", base64(pngHeader(32, 32)))));
  // With no shipped icon present, the path of the captured file is returned.
  EXPECT_EQ(store().iconURL("seth", "eye", "main"), captured("seth", "main", "eye").string());
  const auto shipped = resources() / "Symbols" / "icons" / "seth" / "main";
  std::filesystem::create_directories(shipped);
  std::ofstream(shipped / "eye.png") << "png";
  // A shipped icon under the resources folder takes precedence over the captured one.
  EXPECT_EQ(store().iconURL("seth", "eye", "main"), (shipped / "eye.png").string());
  // Neither an unknown symbol nor another game's variant is looked up, whatever lies on disk.
  std::filesystem::create_directories(symbolsFolder() / "icons" / "seth" / "thor");
  std::ofstream(symbolsFolder() / "icons" / "seth" / "thor" / "eye.png") << "png";
  // thor is not a variant of seth, so the file placed under it is never looked up.
  EXPECT_FALSE(store().iconURL("seth", "eye", "thor"));
  EXPECT_FALSE(store().iconURL("seth", "crown", "main"));
  EXPECT_FALSE(store().iconURL("seth", "eye", "../main"));
}

}  // namespace
}  // namespace jix::symbols::test
