#include "slots/store/slot_ledger_intake.hpp"

#include <cmath>

#include "platform/money.hpp"
#include "slots/store/slot_ledger_journal.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;
namespace reader = platform::web::reader;

constexpr std::int64_t kMaxTotalsCount = 1'000;
// Totals are the reader's sums over a session; a signed figure beyond this is no game's.
constexpr double kMaxTotalsUnits = 1e13;
// A balance, stake or win shown by a machine lies below this many currency units.
constexpr double kMaxShownUnits = 1e10;
constexpr std::int64_t kMaxFreeGames = 9'999;

bool shownAmount(double value) { return std::isfinite(value) && value >= 0 && value < kMaxShownUnits; }

bool totalsAmount(double value) { return std::isfinite(value) && std::fabs(value) < kMaxTotalsUnits; }

bool validCurrent(const ReaderCurrent& current, const std::string& game) {
  if (!shownAmount(current.balance) || !shownAmount(current.stake) || !shownAmount(current.displayWin)) return false;
  if (current.stake <= 0) return false;
  if (!isSlotRoom(current.room)) return false;
  if (!current.spinId.empty() && !isSlotSpinId(game, current.spinId)) return false;
  if (current.freeRemaining) {
    if (*current.freeRemaining < 0 || *current.freeRemaining > kMaxFreeGames) return false;
  } else if (current.freeActive) {
    return false;
  }
  if (current.spinStatus && *current.spinStatus != "idle" && *current.spinStatus != "spining") return false;
  return !current.multiplier || (std::isfinite(*current.multiplier) && *current.multiplier >= 0);
}

bool validPending(const ReaderPending& pending, const std::string& game, std::int64_t checkedAt) {
  if (pending.freeAwarded < 0 || pending.freeAwarded > kMaxFreeGames) return false;
  if (!shownAmount(pending.displayWin)) return false;
  if (pending.cost && !platform::money::isPositiveAmount(*pending.cost)) return false;
  if (pending.room && !isSlotRoom(*pending.room)) return false;
  if (pending.startedAt && (*pending.startedAt <= 0 || *pending.startedAt > checkedAt)) return false;
  return !pending.spinId || pending.spinId->empty() || isSlotSpinId(game, *pending.spinId);
}

}  // namespace

std::string_view name(SlotLedgerRefusal refusal) {
  switch (refusal) {
    case SlotLedgerRefusal::tooLarge: return "too-large";
    case SlotLedgerRefusal::undecodable: return "undecodable";
    case SlotLedgerRefusal::channel: return "channel";
    case SlotLedgerRefusal::nonce: return "nonce";
    case SlotLedgerRefusal::game: return "game";
    case SlotLedgerRefusal::origin: return "origin";
    case SlotLedgerRefusal::version: return "version";
    case SlotLedgerRefusal::state: return "state";
    case SlotLedgerRefusal::frameID: return "frame-id";
    case SlotLedgerRefusal::tooManyRecords: return "too-many-records";
    case SlotLedgerRefusal::clockSkew: return "clock-skew";
    case SlotLedgerRefusal::totals: return "totals";
    case SlotLedgerRefusal::otherFrame: return "other-frame";
    case SlotLedgerRefusal::outOfOrder: return "out-of-order";
    case SlotLedgerRefusal::current: return "current";
    case SlotLedgerRefusal::pending: return "pending";
  }
  return "unknown";
}

bool SlotLedgerIntake::isReaderState(std::string_view state) {
  return state == "waiting" || state == "ready" || state == "running" || state == "joining" || state == "review" ||
         state == "stale" || state == "unsupported";
}

bool SlotLedgerIntake::isInactiveState(std::string_view state) {
  return state == "waiting" || state == "stale" || state == "review" || state == "joining" || state == "unsupported";
}

SlotLedgerIntakeResult SlotLedgerIntake::check(const json::Value& body, std::string_view origin,
                                               std::string_view expectedNonce,
                                               const std::map<std::string, std::string>& origins,
                                               const SlotLedgerIntakeContext& context) {
  // The size is counted on the canonical form, so that white space or key order chosen by the
  // page cannot move a message across the limit.
  if (!body.is_object()) return SlotLedgerRefusal::undecodable;
  if (json::canonicalSize(body) > kMaxMessageBytes) return SlotLedgerRefusal::tooLarge;
  auto decoded = ReaderPacket::decode(body);
  if (!decoded) return SlotLedgerRefusal::undecodable;
  ReaderPacket& packet = *decoded;
  if (packet.channel != kChannel) return SlotLedgerRefusal::channel;
  // An empty or malformed nonce of our own would let any page that guessed it through.
  if (packet.nonce != expectedNonce || !reader::isNonce(expectedNonce)) return SlotLedgerRefusal::nonce;
  const auto& profiles = slotLedgerProfiles();
  const auto profile = profiles.find(packet.game);
  if (profile == profiles.end()) return SlotLedgerRefusal::game;
  // The origin is the engine's, not the message's: a frame of another site cannot pass as a game.
  const auto configured = origins.find(packet.game);
  if (configured == origins.end() || configured->second.empty() || configured->second != origin) {
    return SlotLedgerRefusal::origin;
  }
  if (packet.version != profile->second.version) return SlotLedgerRefusal::version;
  if (!isReaderState(packet.state)) return SlotLedgerRefusal::state;
  if (!reader::isAlphanumericFrameID(packet.frameID)) return SlotLedgerRefusal::frameID;
  if (packet.records.size() > kMaxRecordsPerPacket) return SlotLedgerRefusal::tooManyRecords;
  // Compared as decimals: the reader's integer may lie anywhere in int64.
  if (!reader::isWithinClockSkew(static_cast<double>(packet.checkedAt), context.now)) {
    return SlotLedgerRefusal::clockSkew;
  }
  if (packet.totals.count < 0 || packet.totals.count > kMaxTotalsCount) return SlotLedgerRefusal::totals;
  if (!totalsAmount(packet.totals.cost) || !totalsAmount(packet.totals.payout) || !totalsAmount(packet.totals.net)) {
    return SlotLedgerRefusal::totals;
  }
  if (context.sourceFrame) {
    if (*context.sourceFrame != packet.frameID) {
      // Two readers of one page must not take turns: another frame waits until ours falls silent.
      if (context.now - context.lastReceivedMs < kFrameTakeoverMs) return SlotLedgerRefusal::otherFrame;
    } else if (packet.checkedAt < context.lastCheckedAt) {
      return SlotLedgerRefusal::outOfOrder;
    }
  }
  if (!packet.current) {
    if (packet.state != "unsupported" && packet.state != "waiting") return SlotLedgerRefusal::current;
  } else if (!validCurrent(*packet.current, packet.game)) {
    return SlotLedgerRefusal::current;
  }
  if (packet.pending && !validPending(*packet.pending, packet.game, packet.checkedAt)) {
    return SlotLedgerRefusal::pending;
  }
  return std::move(*decoded);
}

}  // namespace jix::slots
