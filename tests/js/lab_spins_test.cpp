// The imitation slot clients' spin generator (tests/fixtures/sites/lib/spins.js) under node: the
// lab's slot pages show what it plays, and the readers turn a spin into a record only when the
// balance before it, the stake, the win and the balance after it add up and the spin id has the
// game's form, so every spin must add up to the cent and no id may repeat.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/node_runner.hpp"
#include "support/site_fixtures.hpp"

namespace jix::test {
namespace {

// Runs `program` after the spin script and returns the JSON it printed.
nlohmann::json runWithSpins(const std::string& program) {
  std::string diagnostics;
  const auto output =
      runNode(sitePage("lib/random.js") + "\n" + sitePage("lib/spins.js") + "\n" + program, &diagnostics);
  EXPECT_TRUE(output) << diagnostics;
  return nlohmann::json::parse(output.value_or("null"), nullptr, false);
}

struct PlayCase {
  const char* name;
  const char* options;  // the machine's options, as a JavaScript object
  const char* idForm;   // the form the readers accept for this kind of id
};

// Plays 20,000 spins and checks each answer against the one before it: a paid spin takes exactly
// its stake (one of the given stakes) after any top-up, a free game takes nothing, a settle pays
// exactly the win, the balance never goes below zero, and the whole session adds up from the
// balance at load. Small balances make the player top up; the free games come from the awards.
TEST(LabSpinsNode, EverySpinAddsUpToTheCentAndIdsNeverRepeat) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const PlayCase cases[] = {
      {"ATG ids with free games", "{seed: 1, balance: 100, stakes: [0.4, 1, 2, 4, 10], stake: 1, freeGames: true}",
       "^[0-9a-f]{24}$"},
      {"digit round numbers from a small credit", "{seed: 2, balance: 3, stakes: [0.5, 2], stake: 2, ids: 'digits'}",
       "^[0-9]{1,80}$"},
      {"serials with free games", "{seed: 3, balance: 800, stakes: [0.4, 2, 20], freeGames: true, ids: 'serial'}",
       "^[A-Za-z0-9_-]{1,80}$"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto result =
        runWithSpins(std::string("const options = ") + row.options + ", form = /" + row.idForm + "/;\n" + R"JS(
const cents = (value) => Math.round(value * 100);
const machine = LabSpins.machine(options);
const faults = [];
const ids = new Set();
let balance = cents(options.balance), deposited = 0, freeGames = 0, awards = 0;
for (let spin = 0; spin < 20000 && faults.length < 5; spin += 1) {
  const started = machine.start();
  const topUp = cents(machine.totals.deposited) - deposited;
  deposited += topUp;
  if (started.free) freeGames += 1;
  else if (!options.stakes.map(cents).includes(cents(started.stake))) faults.push(`stake ${started.stake}`);
  const expected = balance + topUp - (started.free ? 0 : cents(started.stake));
  if (cents(started.balance) !== expected || expected < 0) faults.push(`start ${spin}: ${started.balance}`);
  const settled = machine.settle();
  if (settled.id !== started.id || settled.free !== started.free) faults.push(`settle ${spin} is another spin`);
  if (cents(settled.balance) !== expected + cents(settled.win)) faults.push(`settle ${spin}: ${settled.balance}`);
  if (settled.freeAwarded > 0) awards += 1;
  balance = cents(settled.balance);
  if (!form.test(started.id)) faults.push(`id ${started.id}`);
  ids.add(started.id);
}
const totals = machine.totals;
const sums = cents(options.balance) + cents(totals.deposited) - cents(totals.staked) + cents(totals.won);
console.log(JSON.stringify({faults, unique: ids.size, spins: totals.spins, adds: sums === cents(machine.balance),
  freeGames, awards, toppedUp: totals.deposited > 0}));
)JS");
    ASSERT_TRUE(result.is_object()) << result;
    EXPECT_EQ(result["faults"], nlohmann::json::array());
    EXPECT_EQ(result["spins"], 20000);
    EXPECT_EQ(result["unique"], 20000);
    EXPECT_TRUE(result["adds"]);
    if (std::string(row.options).find("freeGames: true") != std::string::npos) {
      EXPECT_GT(result["awards"].get<int>(), 0);
      EXPECT_GE(result["freeGames"].get<int>(), 8 * result["awards"].get<int>());
    } else {
      EXPECT_EQ(result["freeGames"], 0);
    }
    if (std::string(row.name).find("small credit") != std::string::npos) {
      EXPECT_TRUE(result["toppedUp"]);
    }
  }
}

// Two loads in the same millisecond with the same seed play the same outcomes, yet deal different
// ids: the stores refuse an id they already hold, so a reload must never repeat one.
TEST(LabSpinsNode, TwoLoadsWithOneSeedShareNoSpinId) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  for (const char* kind : {"hex24", "digits", "serial"}) {
    SCOPED_TRACE(kind);
    const auto result = runWithSpins(std::string("const kind = '") + kind + "';\n" + R"JS(
const play = () => {
  const machine = LabSpins.machine({seed: 42, balance: 1000, stakes: [1, 2], ids: kind, freeGames: true});
  const ids = [], wins = [];
  for (let spin = 0; spin < 500; spin += 1) {
    ids.push(machine.start().id);
    wins.push(machine.settle().win);
  }
  return {ids, wins};
};
const first = play(), second = play();
const shared = first.ids.filter((id) => second.ids.includes(id)).length;
console.log(JSON.stringify({shared, sameWins: JSON.stringify(first.wins) === JSON.stringify(second.wins)}));
)JS");
    ASSERT_TRUE(result.is_object()) << result;
    EXPECT_EQ(result["shared"], 0);
    EXPECT_TRUE(result["sameWins"]);
  }
}

// Over a long session the play looks like a slot machine's: most spins lose, a little under the
// stakes comes back, and big wins and free-game awards happen, but rarely.
TEST(LabSpinsNode, WinsFollowAPlausibleDistribution) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const auto result = runWithSpins(R"JS(
const machine = LabSpins.machine({seed: 7, balance: 100000, stakes: [1], freeGames: true});
let losses = 0, big = 0, awards = 0, paid = 0;
for (let spin = 0; spin < 100000; spin += 1) {
  const started = machine.start();
  const settled = machine.settle();
  if (started.free) continue;
  paid += 1;
  if (settled.win === 0) losses += 1;
  if (settled.win >= 30) big += 1;
  if (settled.freeAwarded > 0) awards += 1;
}
const totals = machine.totals;
console.log(JSON.stringify({lossShare: losses / paid, returned: totals.won / totals.staked, bigShare: big / paid,
  awardShare: awards / paid}));
)JS");
  ASSERT_TRUE(result.is_object()) << result;
  EXPECT_GT(result["lossShare"].get<double>(), 0.6);
  EXPECT_LT(result["lossShare"].get<double>(), 0.75);
  EXPECT_GT(result["returned"].get<double>(), 0.85);
  EXPECT_LT(result["returned"].get<double>(), 1.0);
  EXPECT_GT(result["bigShare"].get<double>(), 0.0);
  EXPECT_LT(result["bigShare"].get<double>(), 0.01);
  EXPECT_GT(result["awardShare"].get<double>(), 0.002);
  EXPECT_LT(result["awardShare"].get<double>(), 0.02);
}

// A board holds exactly the scatters asked for and otherwise only the game's ordinary symbols, so
// the symbol watcher's rules see the count the page meant.
TEST(LabSpinsNode, BoardsHoldExactlyTheScattersAskedFor) {
  if (!nodeAvailable()) GTEST_SKIP() << "node is not installed";
  const auto result = runWithSpins(R"JS(
const random = LabRandom.generator(9);
const counts = [];
let strays = 0;
for (const scatters of [0, 1, 3, 4, 6]) {
  for (let board = 0; board < 200; board += 1) {
    const cells = LabSpins.board(random, {cells: 30, symbols: 11, scatter: 12, scatters});
    if (cells.length !== 30) strays += 1;
    strays += cells.filter((cell) => cell !== 12 && !(Number.isInteger(cell) && cell >= 1 && cell <= 11)).length;
    if (cells.filter((cell) => cell === 12).length !== scatters) counts.push(scatters);
  }
}
console.log(JSON.stringify({wrongCounts: counts.length, strays}));
)JS");
  ASSERT_TRUE(result.is_object()) << result;
  EXPECT_EQ(result["wrongCounts"], 0);
  EXPECT_EQ(result["strays"], 0);
}

}  // namespace
}  // namespace jix::test
