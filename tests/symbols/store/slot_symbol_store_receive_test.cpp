/*
 * Tests how SlotSymbolStore takes in packets from a reader frame: which ones it accepts, which
 * refusal it reports, and what an accepted packet changes. Most tests rebuild the store with
 * makeStore and sign in with switchMember. They then move the fixture clock forward so packets are
 * checked after sign-in, and send bodies built by the fixture (waiting, ready, quote, art) through
 * its receive helper. Alerts, board conflicts, feature quotes, change notices and icon files on
 * disk are then read back through the store's own accessors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "symbols/png_sample.hpp"
#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using platform::json::Value;

using SlotSymbolReceiveTest = SlotSymbolStoreTest;

// Each row changes one field of an accepted waiting report and runs on a fresh, signed-in store,
// so a single failed check is enough to refuse the packet.
TEST_F(SlotSymbolReceiveTest, AdmitsOnlyAPacketThatPassesEveryCheck) {
  store().switchMember(kKey, now());
  // Copies a waiting report and overwrites one key, so a row differs from an accepted packet by
  // exactly that key.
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
  // The room is what kMaxPacketBytes leaves after the packet's canonical size with readerRevision
  // empty. Filling readerRevision with that many 'x' reaches the limit exactly, and one more 'x'
  // goes one byte over, since 'x' needs no escaping.
  const auto room = SlotSymbolStore::kMaxPacketBytes - platform::json::canonicalSize(big);
  auto largest = big;
  largest["readerRevision"] = std::string(room, 'x');
  auto oversized = big;
  oversized["readerRevision"] = std::string(room + 1, 'x');
  // The checkedAt rows mark the clock-skew window: 5,999 ms ahead is accepted, while 6,000 ms
  // ahead or 6,000 ms behind is refused.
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
    makeStore();
    store().switchMember(kKey, now());
    // The second check shows that a refused packet leaves no current state for "seth", and an
    // accepted one does.
    EXPECT_EQ(receive(row.body).accepted(), row.taken) << row.name;
    EXPECT_EQ(store().current("seth").has_value(), row.taken) << row.name;
  }
  makeStore();
  // These calls pass the origin, frame URL and expected nonce directly instead of using the
  // helper's defaults. An expected nonce with its first character changed, or a frame URL for
  // "thor", refuses even a plain waiting report.
  EXPECT_FALSE(store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("seth")), "A" + kNonce.substr(1),
                               now(), std::nullopt));
  EXPECT_FALSE(
      store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("thor")), kNonce, now(), std::nullopt));
}

// Every SlotSymbolRefusal value must be produced by a row that fails exactly that check; the loop
// at the end fails if any value has no row.
TEST_F(SlotSymbolReceiveTest, EachRefusalNamesTheCheckThatFailed) {
  using enum SlotSymbolRefusal;
  const std::string png = base64(pngHeader(32, 32));
  const auto with = [](Value body, const char* key, Value value) {
    body[key] = std::move(value);
    return body;
  };
  const auto without = [](Value body, const char* key) {
    body.erase(key);
    return body;
  };
  // Two boards under one id put `game` in conflict.
  const auto conflict = [&](const std::string& game) {
    // The second board keeps the first board's id and changes only isNew, so the store sees two
    // different contents under one id.
    auto first = eyes(1);
    if (game == kGods) first.mode = "thor";
    auto second = first;
    second.isNew = false;
    EXPECT_TRUE(receive(ready(first, game)));
    EXPECT_TRUE(receive(ready(second, game)));
  };
  // Sets up a board conflict on "seth" and replaces its reader with frame "reader2", which is the
  // starting point for the refusals that follow a replacement.
  const auto replaced = [&] {
    conflict("seth");
    EXPECT_TRUE(store().replaceConflictingReader("seth", "reader2", now()));
  };
  // Edits a copy of the eyes(1) board before wrapping it in a ready report, so one row can break
  // one board field.
  const auto withBoard = [&](const std::function<void(JixSymbolBoard&)>& change) {
    auto shown = eyes(1);
    change(shown);
    return ready(shown);
  };

  struct Row {
    SlotSymbolRefusal expected;
    std::function<SlotSymbolIntakeResult()> send;
  };
  // Each row runs on a fresh store over an empty folder, signed in 1 ms before its packets are checked.
  const Row rows[] = {
      {badExpectedNonce,
       [&] {
         // Unlike wrongNonce, the packet here is untouched; the nonce the caller expects is what
         // changes.
         return store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("seth")), "A" + kNonce.substr(1),
                                now(), std::nullopt);
       }},
      {notObject, [&] { return receive(Value::array()); }},
      {tooLarge,
       [&] { return receive(with(waiting(), "readerRevision", std::string(SlotSymbolStore::kMaxPacketBytes, 'x'))); }},
      {notAPacket, [&] { return receive(with(waiting(), "protocolVersion", "1")); }},
      {wrongChannel, [&] { return receive(with(waiting(), "channel", "jix:slot-ledger")); }},
      {wrongProtocol, [&] { return receive(with(waiting(), "protocolVersion", 2)); }},
      {wrongNonce, [&] { return receive(with(waiting(), "nonce", std::string(48, 'b'))); }},
      {badFrameID, [&] { return receive(with(waiting(), "frameID", "reader-1")); }},
      {clockSkew, [&] { return receive(with(waiting(), "checkedAt", now() - 6'000)); }},
      {unknownGame, [&] { return receive(with(waiting(), "game", "odin")); }},
      {wrongGameVersion, [&] { return receive(with(waiting(), "version", "v2")); }},
      {notGameFrame,
       [&] {
         return store().receive(waiting(), kAtgOrigin, platform::Url::parse(frameOf("thor")), kNonce, now(),
                                std::nullopt);
       }},
      {beforeReaderReset,
       [&] {
         // The waiting report is checked at the reset instant itself, which does not come after
         // the reset, so it is refused.
         store().resetConnection(now());
         return receive(waiting());
       }},
      {beforeReplacement,
       [&] {
         replaced();
         // Right after the replacement, a report from "reader2" whose checkedAt equals the
         // replacement time is not newer than it.
         return receive(with(waiting(), "frameID", "reader2"));
       }},
      {notReplacementFrame,
       [&] {
         replaced();
         // The 1 ms step makes the report newer than the replacement, but it still carries the old
         // frame id.
         clock_.advanceMs(1);
         return receive(waiting());
       }},
      {unknownKind, [&] { return receive(with(waiting(), "kind", "sound")); }},
      {quoteWithoutProfile,
       [&] {
         // The loop signed in before this row; signing out removes the profile that a quote needs.
         store().signOut();
         return receive(quote("awaitingSelection"));
       }},
      {quoteBeforeAnchor, [&] { return receive(with(quote("awaitingSelection"), "checkedAt", now() - 1)); }},
      {quoteFromFuture, [&] { return receive(with(quote("awaitingSelection"), "checkedAt", now() + 1)); }},
      {quoteForOtherGame, [&] { return receive(with(quote("awaitingSelection"), "game", "thor")); }},
      {olderQuote,
       [&] {
         // The step forward lets the first quote be accepted; the second quote is checked 1 ms
         // before it.
         clock_.advanceMs(1);
         EXPECT_TRUE(receive(quote("awaitingSelection")));
         return receive(with(quote("awaitingSelection"), "checkedAt", now() - 1));
       }},
      {quoteDuringConflict,
       [&] {
         // conflict() on the kGods game blocks that game, so a quote for it is refused.
         conflict(kGods);
         return receive(quote("awaitingSelection"));
       }},
      {quoteWithoutState, [&] { return receive(without(quote("awaitingSelection"), "state")); }},
      {quoteWhileCutOff,
       [&] {
         // A report that puts the game in the "blocked" state is accepted, and the quote after it
         // is refused.
         EXPECT_TRUE(receive(with(godsWaiting(), "state", "blocked")));
         return receive(quote("awaitingSelection"));
       }},
      {hiddenWithQuote, [&] { return receive(with(quote("hidden"), "quote", Value::object())); }},
      {badQuote, [&] { return receive(quote("awaitingSelection", 0)); }},
      {contradictoryQuote,
       [&] {
         // The second quote has the same checkedAt as the first but a different price.
         EXPECT_TRUE(receive(quote("awaitingSelection")));
         return receive(quote("awaitingSelection", 200));
       }},
      {unknownSymbol, [&] { return receive(art("crown", "main", png)); }},
      {unknownVariant, [&] { return receive(art("eye", "thor", png)); }},
      {noPicture, [&] { return receive(without(art("eye", "main", png), "png")); }},
      {badPicture, [&] { return receive(art("eye", "main", base64(pngHeader(7, 7)))); }},
      {noFolder,
       [&] {
         // The new store has not signed in, so no symbols folder exists to write the icon into.
         makeStore();  // the symbols folder is chosen at the first sign-in
         return receive(art("eye", "main", png));
       }},
      {iconNotWritten,
       [&] {
         // A regular file at the icons path stops the icon folder from being created.
         std::ofstream(symbolsFolder() / "icons") << "a file where the icons folder goes";
         return receive(art("eye", "main", png));
       }},
      {badState, [&] { return receive(with(waiting(), "state", "idle")); }},
      {stateAndBoardDisagree, [&] { return receive(with(waiting(), "board", eyes(1).toJson())); }},
      {badBoard, [&] { return receive(withBoard([](auto& shown) { shown.cells.pop_back(); })); }},
      {boardAfterReport, [&] { return receive(withBoard([&](auto& shown) { shown.at = now() + 1; })); }},
      {olderBoard,
       [&] {
         // The second report is checked 1 ms before the accepted one.
         EXPECT_TRUE(receive(waiting()));
         return receive(with(waiting(), "checkedAt", now() - 1));
       }},
  };
  std::set<SlotSymbolRefusal> covered;
  for (const auto& row : rows) {
    const std::string reason(name(row.expected));
    // Each row gets a fresh store and an empty folder, then signs in; the 1 ms step puts its
    // packets after the sign-in time.
    makeStore();
    std::filesystem::remove_all(symbolsFolder());
    store().switchMember(kKey, now());
    clock_.advanceMs(1);
    const auto result = row.send();
    ASSERT_FALSE(result) << reason;
    // The message prints the refusal actually returned, so a wrong reason shows which check fired
    // instead.
    EXPECT_EQ(result.refusal(), row.expected) << reason << " answered " << name(result.refusal());
    EXPECT_NE(reason, "unknown");
    covered.insert(row.expected);
  }
  // A reason added to the store gets a row here.
  for (auto value = 0; value <= static_cast<int>(olderBoard); ++value) {
    // Each integer from 0 up to olderBoard's value must have been produced by some row.
    EXPECT_TRUE(covered.contains(static_cast<SlotSymbolRefusal>(value))) << value;
  }
}

// The value of an accepted result carries the game, kind and state the session reads.
TEST_F(SlotSymbolReceiveTest, ATakenPacketAnswersWhatTheSessionReadsOfIt) {
  store().switchMember(kKey, now());
  clock_.advanceMs(1);
  const auto board = receive(waiting());
  ASSERT_TRUE(board);
  EXPECT_EQ(board.value().game, "seth");
  EXPECT_EQ(board.value().kind, "board");
  EXPECT_EQ(board.value().state, "waiting");
  const auto price = receive(quote("awaitingSelection"));
  ASSERT_TRUE(price);
  // The quote builder reports under kGods, not "seth".
  EXPECT_EQ(price.value().game, kGods);
  EXPECT_EQ(price.value().kind, "quote");
  EXPECT_EQ(price.value().state, "awaitingSelection");
  const auto icon = receive(art("eye", "main", base64(pngHeader(32, 32))));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon.value().kind, "art");
  // An art packet has no state, so the state is empty.
  EXPECT_FALSE(icon.value().state);
}

// Each row counts the store's changed notices during its act only; prepare runs before the counter
// is connected.
TEST_F(SlotSymbolReceiveTest, AnOperationNotifiesOnceAndOnlyWhenItChangedSomething) {
  const std::string png = base64(pngHeader(32, 32));
  struct Row {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> act;
    int notices;
  };
  const auto nothing = [] {};
  // Some rows are less obvious. A refused quote still notifies once because it takes down the
  // shown prices. An invalid key like "guest" notifies once. A failed save notifies once. Two
  // saves while signed out notify once in total. Reading the clock twice notifies once.
  const Row rows[] = {
      {"a refused packet", nothing, [&] { (void)receive(waiting("odin")); }, 0},
      {"a board report", nothing, [&] { (void)receive(waiting()); }, 1},
      {"a board that raises an alert", nothing, [&] { (void)receive(ready(eyes(3))); }, 1},
      {"a refused quote that takes the prices down", [&] { (void)receive(quote("awaitingSelection")); },
       [&] { (void)receive(quote("awaitingSelection", 0)); }, 1},
      {"an icon written", nothing, [&] { (void)receive(art("eye", "main", png)); }, 1},
      {"the same icon again", [&] { (void)receive(art("eye", "main", png)); },
       [&] { (void)receive(art("eye", "main", png)); }, 0},
      {"a reader reset", nothing, [&] { store().resetConnection(now()); }, 1},
      {"replacing a reader in no conflict", nothing,
       [&] { (void)store().replaceConflictingReader("seth", "reader2", now()); }, 0},
      {"the same profile again", nothing, [&] { store().switchMember(kKey, now()); }, 0},
      {"another profile", nothing, [&] { store().switchMember("abcdef0123456789abcdef01", now()); }, 1},
      {"a key that is no profile key", nothing, [&] { store().switchMember("guest", now()); }, 1},
      {"a rule saved", nothing,
       [&] {
         (void)store().set(rule({{"eye", 2}}), "thor", now());
       },
       1},
      {"a rule for a symbol the game lacks", nothing,
       [&] {
         (void)store().set(rule({{"crown", 2}}), "thor", now());
       },
       0},
      {"a rule whose save fails", [&] { calls_.fault = jix::test::FaultyCalls::Fault::rename; },
       [&] {
         (void)store().set(rule({{"eye", 2}}), "thor", now());
       },
       1},
      {"a rule while signed out once more", [&] { store().signOut(); },
       [&] {
         (void)store().set(rule({{"eye", 2}}), "thor", now());
         (void)store().set(rule({{"eye", 2}}), "thor", now());
       },
       1},
      {"pausing a game", nothing, [&] { (void)store().pause("seth"); }, 1},
      {"pausing a game without a rule", nothing, [&] { (void)store().pause("thor"); }, 0},
      {"signing out", nothing, [&] { store().signOut(); }, 1},
      {"the clock read twice", nothing,
       [&] {
         // Only the first refresh changes anything, so the second adds no notice.
         store().refreshClock();
         store().refreshClock();
       },
       1},
  };
  for (const auto& row : rows) {
    makeStore();
    std::filesystem::remove_all(symbolsFolder());
    // The fault is reset because a previous row's prepare may have set it. watchEyes then saves
    // the eye rule that every row starts from.
    calls_.fault = jix::test::FaultyCalls::Fault::none;
    watchEyes();
    clock_.advanceMs(1);
    row.prepare();
    int notices = 0;
    // Connecting after prepare keeps notices caused by the setup out of the count.
    const auto connection = store().changed.connect([&] { ++notices; });
    row.act();
    EXPECT_EQ(notices, row.notices) << row.name;
  }
}

// An alert lasts twelve seconds, counted from the board's own time. Reporting the same board again
// raises no second alert, and a different state ends the alert at once.
TEST_F(SlotSymbolReceiveTest, AnAlertIsRaisedKeptWhileTheBoardStaysAndEndsAfterTwelveSeconds) {
  watchEyes();
  const auto shown = eyes(3);
  ASSERT_TRUE(receive(ready(shown)));
  ASSERT_EQ(store().alerts("seth").size(), 1U);
  // The alert detail names the symbol and shows count/target, here 3 of 3 eyes.
  EXPECT_EQ(store().alerts("seth")[0].detail, "眼睛 3/3");
  EXPECT_EQ(store().stateText("seth"), "圖案自動偵測中");
  EXPECT_EQ(store().compactStatus("seth"), "圖案達標 · 眼睛 3/3");

  // The reader keeps reporting the same board; it raises nothing more.
  for (int i = 0; i < 3; ++i) {
    // The same board is sent three more times, 3,000 ms apart; each is accepted.
    clock_.advanceMs(3'000);
    ASSERT_TRUE(receive(ready(shown)));
  }
  EXPECT_EQ(store().alerts("seth").size(), 1U);
  // The 12,000 ms are counted from shown.at, not from when the reports were received.
  EXPECT_TRUE(store().activeAlert("seth", shown.at + 11'999));
  EXPECT_FALSE(store().activeAlert("seth", shown.at + 12'000));
  // Another state ends it at once, and the same board id cannot alert again.
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(waiting()));
  // After a waiting report, the board that raised the alert no longer keeps it active.
  EXPECT_FALSE(store().activeAlert("seth", now()));
}

// A board alerts only if it settled less than 4,000 ms before it is received, and only if it
// settled after the rule's anchor.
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
    // The clock moves by the row's age and the board's time is set that far back, so the gap
    // between settling and receipt is exactly the age.
    clock_.advanceMs(row.age);
    auto shown = eyes(3);
    shown.at = now() - row.age;
    ASSERT_TRUE(receive(ready(shown))) << row.name;
    EXPECT_EQ(store().alerts("seth").size(), row.alerts ? 1U : 0U) << row.name;
  }
  // A board that settled before the rule was saved raises nothing.
  makeStore();
  // The board is built before the clock moves and before watchEyes saves the rule, so it predates
  // the rule.
  auto early = eyes(3);
  clock_.advanceMs(10);
  watchEyes();
  ASSERT_TRUE(receive(ready(early)));
  EXPECT_TRUE(store().alerts("seth").empty());
  // Nor one settled at the reset itself: the anchor moves 1 ms past it.
  clock_.advanceMs(10);
  // The board below is built at the reset instant; the 1 ms step then lets it arrive after the
  // reset.
  store().resetConnection(now());
  const auto atReset = eyes(3, "spin-2");
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(ready(atReset)));
  EXPECT_TRUE(store().alerts("seth").empty());
}

// Alerts are kept per game up to 20, oldest first: after 21 alerts on distinct ids, "spin-1" is
// gone and "spin-2" is the front.
TEST_F(SlotSymbolReceiveTest, TheTwentyFirstAlertDropsTheOldest) {
  watchEyes();
  for (int i = 1; i <= 21; ++i) {
    clock_.advanceMs(1);
    ASSERT_TRUE(receive(ready(eyes(3, "spin-" + std::to_string(i)))));
  }
  const auto kept = store().alerts("seth");
  ASSERT_EQ(kept.size(), 20U);
  EXPECT_EQ(kept.front().id, "spin-2");
  EXPECT_EQ(kept.back().id, "spin-21");
}

// Two different boards under one id block the game. Boards are still accepted but change nothing.
// Only a replacement reader clears the block, and it accepts reports only from the new frame,
// newer than the replacement.
TEST_F(SlotSymbolReceiveTest, TwoBoardsUnderOneIdBlockTheGameUntilAReaderReplacesIt) {
  watchEyes();
  auto first = eyes(1);
  ASSERT_TRUE(receive(ready(first)));
  auto second = first;
  second.isNew = false;
  // This board differs from the first only in isNew, which is enough for a conflict.
  ASSERT_TRUE(receive(ready(second)));
  EXPECT_TRUE(store().hasBoardConflict("seth"));
  EXPECT_EQ(store().current("seth")->stage, "board-mismatch");
  EXPECT_EQ(store().stateText("seth"), "盤面資料待核對 · 圖案提醒已暫停");
  // Boards are taken and change nothing, a matching one included.
  clock_.advanceMs(1);
  // A new 5-eye board would normally alert; while the game is blocked it is accepted with no
  // alert.
  ASSERT_TRUE(receive(ready(eyes(5, "spin-9"))));
  EXPECT_EQ(store().current("seth")->state, "blocked");
  EXPECT_TRUE(store().alerts("seth").empty());

  // Replacement is refused for a game with no conflict and for a frame id with an upper-case
  // letter.
  EXPECT_FALSE(store().replaceConflictingReader("thor", "reader2", now()));
  EXPECT_FALSE(store().replaceConflictingReader("seth", "Reader2", now()));
  ASSERT_TRUE(store().replaceConflictingReader("seth", "reader2", now()));
  EXPECT_FALSE(store().hasBoardConflict("seth"));
  // Only the new frame, and only reports newer than the replacement.
  auto fromNew = waiting();
  fromNew["frameID"] = "reader2";
  // The report is refused because its checkedAt equals the replacement time, not because of its
  // frame.
  EXPECT_FALSE(receive(fromNew));
  clock_.advanceMs(1);
  // A newer report is still refused from the old frame.
  EXPECT_FALSE(receive(waiting()));
  fromNew["checkedAt"] = now();
  EXPECT_TRUE(receive(fromNew));
  // A board that repeats an id seen before the conflict with other content blocks it again.
  auto repeat = ready(second);
  repeat["frameID"] = "reader2";
  EXPECT_TRUE(receive(repeat));
  EXPECT_TRUE(store().hasBoardConflict("seth"));
}

// The second argument to receive is the room value checked against the board's room. Per these
// rows, "013" matches room "13" and "16" does not match room "15".
TEST_F(SlotSymbolReceiveTest, AVerifiedMoveToAnotherRoomAlertsOnTheBoardAlreadyShown) {
  watchEyes();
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
  // The verified room changed from "12" to "13" and the board is not new, so the board already
  // shown alerts, with the room-entry prefix.
  ASSERT_TRUE(receive(ready(inRoom("b", "13", false)), "013"));
  ASSERT_EQ(store().alerts("seth").size(), 1U);
  EXPECT_EQ(store().alerts("seth").back().detail, "進房盤面 · 眼睛 3/3");
  // A new board on entering a room alerts without the prefix; an unverified room does nothing.
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(ready(inRoom("c", "14", true)), "14"));
  EXPECT_EQ(store().alerts("seth").back().detail, "眼睛 3/3");
  clock_.advanceMs(1);
  // The room is unverified, so no alert is raised and the count stays at 2.
  ASSERT_TRUE(receive(ready(inRoom("d", "15", false)), "16"));
  EXPECT_EQ(store().alerts("seth").size(), 2U);
}

using SlotSymbolQuoteTest = SlotSymbolStoreTest;

// A quote needs a profile and a waiting report from its game. Quotes that contradict the shown
// one, or hide it, take the shown prices down.
TEST_F(SlotSymbolQuoteTest, ShowsValidPricesAndTakesThemDownWhenHiddenOrContradicted) {
  // Without a profile no quote is taken.
  EXPECT_FALSE(receive(quote("awaitingSelection")));
  store().switchMember(kKey, now());
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(godsWaiting()));
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  // The default quote shows 100 cents for its first option.
  EXPECT_EQ(store().visibleFeatureQuote(kGods, now())->options[0].displayedPriceCents, 100);
  // The same moment with other prices cannot both be true: the shown prices go.
  EXPECT_FALSE(receive(quote("awaitingSelection", 200)));
  EXPECT_FALSE(store().featureQuote(kGods));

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
  // A "hidden" quote that still carries a quote object is refused, and the shown prices are
  // cleared.
  EXPECT_FALSE(receive(hiddenWithQuote));
  EXPECT_FALSE(store().featureQuote(kGods));

  // A quote for another game is refused and clears nothing.
  auto other = quote("awaitingSelection");
  other["game"] = "thor";
  other["version"] = "v1";
  // The quote is for "thor" with its version set to "v1", yet it is refused, because quotes here
  // belong to kGods.
  EXPECT_FALSE(receive(other));
}

// A shown quote stays visible only while the game's current snapshot is less than 4,000 ms old.
TEST_F(SlotSymbolQuoteTest, AVisibleQuoteNeedsAFreshReaderReport) {
  store().switchMember(kKey, now());
  clock_.advanceMs(1);
  ASSERT_TRUE(receive(godsWaiting()));
  clock_.advanceMs(1'000);
  ASSERT_TRUE(receive(quote("awaitingSelection")));
  // Visibility is measured from the current snapshot's time, not from when the quote arrived.
  const auto snapshotAt = store().current(kGods)->at;
  EXPECT_TRUE(store().visibleFeatureQuote(kGods, snapshotAt + 3'999));
  EXPECT_FALSE(store().visibleFeatureQuote(kGods, snapshotAt + 4'000));
}

using SlotSymbolArtTest = SlotSymbolStoreTest;

// An accepted icon is written under icons/<game>/<variant> with file mode 0600 and folder mode
// 0700, and artRevision goes up. The same picture again writes nothing. Bad sizes, unknown names,
// path-like names and Base64 with a line break are refused.
TEST_F(SlotSymbolArtTest, WritesACheckedIconPrivatelyOnceAndRefusesEverythingElse) {
  store().switchMember(kKey, now());
  const std::string png = base64(pngHeader(32, 32));
  ASSERT_TRUE(receive(art("eye", "main", png)));
  EXPECT_EQ(store().artRevision(), 1);
  struct stat file {};
  ASSERT_EQ(::stat(captured("seth", "main", "eye").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600U);
  for (const auto& folder : {symbolsFolder() / "icons", symbolsFolder() / "icons" / "seth" / "main"}) {
    struct stat directory {};
    ASSERT_EQ(::stat(folder.c_str(), &directory), 0);
    EXPECT_EQ(directory.st_mode & 0777, 0700U) << folder;
  }
  // The same picture again is taken and not written again.
  EXPECT_TRUE(receive(art("eye", "main", png)));
  // The revision stays at 1 because identical content is not rewritten.
  EXPECT_EQ(store().artRevision(), 1);

  struct Row {
    const char* name;
    Value body;
  };
  // Both 7 × 7 and 161 × 161 are refused, while 32 × 32 was accepted above. Names with "../" are
  // refused as unknown to the game.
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
  // The traversal name left no file outside the icon folders.
  EXPECT_FALSE(std::filesystem::exists(symbolsFolder() / "escape.png"));
}

// iconURL returns a shipped icon from the resources folder before a captured one. It only looks up
// symbols and variants the game defines.
TEST_F(SlotSymbolArtTest, ShippedIconsComeFirstAndNoPageValueShapesAPath) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(receive(art("eye", "main", base64(pngHeader(32, 32)))));
  EXPECT_EQ(store().iconURL("seth", "eye", "main"), captured("seth", "main", "eye").string());
  const auto shipped = resources() / "Symbols" / "icons" / "seth" / "main";
  std::filesystem::create_directories(shipped);
  // The shipped file holds only the text "png", yet it is returned, so the lookup checks that the
  // file exists, not what it contains.
  std::ofstream(shipped / "eye.png") << "png";
  EXPECT_EQ(store().iconURL("seth", "eye", "main"), (shipped / "eye.png").string());
  // Neither an unknown symbol nor another game's variant is looked up, whatever lies on disk.
  std::filesystem::create_directories(symbolsFolder() / "icons" / "seth" / "thor");
  std::ofstream(symbolsFolder() / "icons" / "seth" / "thor" / "eye.png") << "png";
  EXPECT_FALSE(store().iconURL("seth", "eye", "thor"));
  EXPECT_FALSE(store().iconURL("seth", "crown", "main"));
  EXPECT_FALSE(store().iconURL("seth", "eye", "../main"));
}

}  // namespace
}  // namespace jix::symbols::test
