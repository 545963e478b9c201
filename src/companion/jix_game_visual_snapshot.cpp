/*
 * Combines the companion ledger, the room scout and the RSG round store into one
 * JixGameVisualSnapshot for the live dashboard: a cleaned list of the newest verified rounds, a
 * cycle phase and the HUD values. make() takes the RSG path when the room scout reports Thor and a
 * game, and the companion path otherwise. Both paths pass their rounds through scoped(), which
 * drops invalid or foreign rounds, orders the rest by settle time and then id, removes duplicate
 * ids and keeps the newest kMaxRounds. The snapshot methods then derive the recent window, its net
 * sum and the trace from these rounds.
 */
#include "companion/jix_game_visual_snapshot.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <utility>

#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"

namespace jix::slots {

namespace {

// One row per phase: the raw name used by fromRawValue, the display title, and the step value that
// step() returns (0 to 3).
struct PhaseRow {
  JixCycleVisualPhase phase;
  std::string_view raw;
  std::string_view title;
  int step;
};

// The rows must stay in the enum's declaration order, because row() indexes this array by the
// enum's numeric value.
constexpr std::array<PhaseRow, 8> kPhases{{
    {JixCycleVisualPhase::waiting, "waiting", "等待完整資料", 0},
    {JixCycleVisualPhase::ready, "ready", "已連線，等待開始", 0},
    {JixCycleVisualPhase::playing, "playing", "本局進行中", 1},
    {JixCycleVisualPhase::freeGames, "freeGames", "免費局進行中", 1},
    {JixCycleVisualPhase::review, "review", "結算待核對", 2},
    {JixCycleVisualPhase::recorded, "recorded", "完整一局已記錄", 3},
    {JixCycleVisualPhase::offline, "offline", "等待重新連線", 0},
    {JixCycleVisualPhase::unsupported, "unsupported", "目前版本待支援", 0},
}};

const PhaseRow& row(JixCycleVisualPhase phase) { return kPhases[static_cast<std::size_t>(phase)]; }

// Valid amounts run from 0 up to kMaxAmount inclusive; negative values are rejected.
bool inAmountRange(std::int64_t value) { return value >= 0 && value <= JixVisualRound::kMaxAmount; }

}  // namespace

std::string_view JixCycleVisualPhases::rawValue(JixCycleVisualPhase phase) { return row(phase).raw; }

// A linear scan with an exact, case-sensitive match; an unknown name gives nullopt.
std::optional<JixCycleVisualPhase> JixCycleVisualPhases::fromRawValue(std::string_view raw) {
  for (const auto& candidate : kPhases) {
    if (candidate.raw == raw) return candidate.phase;
  }
  return std::nullopt;
}

std::string_view JixCycleVisualPhases::title(JixCycleVisualPhase phase) { return row(phase).title; }

int JixCycleVisualPhases::step(JixCycleVisualPhase phase) { return row(phase).step; }

// For example, before 1000, cost 100 and payout 250 are valid only with after 1150 and net 150. A
// cost of zero is never valid.
bool JixVisualRound::valid() const {
  if (id.empty() || game.empty() || serial.empty() || settledAt < 1) return false;
  if (!inAmountRange(before) || !inAmountRange(after) || !inAmountRange(cost) || !inAmountRange(payout)) return false;
  // With every amount inside the range above these sums cannot overflow.
  return cost != 0 && before - cost + payout == after && net == payout - cost;
}

// The reader's spin id becomes the serial and isGameSerial is false; freeGame is true when any
// free games were awarded.
JixVisualRound JixVisualRound::from(const ReaderRecord& record) {
  return {.id = record.id(),
          .game = record.game,
          .room = record.room,
          .serial = record.spinId,
          .before = record.before,
          .after = record.after,
          .cost = record.cost,
          .payout = record.payout,
          .net = record.net,
          .freeGame = record.freeAwarded > 0,
          .settledAt = record.settledAt,
          .isGameSerial = false};
}

// The serial is lastSerial when present, and isGameSerial records that choice; RSG rounds carry no
// room.
JixVisualRound JixVisualRound::from(const RsgRecordedRound& record) {
  return {.id = record.id(),
          .game = record.game,
          .room = std::nullopt,
          .serial = record.lastSerial.value_or(record.serial),
          .before = record.before,
          .after = record.after,
          .cost = record.cost,
          .payout = record.payout,
          .net = record.net,
          .freeGame = record.freeGame,
          .settledAt = record.settledAt,
          .isGameSerial = record.lastSerial.has_value()};
}

// Filtering runs before sorting and deduplication, so an invalid copy cannot displace a valid
// round with the same id. When a room is given, a round without a room is dropped too. stable_sort
// keeps the input order for equal keys, erase_if with `seen` keeps the first round of each id, and
// the final erase trims from the front, which leaves the newest kMaxRounds.
std::vector<JixVisualRound> JixGameVisualSnapshot::scoped(std::vector<JixVisualRound> rounds, const std::string& game,
                                                          const std::optional<std::string>& room) {
  std::erase_if(rounds, [&](const JixVisualRound& round) {
    if (!round.valid() || round.game != game) return true;
    return room && round.room != room;
  });
  std::stable_sort(rounds.begin(), rounds.end(), [](const JixVisualRound& left, const JixVisualRound& right) {
    if (left.settledAt != right.settledAt) return left.settledAt < right.settledAt;
    return left.id < right.id;
  });
  std::set<std::string, std::less<>> seen;
  std::erase_if(rounds, [&](const JixVisualRound& round) { return !seen.insert(round.id).second; });
  if (rounds.size() > kMaxRounds) rounds.erase(rounds.begin(), rounds.end() - kMaxRounds);
  return rounds;
}

// Returns this snapshot only when a game is detected and it equals this snapshot's game. Otherwise
// it returns an empty snapshot that carries the detected game (possibly none), no rounds and the
// waiting title.
JixGameVisualSnapshot JixGameVisualSnapshot::matchingDetectedGame(const std::optional<std::string>& detected) const {
  if (detected && detected == game) return *this;
  JixGameVisualSnapshot waiting;
  waiting.game = detected;
  waiting.title = "等待遊戲";
  return waiting;
}

// The last kRecentRounds rounds, or all of them when there are fewer.
std::vector<JixVisualRound> JixGameVisualSnapshot::recent() const {
  const auto first = rounds.size() > kRecentRounds ? rounds.end() - kRecentRounds : rounds.begin();
  return {first, rounds.end()};
}

std::int64_t JixGameVisualSnapshot::recentNet() const {
  std::int64_t sum = 0;
  // Twenty valid nets of at most a trillion cents each cannot overflow.
  for (const auto& round : recent()) sum += round.net;
  return sum;
}

// The running sum of net in whole currency units, starting from a zero point, so n rounds give n+1
// points. For example, nets of 150 and -100 cents give 0, 1.5 and 0.5. No rounds give an empty
// trace.
std::vector<double> JixGameVisualSnapshot::trace() const {
  const auto recentRounds = recent();
  if (recentRounds.empty()) return {};
  std::vector<double> points{0.0};
  std::int64_t running = 0;
  for (const auto& round : recentRounds) {
    running += round.net;
    points.push_back(static_cast<double>(running) / 100.0);
  }
  return points;
}

std::string JixGameVisualSnapshot::phaseTitle() const {
  // Being connected while the ledger does not follow gets its own title, so the user can tell this
  // case apart from plain waiting.
  if (phase == JixCycleVisualPhase::waiting && connected && !ledgerReady) return "畫面已同步，等待紀錄連線";
  // The free-games title shows the remaining count only when it is known.
  if (phase == JixCycleVisualPhase::freeGames && freeRemaining) {
    return "免費局剩餘 " + std::to_string(*freeRemaining) + " 次";
  }
  return std::string(JixCycleVisualPhases::title(phase));
}

// The text exists only while a round is in play, in free games or under review, which are the
// phases whose payout is not yet settled.
std::optional<std::string> JixGameVisualSnapshot::pendingPayoutText() const {
  switch (phase) {
    case JixCycleVisualPhase::playing:
    case JixCycleVisualPhase::freeGames: return "本輪派彩 待結算";
    case JixCycleVisualPhase::review: return "本輪派彩 待核對";
    default: return std::nullopt;
  }
}

namespace {

// The records of one game from which the snapshot's newest rounds come: the ledger may hold 50,000
// of them, and converting and sorting them all every second would cost more than the dock's whole
// second. The snapshot orders rounds by settle time, then id (the serial, within one game); the
// ledger's ids are unique, so its newest rounds lie among the records last in that order. The
// ledger keeps its records in that order as a rule, so they are its tail; otherwise they are
// picked out without sorting the rest. Twice the snapshot's cap leaves room for records that the
// round's own validity check refuses; when too many are refused, every record is taken.
std::vector<const RsgRecordedRound*> newestCandidates(std::span<const RsgRecordedRound* const> records,
                                                      std::size_t count) {
  const auto before = [](const RsgRecordedRound* left, const RsgRecordedRound* right) {
    if (left->settledAt != right->settledAt) return left->settledAt < right->settledAt;
    return left->serial < right->serial;
  };
  if (records.size() <= count) return {records.begin(), records.end()};
  // When the records are already in order, the tail is taken directly and the only extra cost is
  // the linear is_sorted check.
  if (std::is_sorted(records.begin(), records.end(), before)) return {records.end() - count, records.end()};
  std::vector<const RsgRecordedRound*> all(records.begin(), records.end());
  // nth_element moves the `count` largest records to the end in no particular order; scoped()
  // sorts them later.
  std::nth_element(all.begin(), all.end() - count, all.end(), before);
  return {all.end() - count, all.end()};
}

}  // namespace

// First converts only 2 × kMaxRounds candidates. If fewer than kMaxRounds survive scoping and some
// records were left out, every record is converted and scoped, so refused rounds cannot shorten
// the list while older valid ones exist.
std::vector<JixVisualRound> JixGameVisualFactory::newestRsgRounds(std::span<const RsgRecordedRound* const> records,
                                                                  const std::string& game) {
  const auto candidates = newestCandidates(records, 2 * JixGameVisualSnapshot::kMaxRounds);
  std::vector<JixVisualRound> converted;
  converted.reserve(candidates.size());
  for (const RsgRecordedRound* record : candidates) converted.push_back(JixVisualRound::from(*record));
  auto rounds = JixGameVisualSnapshot::scoped(std::move(converted), game, std::nullopt);
  if (rounds.size() < JixGameVisualSnapshot::kMaxRounds && candidates.size() < records.size()) {
    // clear() puts the moved-from vector into a known empty state before it is filled again.
    converted.clear();
    for (const RsgRecordedRound* record : records) converted.push_back(JixVisualRound::from(*record));
    rounds = JixGameVisualSnapshot::scoped(std::move(converted), game, std::nullopt);
  }
  return rounds;
}

namespace {

JixGameVisualSnapshot fromRsg(const RoomScoutStore& rooms, const RsgRoundStore& rsg, const std::string& game) {
  // The HUD counts as visible only when Thor is connected and reports a HUD. The ledger follows
  // only when, in addition, the RSG store is hooked to this same game.
  const bool hudVisible = rooms.thorConnected() && rooms.thorHUD().has_value();
  const bool follows = hudVisible && rsg.hooked() && rsg.activeGame() == game;

  JixGameVisualSnapshot snapshot;
  snapshot.rounds = JixGameVisualFactory::newestRsgRounds(rsg.verifiedRecent30(game), game);
  // Decides between recorded and ready: a kept round settled at or after the observation epoch
  // means a round finished during this observation.
  const bool settledSinceEpoch = std::any_of(snapshot.rounds.begin(), snapshot.rounds.end(), [&](const auto& round) {
    return round.settledAt >= rsg.observationEpoch();
  });

  using enum JixCycleVisualPhase;
  // The checks run in priority order: unsupported, then a save failure or a review in progress,
  // then the connection, then following, then running. Without a HUD, offline means Thor was seen
  // before, and waiting means it never was.
  if (rooms.state() == "unsupported") {
    snapshot.phase = unsupported;
  } else if (rsg.saveFailed() || (rsg.reviewGame() && rsg.phase() == "review")) {
    snapshot.phase = review;
  } else if (!hudVisible) {
    snapshot.phase = rooms.thorLastSeen() ? offline : waiting;
  } else if (!follows) {
    snapshot.phase = waiting;
  } else if (rsg.phase() == "running") {
    snapshot.phase = rsg.pendingFreeGame() ? freeGames : playing;
  } else {
    snapshot.phase = settledSinceEpoch ? recorded : ready;
  }

  snapshot.game = game;
  snapshot.title = rooms.title();
  snapshot.connected = hudVisible;
  snapshot.ledgerReady = follows;
  // HUD values are copied only while the HUD is visible; otherwise they keep the snapshot's
  // defaults.
  if (hudVisible) {
    const auto& hud = *rooms.thorHUD();
    snapshot.balance = hud.balance;
    snapshot.stake = hud.stake;
    snapshot.displayWin = hud.displayWin;
    snapshot.mode = hud.mode;
  }
  if (follows) snapshot.currentCost = rsg.pendingCost();
  snapshot.historyNeedsReview = rsg.historyNeedsReview(game);
  return snapshot;
}

JixGameVisualSnapshot fromCompanion(const GameCompanionStore& companion, const RoomScoutStore& rooms) {
  std::optional<std::string> game = rooms.game();
  if (!game) game = companion.game();
  if (!game) game = companion.reviewGame();
  // The game comes from the room scout, then the companion's game, then its review game. Live
  // means connected with the companion's own game equal to that choice.
  const bool live = companion.connected() && companion.game() == game;
  const auto& current = companion.current();
  const auto& state = companion.state();

  JixGameVisualSnapshot snapshot;
  // The list follows the reader's current room even while its values are not live, so the
  // records of the room last played stay in view during a short outage.
  if (game && companion.game() == game && current) {
    std::vector<JixVisualRound> converted;
    for (const auto& record : companion.verifiedRecords(*game, current->room)) {
      converted.push_back(JixVisualRound::from(record));
    }
    snapshot.rounds = JixGameVisualSnapshot::scoped(std::move(converted), *game, current->room);
  }

  using enum JixCycleVisualPhase;
  const auto& pending = companion.pending();
  // A save failure outranks even unsupported. A review pending for this game outranks stale and
  // not live, so a review stays visible through an outage.
  if (companion.saveFailed()) {
    snapshot.phase = review;
  } else if (state == "unsupported") {
    snapshot.phase = unsupported;
  } else if (game && companion.reviewGame() == game) {
    snapshot.phase = review;
  } else if (state == "stale") {
    snapshot.phase = offline;
  } else if (!live) {
    snapshot.phase = waiting;
  } else if (state == "review" || (pending && pending->needsReview)) {
    snapshot.phase = review;
  } else if (state == "joining") {
    snapshot.phase = waiting;
  } else if (current && current->freeActive) {
    snapshot.phase = freeGames;
  } else if (state == "running") {
    snapshot.phase = playing;
  } else if (companion.totals().count >= 1 && !snapshot.rounds.empty()) {
    snapshot.phase = recorded;
  } else {
    snapshot.phase = ready;
  }

  const auto& profiles = GameCompanionStore::profiles();
  const auto profile = game ? profiles.find(*game) : profiles.end();
  snapshot.game = game;
  // The title comes from the static profile table; an unknown or missing game gets the waiting
  // title.
  snapshot.title = profile != profiles.end() ? profile->second.title : "等待遊戲";
  snapshot.connected = live;
  // While joining, the dashboard counts as connected but the ledger not ready, which phaseTitle()
  // shows as synced but waiting.
  snapshot.ledgerReady = live && state != "joining";
  if (live && current) {
    snapshot.room = current->room;
    snapshot.balance = current->balance;
    snapshot.stake = current->stake;
    snapshot.displayWin = current->displayWin;
    snapshot.freeRemaining = current->freeRemaining;
  }
  if (live && pending) snapshot.currentCost = pending->cost;
  // With no game, no history review is reported.
  snapshot.historyNeedsReview = game && companion.historyNeedsReview(*game);
  return snapshot;
}

}  // namespace

JixGameVisualSnapshot JixGameVisualFactory::make(const GameCompanionStore& companion, const RoomScoutStore& rooms,
                                                 const RsgRoundStore& rsg) {
  // The RSG path needs both Thor and a room-scout game; every other case falls back to the
  // companion ledger.
  if (rooms.isThor() && rooms.game()) return fromRsg(rooms, rsg, *rooms.game());
  return fromCompanion(companion, rooms);
}

}  // namespace jix::slots
