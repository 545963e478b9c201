/*
 * Checks JixStrategyRoundCache against fake ledgers. After any ledger change, the RSG cache must
 * hold exactly the rounds a fresh cache reads. When the ledger only appended or trimmed its oldest
 * records, the cache must read no more than the appended records. Catching up in small slices must
 * end at those same rounds, and the companion cache must read again only when revision, room or
 * scope change. FakeRsgLedger reports each change through recordSpan and counts every record it
 * hands over, which takeRead collects so a test can bound one message's reads; wholeRead supplies
 * the reference answer.
 */
#include "strategy/store/jix_strategy_round_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The slot ledgers' rounds kept between messages: whatever the ledger did, the kept rounds are
// those a whole read gives, and a message that only appended (and trimmed at the cap) reads only
// what it appended.
namespace jix::strategy {
namespace {

// Marks a row with no read bound; the test also uses it to skip the lineage check for rows that
// rebuild.
constexpr std::size_t kAnyRead = std::numeric_limits<std::size_t>::max();

// An RSG ledger that says how its list changed as the real one does: appending and dropping the
// oldest keep the lineage, any other change of the list starts a new one, and a change of which
// records a game's review covers counts for that game.
class FakeRsgLedger final : public JixStrategyRsgFeed {
 public:
  // One stored record; payout is the only field changed in place.
  struct Stored {
    std::string game;
    std::string serial;
    std::int64_t payout = 0;
  };

  explicit FakeRsgLedger(std::vector<Stored> records) : records_(std::move(records)) {}

  void append(const std::string& game, const std::string& serial) { records_.push_back({game, serial, 0}); }
  // Moves the first kept position forward by count without touching lineage, the way a cap trim
  // does; count must not exceed the stored size.
  void dropOldest(std::size_t count) {
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(count));
    dropped_ += count;
  }
  // An in-place edit invalidates earlier reads, so it bumps lineage_ and a cache cannot just
  // extend what it kept.
  void changePayout(std::size_t index, std::int64_t payout) {
    records_[index].payout = payout;
    ++lineage_;
  }
  // Holding and releasing change which records a game's verified read covers, so both bump only
  // that game's review counter in the span, leaving lineage and other games alone.
  void hold(const std::string& game, const std::string& serial) {
    held_.insert(game + ":" + serial);
    ++reviews_[game];
  }
  void release(const std::string& game, const std::string& serial) {
    held_.erase(game + ":" + serial);
    ++reviews_[game];
  }
  // A different list starting from position zero: dropped_ resets and lineage_ bumps.
  void replaceAll(std::vector<Stored> records) {
    records_ = std::move(records);
    dropped_ = 0;
    ++lineage_;
  }
  // From here recordSpan returns a default Span; the test reads its zero lineage as a ledger that
  // cannot say how it changed.
  void stopSayingHowItChanged() { says_ = false; }
  // How many records the reads since the last call handed over.
  std::size_t takeRead() { return std::exchange(read_, 0); }

  [[nodiscard]] std::optional<std::string> activeGame() const override { return "PowerOfThor"; }
  [[nodiscard]] bool hooked() const override { return true; }
  [[nodiscard]] std::int64_t observationEpoch() const override { return 1; }
  // Returns the game's records not held for review and adds their count to read_, so a full read
  // costs every verified record.
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string& game) const override {
    std::vector<Record> verified;
    for (const auto& stored : records_) {
      if (stored.game == game && !held(stored)) verified.push_back(record(stored));
    }
    read_ += verified.size();
    return verified;
  }
  [[nodiscard]] std::size_t recordCount(const std::string& game) const override {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [&](const Stored& stored) { return stored.game == game; }));
  }
  // Fields are lineage, the game's review counter (0 if none of its records was ever held or
  // released), first and end position; e.g. 8 records after dropping 1 give first 1 and end 9.
  [[nodiscard]] Span recordSpan(const std::string& game) const override {
    if (!says_) return {};
    const auto review = reviews_.find(game);
    return {lineage_, review == reviews_.end() ? 0 : review->second, dropped_, dropped_ + records_.size()};
  }
  // Visits positions from max(from, dropped_) up to min(to, end), indexing the vector at position
  // minus dropped_; other games' records are skipped uncounted, and held ones are visited but
  // flagged unverified and still counted as read.
  void forEachRecordIn(const std::string& game, std::uint64_t from, std::uint64_t to,
                       const std::function<void(Entry&&)>& visit) const override {
    const std::uint64_t end = std::min<std::uint64_t>(to, dropped_ + records_.size());
    for (std::uint64_t position = std::max(from, dropped_); position < end; ++position) {
      const auto& stored = records_[static_cast<std::size_t>(position - dropped_)];
      if (stored.game != game) continue;
      ++read_;
      visit({record(stored), position, !held(stored)});
    }
  }
  [[nodiscard]] bool saveFailed() const override { return false; }
  [[nodiscard]] std::optional<std::string> reviewGame() const override { return std::nullopt; }
  [[nodiscard]] std::string phase() const override { return "observing"; }
  [[nodiscard]] bool hasPendingCost() const override { return false; }
  [[nodiscard]] bool pendingFreeGame() const override { return false; }

 private:
  [[nodiscard]] bool held(const Stored& stored) const { return held_.contains(stored.game + ":" + stored.serial); }
  // The id is game:serial and the times grow with the serial's length; the flag is true for
  // serials ending in 7, and only GodsWar records carry the optional label.
  static Record record(const Stored& stored) {
    const std::int64_t at = 1'700'000'000'000 + static_cast<std::int64_t>(stored.serial.size()) * 1'000;
    return {stored.game + ":" + stored.serial,
            at - 4'000,
            at,
            100,
            stored.payout,
            stored.serial.back() == '7',
            stored.game == "GodsWar" ? std::optional<std::string>("wrath") : std::nullopt};
  }

  std::vector<Stored> records_;
  std::uint64_t dropped_ = 0;
  std::uint64_t lineage_ = 1;
  std::map<std::string, std::uint64_t> reviews_;
  std::set<std::string> held_;
  bool says_ = true;
  // Mutable because the const read methods count what they hand over.
  mutable std::size_t read_ = 0;
};

// Serials prefix0 to prefix7, with indexes 2 and 5 for GodsWar and the other six for PowerOfThor;
// with S3 held, PowerOfThor's verified records are S0 S1 S4 S6 S7.
std::vector<FakeRsgLedger::Stored> twoGames(const std::string& prefix) {
  std::vector<FakeRsgLedger::Stored> records;
  for (int i = 0; i < 8; ++i) {
    records.push_back({i % 3 == 2 ? "GodsWar" : "PowerOfThor", prefix + std::to_string(i), 0});
  }
  return records;
}

// What a whole read of the ledger as it is now gives.
JixStrategyRoundCache::Rounds wholeRead(const FakeRsgLedger& ledger, const std::string& game,
                                        const std::string& scope) {
  // Reads through a fresh cache on a copy whose span is empty, so neither the tested cache's state
  // nor the original's read counter is touched.
  FakeRsgLedger copy = ledger;
  copy.stopSayingHowItChanged();
  JixStrategyRoundCache fresh;
  return fresh.rsgRounds(copy, game, scope);
}

struct RsgChange {
  const char* name;
  std::function<void(FakeRsgLedger&)> change;
  std::string game = "PowerOfThor";
  std::string scope = "PowerOfThor:1";
  // The most records the message after the change may read; kAnyRead where it reads everything.
  std::size_t mostRead = kAnyRead;
};

// Lets gtest name each parameter by its row name in failure output.
void PrintTo(const RsgChange& row, std::ostream* out) { *out << row.name; }

class RsgRoundCacheTest : public ::testing::TestWithParam<RsgChange> {};

TEST_P(RsgRoundCacheTest, KeptRoundsAreThoseOfAWholeReadAfterTheChange) {
  const auto& row = GetParam();
  FakeRsgLedger ledger(twoGames("S"));
  // One held PowerOfThor record makes the first read exclude something, so hasExcluded starts true
  // and later rows can drop or release it.
  ledger.hold("PowerOfThor", "S3");
  JixStrategyRoundCache cache;
  // The first message fills the cache and must already match a whole read.
  const auto before = cache.rsgRounds(ledger, "PowerOfThor", "PowerOfThor:1");
  ASSERT_EQ(before.rounds, wholeRead(ledger, "PowerOfThor", "PowerOfThor:1").rounds);
  ASSERT_TRUE(before.hasExcluded);
  (void)ledger.takeRead();

  row.change(ledger);
  const auto kept = cache.rsgRounds(ledger, row.game, row.scope);
  // The count covers both verified and ranged reads since the reset, so an append-only row may
  // read its new records and nothing more.
  EXPECT_LE(ledger.takeRead(), row.mostRead);
  const auto whole = wholeRead(ledger, row.game, row.scope);
  EXPECT_EQ(kept.rounds, whole.rounds);
  EXPECT_EQ(kept.hasExcluded, whole.hasExcluded);
  // Every kept round must carry this message's scope, even a round kept from the previous message.
  for (const auto& round : kept.rounds) EXPECT_EQ(round.scope, row.scope) << round.id;
  // The next message, with nothing new, reads nothing and keeps the same rounds.
  if (row.mostRead != kAnyRead) {
    // Where a bounded read was possible, the rounds must continue the first lineage, that is be
    // extended rather than rebuilt.
    EXPECT_EQ(kept.rounds.lineage(), before.rounds.lineage());
  }
  // Taken before the third call: a ledger reporting no span is exempt from the zero-read check
  // below.
  const bool saysHowItChanged = ledger.recordSpan(row.game).lineage != 0;
  const auto again = cache.rsgRounds(ledger, row.game, row.scope);
  if (saysHowItChanged) {
    EXPECT_EQ(ledger.takeRead(), 0U);
  }
  EXPECT_EQ(again.rounds, whole.rounds);
}

// Rows with a read bound only append, trim or touch another game (bound 0); unbounded rows edit in
// place, hold or release this game's records, switch game or scope, replace the list or stop
// reporting a span.
INSTANTIATE_TEST_SUITE_P(
    LedgerChanges, RsgRoundCacheTest,
    ::testing::Values(RsgChange{.name = "OneSpinAppended",
                                .change = [](FakeRsgLedger& ledger) { ledger.append("PowerOfThor", "N7"); },
                                .mostRead = 1},
                      RsgChange{.name = "OneSpinAppendedAndTheOldestDroppedAtTheCap",
                                .change =
                                    [](FakeRsgLedger& ledger) {
                                      // The append and the trim of S0 both keep the lineage, so
                                      // only N1 needs reading.
                                      ledger.append("PowerOfThor", "N1");
                                      ledger.dropOldest(1);
                                    },
                                .mostRead = 1},
                      RsgChange{.name = "TheHeldRecordDroppedAtTheCap",
                                .change =
                                    [](FakeRsgLedger& ledger) {
                                      // Ten records less five leaves S5 to S7, N1 and N2; held S3
                                      // is gone, so hasExcluded must turn false while only N1 and
                                      // N2 are read.
                                      ledger.append("PowerOfThor", "N1");
                                      ledger.append("PowerOfThor", "N2");
                                      ledger.dropOldest(5);
                                    },
                                .mostRead = 2},
                      RsgChange{.name = "EveryKeptRoundDroppedAtTheCap",
                                .change =
                                    [](FakeRsgLedger& ledger) {
                                      // Ten records less nine leaves only N2, so none of the
                                      // previously kept rounds survive and the single read is N2.
                                      ledger.append("GodsWar", "N1");
                                      ledger.append("PowerOfThor", "N2");
                                      ledger.dropOldest(9);
                                    },
                                .mostRead = 1},
                      RsgChange{.name = "AnotherGamesSpinAppended",
                                .change = [](FakeRsgLedger& ledger) { ledger.append("GodsWar", "N1"); },
                                .mostRead = 0},
                      RsgChange{.name = "ARecordChangedInPlace",
                                .change = [](FakeRsgLedger& ledger) { ledger.changePayout(1, 900); }},
                      RsgChange{.name = "AKeptRecordHeldForReview",
                                .change = [](FakeRsgLedger& ledger) { ledger.hold("PowerOfThor", "S4"); }},
                      RsgChange{.name = "TheHeldRecordReleasedFromReview",
                                .change = [](FakeRsgLedger& ledger) { ledger.release("PowerOfThor", "S3"); }},
                      RsgChange{.name = "AnotherGamesRecordHeldForReview",
                                .change = [](FakeRsgLedger& ledger) { ledger.hold("GodsWar", "S2"); },
                                .mostRead = 0},
                      RsgChange{.name = "AnotherGameInView", .change = [](FakeRsgLedger&) {}, .game = "GodsWar"},
                      RsgChange{
                          .name = "ANewObservationScope", .change = [](FakeRsgLedger&) {}, .scope = "PowerOfThor:2"},
                      RsgChange{.name = "AnotherProfilesLedger",
                                .change = [](FakeRsgLedger& ledger) { ledger.replaceAll(twoGames("P")); }},
                      RsgChange{.name = "ALedgerThatCannotSayHowItChanged",
                                .change =
                                    [](FakeRsgLedger& ledger) {
                                      // The append happens while the span is still reported, but
                                      // the next message sees no span at all and must still end
                                      // with N1.
                                      ledger.append("PowerOfThor", "N1");
                                      ledger.stopSayingHowItChanged();
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A first read caught up a few records at a time, with the ledger going on, trimming and once
// changing in place between the slices, ends with the rounds a whole read gives and reads each
// record once between changes.
TEST(RsgRoundCacheCatchUp, SlicesEndWithTheRoundsOfAWholeRead) {
  FakeRsgLedger ledger(twoGames("S"));
  ledger.hold("PowerOfThor", "S3");
  JixStrategyRoundCache cache;
  // Applied one before each slice: an append, a trim, nothing, an in-place payout edit that bumps
  // lineage, and another game's append.
  const std::function<void(FakeRsgLedger&)> between[] = {
      [](FakeRsgLedger& ledger) { ledger.append("PowerOfThor", "N1"); },
      [](FakeRsgLedger& ledger) { ledger.dropOldest(1); },
      [](FakeRsgLedger&) {},
      [](FakeRsgLedger& ledger) { ledger.changePayout(2, 900); },
      [](FakeRsgLedger& ledger) { ledger.append("GodsWar", "N2"); },
  };
  int slices = 0;
  for (const auto& change : between) {
    change(ledger);
    (void)ledger.takeRead();
    // With a slice size of 2, catchUpRsg answers true once the rounds are complete; reaching that
    // before the changes run out ends the loop early.
    if (cache.catchUpRsg(ledger, "PowerOfThor", "PowerOfThor:1", 2)) break;
    // An unfinished slice may read no more than its slice size.
    EXPECT_LE(ledger.takeRead(), 2U) << "slice " << slices;
    ++slices;
  }
  // Ensures the catch-up really was spread over more than one slice rather than finished in one
  // go.
  EXPECT_GT(slices, 1);
  while (!cache.catchUpRsg(ledger, "PowerOfThor", "PowerOfThor:1", 2)) ++slices;
  // The slice that answers true converted the last records: making the context reads none.
  (void)ledger.takeRead();
  const auto kept = cache.rsgRounds(ledger, "PowerOfThor", "PowerOfThor:1");
  EXPECT_EQ(ledger.takeRead(), 0U);
  const auto whole = wholeRead(ledger, "PowerOfThor", "PowerOfThor:1");
  EXPECT_EQ(kept.rounds, whole.rounds);
  EXPECT_EQ(kept.hasExcluded, whole.hasExcluded);
  // The lineage restart and the trims between slices must not leave any round twice.
  EXPECT_TRUE(kept.rounds.uniqueIds());
}

// A companion ledger that counts its whole reads and offers a records revision when asked to.
struct FakeCompanionLedger final : JixStrategyCompanionFeed {
  // Two verified records while recordCount reports 3, so one is excluded and hasExcluded is
  // expected true; the test expects the second to become a free-game round.
  std::vector<Record> verified{{"golden-seth:77:a", 1, 2, 200, 0, 0}, {"golden-seth:77:b", 3, 4, 200, 1'000, 2}};
  std::size_t stored = 3;
  // An empty revision gives the cache no way to tell whether the records changed.
  std::optional<std::uint64_t> revision = 1;
  // Counts verifiedRecords calls, the only whole read this fake offers.
  mutable int reads = 0;

  [[nodiscard]] std::optional<std::string> game() const override { return "golden-seth"; }
  [[nodiscard]] std::optional<Current> current() const override { return Current{2.0, "77", "c", false}; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return 5; }
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string&, const std::string&) const override {
    ++reads;
    return verified;
  }
  [[nodiscard]] std::size_t recordCount(const std::string&, const std::string&) const override { return stored; }
  [[nodiscard]] std::optional<std::uint64_t> recordsRevision() const override { return revision; }
  [[nodiscard]] bool connected() const override { return true; }
  [[nodiscard]] std::string state() const override { return "ready"; }
  [[nodiscard]] bool hasPendingRound() const override { return false; }
  [[nodiscard]] bool saveFailed() const override { return false; }
};

// Also checks that every round carries the scope it was taken under.
std::vector<std::string> roundIds(const JixStrategyRoundCache::Rounds& taken, const std::string& scope) {
  std::vector<std::string> ids;
  for (const auto& round : taken.rounds) {
    EXPECT_EQ(round.scope, scope) << round.id;
    ids.push_back(round.id);
  }
  return ids;
}

TEST(CompanionRoundCacheTest, ReadsTheLedgerAgainOnlyWhenItsRevisionRoomOrScopeChanged) {
  FakeCompanionLedger ledger;
  JixStrategyRoundCache cache;
  const auto first = cache.companionRounds(ledger, "golden-seth", "77", "golden-seth:77:5");
  EXPECT_EQ(ledger.reads, 1);
  EXPECT_EQ(roundIds(first, "golden-seth:77:5"), (std::vector<std::string>{"golden-seth:77:a", "golden-seth:77:b"}));
  EXPECT_TRUE(first.rounds[1].freeGame);
  EXPECT_TRUE(first.hasExcluded);

  // Same game, room, scope and revision: the cache must answer from what it kept.
  const auto same = cache.companionRounds(ledger, "golden-seth", "77", "golden-seth:77:5");
  EXPECT_EQ(ledger.reads, 1) << "nothing changed";
  EXPECT_EQ(same.rounds.lineage(), first.rounds.lineage());
  EXPECT_TRUE(same.hasExcluded);

  // A new record with a revision bump must cause a reread that includes it.
  ledger.verified.push_back({"golden-seth:77:d", 5, 6, 200, 0, 0});
  ledger.stored = 4;
  ledger.revision = 2;
  const auto grown = cache.companionRounds(ledger, "golden-seth", "77", "golden-seth:77:5");
  EXPECT_EQ(ledger.reads, 2);
  EXPECT_EQ(grown.rounds.size(), 3U);

  // A room change, then a scope change, each rereads though the revision stayed at 2.
  const auto otherRoom = cache.companionRounds(ledger, "golden-seth", "78", "golden-seth:78:5");
  EXPECT_EQ(ledger.reads, 3);
  EXPECT_EQ(roundIds(otherRoom, "golden-seth:78:5").size(), 3U);
  const auto newScope = cache.companionRounds(ledger, "golden-seth", "78", "golden-seth:78:6");
  EXPECT_EQ(ledger.reads, 4);
  EXPECT_EQ(roundIds(newScope, "golden-seth:78:6").size(), 3U);

  // A ledger without a revision is read on every message.
  ledger.revision.reset();
  (void)cache.companionRounds(ledger, "golden-seth", "78", "golden-seth:78:6");
  (void)cache.companionRounds(ledger, "golden-seth", "78", "golden-seth:78:6");
  // Both messages without a revision read the ledger, adding two reads.
  EXPECT_EQ(ledger.reads, 6);
  ledger.revision = 2;
  (void)cache.companionRounds(ledger, "golden-seth", "78", "golden-seth:78:6");
  EXPECT_EQ(ledger.reads, 7) << "what was read without a revision is not kept under one";
}

}  // namespace
}  // namespace jix::strategy
