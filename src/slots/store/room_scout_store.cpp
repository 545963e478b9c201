/*
 * Takes the room reader's events into one in-memory scan owned by one game frame, and answers
 * title and control questions about it. receiveRoomEvent first runs checkRoomEvent, which checks
 * shape, size, channel, nonce, game, origin, version, frame id, clock and ownership, in that
 * order. It then hands the event to one take method chosen by kind. Only an accepted event renews
 * the owner frame and time and marks a change, inside one batch. The take methods share content_.
 * A room-scan sets the scan id before catalogue pages can land, and details need a complete
 * catalogue.
 */
#include "slots/store/room_scout_store.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_set>
#include <utility>

#include "platform/text.hpp"
#include "slots/store/game_companion_store.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;
using Verdict = RoomScoutVerdict;

// The only scan states and reasons a room-scan event may carry; anything else is badScan.
constexpr std::array<std::string_view, 9> kScanStates{"waiting", "catalogue", "scanning", "complete",   "partial",
                                                      "paused",  "cooldown",  "error",    "unsupported"};
constexpr std::array<std::string_view, 11> kScanReasons{
    "picker", "connection", "response", "manual", "version", "busy", "auth", "rate", "timeout", "invalid", "network"};

// Unlike the messages' helper, an absent value fails here, so takeScan demands every counter it
// checks.
bool isWithin(const std::optional<std::int64_t>& value, std::int64_t lowest, std::int64_t highest) {
  return value && *value >= lowest && *value <= highest;
}

// Counts Unicode code points rather than bytes, so a three-byte character counts once against the
// limit.
bool hasCharacters(std::string_view text, std::size_t lowest, std::size_t highest) {
  const std::size_t count = platform::text::codePointCount(text);
  return count >= lowest && count <= highest;
}

}  // namespace

bool RoomScoutStore::isReaderFrameID(std::string_view frameID) {
  return hasCharacters(frameID, 1, kMaxFrameIDCharacters);
}

// Maps each supported companion game to the origin its frames must post from; two of the games
// share one origin. An empty configured origin makes that game's events fail with wrongOrigin.
RoomScoutSites RoomScoutSites::from(const platform::SiteConfig& sites) {
  return {{{"golden-seth", sites.atgGameOrigin},
           {"egyptian-mythology", sites.atgGameOrigin},
           {"sl2602", sites.thirdSlotGameOrigin}},
          sites.thorSiteOrigin,
          sites.rsgGameWebOriginPattern};
}

// Gives "unknown" only for a value outside the enum.
std::string_view name(RoomScoutVerdict verdict) {
  switch (verdict) {
    case Verdict::accepted: return "accepted";
    case Verdict::badExpectedNonce: return "badExpectedNonce";
    case Verdict::notObject: return "notObject";
    case Verdict::tooLarge: return "tooLarge";
    case Verdict::notAnEvent: return "notAnEvent";
    case Verdict::wrongChannel: return "wrongChannel";
    case Verdict::wrongNonce: return "wrongNonce";
    case Verdict::wrongGame: return "wrongGame";
    case Verdict::wrongOrigin: return "wrongOrigin";
    case Verdict::wrongVersion: return "wrongVersion";
    case Verdict::badFrameID: return "badFrameID";
    case Verdict::clockSkew: return "clockSkew";
    case Verdict::otherSourceLive: return "otherSourceLive";
    case Verdict::unknownKind: return "unknownKind";
    case Verdict::badDiagnostic: return "badDiagnostic";
    case Verdict::badScan: return "badScan";
    case Verdict::completeNotShown: return "completeNotShown";
    case Verdict::notSameSource: return "notSameSource";
    case Verdict::noScan: return "noScan";
    case Verdict::badRows: return "badRows";
    case Verdict::wrongTotal: return "wrongTotal";
    case Verdict::scanMismatch: return "scanMismatch";
    case Verdict::badCatalogue: return "badCatalogue";
    case Verdict::catalogueOpen: return "catalogueOpen";
    case Verdict::badDetail: return "badDetail";
    case Verdict::notGameFrame: return "notGameFrame";
    case Verdict::wrongAdapter: return "wrongAdapter";
    case Verdict::claimsHistory: return "claimsHistory";
    case Verdict::badReading: return "badReading";
  }
  return "unknown";
}

RoomScoutStore::RoomScoutStore(platform::Clock& clock, RoomScoutSites sites)
    : clock_(clock), sites_(std::move(sites)), rsgPolicy_(sites_.rsgGameWebOriginPattern) {}

// The bool form of receiveRoomEvent, for callers that need no verdict.
bool RoomScoutStore::receive(const json::Value& body, const std::string& origin, const std::string& expectedNonce) {
  return receiveRoomEvent(body, origin, expectedNonce) == Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::checkRoomEvent(const json::Value& body, const std::string& origin,
                                                const std::string& expectedNonce, std::int64_t now,
                                                RoomEvent& event) const {
  // The size is counted on the canonical encoding before anything is decoded, so a page cannot
  // make the store walk a huge body.
  if (!body.is_object()) return Verdict::notObject;
  if (json::canonicalSize(body) > kMaxRoomMessageBytes) return Verdict::tooLarge;
  try {
    event = RoomEvent::fromJson(body);
  } catch (const std::exception&) {
    // Any exception from decoding, not only DecodeError, becomes notAnEvent.
    return Verdict::notAnEvent;
  }
  if (event.channel != kRoomsChannel) return Verdict::wrongChannel;
  if (event.nonce != expectedNonce) return Verdict::wrongNonce;
  const auto& profiles = GameCompanionStore::profiles();
  const auto profile = profiles.find(event.game);
  const auto provider = sites_.companionOrigins.find(event.game);
  // The game must appear both in the companion profiles, which give its version, and in the
  // configured origins.
  if (profile == profiles.end() || provider == sites_.companionOrigins.end()) return Verdict::wrongGame;
  // The engine's origin of the frame decides; the message cannot name its own.
  if (provider->second.empty() || origin != provider->second) return Verdict::wrongOrigin;
  if (event.version != profile->second.version) return Verdict::wrongVersion;
  if (!isReaderFrameID(event.frameID)) return Verdict::badFrameID;
  // checkedAt comes from the reader's clock. An event too far from the store's now is refused
  // before any content is touched.
  if (!platform::web::reader::isWithinClockSkew(static_cast<double>(event.checkedAt), now)) return Verdict::clockSkew;
  // The owner keeps the store while it keeps posting; a second scanner takes over only after the
  // owner has gone quiet, so two tabs of the same game cannot interleave their scans.
  if (content_.sourceFrame && *content_.sourceFrame != event.frameID &&
      now - content_.lastReceived < kSourceSilenceMs) {
    // Example: after frame A posts at time t, frame B is refused until t + kSourceSilenceMs; frame
    // A itself is never refused here.
    return Verdict::otherSourceLive;
  }
  return Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::receiveRoomEvent(const json::Value& body, const std::string& origin,
                                                  const std::string& expectedNonce) {
  // now is read once, so the checks and lastReceived use the same instant.
  const std::int64_t now = clock_.nowMs();
  RoomEvent event;
  if (const Verdict verdict = checkRoomEvent(body, origin, expectedNonce, now, event); verdict != Verdict::accepted) {
    return verdict;
  }
  // The batch spans the take and the bookkeeping after it. A rejected event returns without
  // markChanged.
  auto batch = changes_.batch();
  // A kind matching none of the five branches keeps unknownKind.
  Verdict verdict = Verdict::unknownKind;
  if (event.kind == "reader-diagnostic") {
    verdict = takeDiagnostic(event);
  } else if (event.kind == "room-scan") {
    verdict = takeScan(event);
  } else if (event.kind == "rooms") {
    verdict = takeRows(event);
  } else if (event.kind == "room-catalogue") {
    verdict = takeCatalogue(event);
  } else if (event.kind == "room-detail") {
    verdict = takeDetail(event);
  }
  if (verdict != Verdict::accepted) return verdict;
  // Only an accepted event renews ownership, so an owner posting only rejected events still lets
  // another frame take over after the silence.
  content_.sourceFrame = event.frameID;
  content_.lastReceived = now;
  dropUnlistedSelection();
  markChanged();
  return Verdict::accepted;
}

void RoomScoutStore::claimSource(const std::string& game, const std::string& frameID) {
  // A re-claim by the current game and frame keeps the scan; any other pair starts from empty
  // content.
  if (content_.game == game && content_.sourceFrame == frameID) return;
  clearContent();
  content_.game = game;
  content_.sourceFrame = frameID;
}

bool RoomScoutStore::isSameSource(const RoomEvent& event) const {
  return content_.game == event.game && content_.sourceFrame == event.frameID;
}

// A valid diagnostic alone can claim the store, clearing another source's scan.
RoomScoutVerdict RoomScoutStore::takeDiagnostic(RoomEvent& event) {
  if (!event.diagnostic || !event.diagnostic->valid()) return Verdict::badDiagnostic;
  claimSource(event.game, event.frameID);
  content_.lastDiagnostic = std::move(event.diagnostic);
  return Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::takeScan(const RoomEvent& event) {
  // State, id, total, read, failed, catalogued and catalogueComplete must all be present; read,
  // failed and catalogued each lie in 0..total.
  if (!event.state || !isOneOf(*event.state, kScanStates)) return Verdict::badScan;
  if (!event.id || !hasCharacters(*event.id, 1, kMaxScanIDCharacters)) return Verdict::badScan;
  if (!isWithin(event.total, 0, kMaxRooms)) return Verdict::badScan;
  const std::int64_t total = *event.total;
  if (!isWithin(event.read, 0, total) || !isWithin(event.failed, 0, total) || !isWithin(event.catalogued, 0, total) ||
      !event.catalogueComplete) {
    return Verdict::badScan;
  }
  const bool complete = *event.state == "complete";
  // Example: total 120 with state "complete" needs read 120, failed 0 and catalogueComplete true.
  // A total of 0 can never be complete.
  if (complete && (total == 0 || *event.read != total || *event.failed != 0 || !*event.catalogueComplete)) {
    return Verdict::badScan;
  }
  if (event.reason && !isOneOf(*event.reason, kScanReasons)) return Verdict::badScan;
  if (complete) {
    // A scan is complete only when this store holds the whole catalogue and a detail of this scan
    // for every room; the reader's word alone is not enough. A frame or game that would first
    // claim the store finds it empty after the claim, so the rooms another source gathered under
    // the same scan id cannot bear out its claim.
    if (!isSameSource(event) || content_.scanID != event.id ||
        static_cast<std::int64_t>(content_.catalogue.size()) != total) {
      return Verdict::completeNotShown;
    }
    // Counts only rooms whose detail arrived under this scan id; rooms known only from list pages
    // have no scanID and do not count.
    const auto detailed = std::count_if(content_.rows.begin(), content_.rows.end(),
                                        [&](const auto& entry) { return entry.second.scanID == event.id; });
    if (detailed != total) return Verdict::completeNotShown;
  }
  claimSource(event.game, event.frameID);
  // A new scan id starts over, since the rooms, the catalogue and both selections belong to the
  // old scan. The same id keeps them, so progress events of one scan only update the counters.
  if (content_.scanID != event.id) {
    content_.rows.clear();
    content_.catalogue.clear();
    content_.catalogueSet.clear();
    content_.selectedRoom.reset();
    content_.confirmedRoom.reset();
    content_.scanID = event.id;
  }
  content_.state = *event.state;
  content_.reason = event.reason;
  content_.total = total;
  content_.read = *event.read;
  content_.failed = *event.failed;
  content_.catalogued = *event.catalogued;
  // Set only when the reader says so and the store holds exactly total numbers; for example, the
  // reader's true with 100 of 120 held stays false.
  content_.catalogueComplete =
      *event.catalogueComplete && static_cast<std::int64_t>(content_.catalogue.size()) == total;
  return Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::takeRows(const RoomEvent& event) {
  // List pages never claim the store: a scan event must have set the source and the scan id first.
  if (!isSameSource(event)) return Verdict::notSameSource;
  if (!content_.scanID) return Verdict::noScan;
  if (!event.rows || event.rows->size() > kMaxPageEntries) return Verdict::badRows;
  if (event.total != content_.total) return Verdict::wrongTotal;
  if (!RoomEvent::rowsAreValid(*event.rows)) return Verdict::badRows;
  // A number repeated within one page rejects the whole page before anything is stored. The set
  // views the event's strings for this call only.
  std::unordered_set<std::string_view> seen;
  for (const auto& row : *event.rows) {
    if (!seen.insert(row.number).second) return Verdict::badRows;
  }
  for (const auto& row : *event.rows) {
    const auto stored = content_.rows.find(row.number);
    if (stored != content_.rows.end()) {
      // A known room only gets new today figures; month figures, period and scan id from its
      // detail stay.
      stored->second.today = row.today;
      continue;
    }
    // A list page cannot bring rooms the scan does not have: once the catalogue has numbers, a
    // room outside it is left out, and the rooms never outnumber the largest scan. Without these
    // bounds a page posting ever new numbers would grow the store without limit.
    if (!content_.catalogue.empty() && !content_.catalogueSet.contains(row.number)) continue;
    if (static_cast<std::int64_t>(content_.rows.size()) >= kMaxRooms) continue;
    ScoutRoom room;
    room.number = row.number;
    room.today = row.today;
    content_.rows.emplace(row.number, std::move(room));
  }
  return Verdict::accepted;
}

// Catalogue pages must arrive in order, each offset equal to the count already held. Example with
// total 120: a page at offset 0 with 50 numbers needs done false, and a page at offset 100 with 20
// numbers ends at 120 and needs done true. A page repeating a held number is refused.
RoomScoutVerdict RoomScoutStore::takeCatalogue(const RoomEvent& event) {
  if (!isSameSource(event)) return Verdict::notSameSource;
  if (event.id != content_.scanID) return Verdict::scanMismatch;
  if (event.total != content_.total) return Verdict::wrongTotal;
  const auto held = static_cast<std::int64_t>(content_.catalogue.size());
  if (event.offset != held) return Verdict::badCatalogue;
  if (!event.numbers || event.numbers->empty() || event.numbers->size() > kMaxPageEntries ||
      !RoomEvent::numbersAreValid(*event.numbers)) {
    return Verdict::badCatalogue;
  }
  std::unordered_set<std::string_view> page;
  for (const auto& number : *event.numbers) {
    if (!page.insert(number).second || content_.catalogueSet.contains(number)) return Verdict::badCatalogue;
  }
  const std::int64_t end = held + static_cast<std::int64_t>(event.numbers->size());
  if (end > content_.total) return Verdict::badCatalogue;
  // done must be present, and true exactly on the page that reaches total.
  if (!event.done || *event.done != (end == content_.total)) return Verdict::badCatalogue;
  for (const auto& number : *event.numbers) {
    content_.catalogue.push_back(number);
    content_.catalogueSet.insert(number);
  }
  if (*event.done) {
    content_.catalogueComplete = true;
    // When the catalogue closes, rooms seen on list pages but missing from the catalogue are
    // dropped.
    std::erase_if(content_.rows, [&](const auto& entry) { return !content_.catalogueSet.contains(entry.first); });
  }
  return Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::takeDetail(const RoomEvent& event) {
  if (!isSameSource(event)) return Verdict::notSameSource;
  // Details are taken only after the catalogue is complete and only under the current scan, so
  // every stored detail belongs to a catalogued room.
  if (!content_.catalogueComplete) return Verdict::catalogueOpen;
  if (event.scanId != content_.scanID) return Verdict::scanMismatch;
  if (event.source != kDetailSource) return Verdict::badDetail;
  if (!event.number || !content_.catalogueSet.contains(*event.number)) return Verdict::badDetail;
  if (!event.today || !event.today->valid() || !event.month || !event.month->valid()) return Verdict::badDetail;
  if (event.freeGap && (*event.freeGap < 0 || *event.freeGap > kMaxFreeGap)) return Verdict::badDetail;
  if (event.monthPeriod) {
    const auto& period = *event.monthPeriod;
    // Counts code points, and an empty label is allowed.
    if (!hasCharacters(period.label, 0, kMaxPeriodLabelCharacters)) return Verdict::badDetail;
    if (period.kind != RoomPeriod::kRollingDays && period.kind != RoomPeriod::kCalendarMonth) {
      return Verdict::badDetail;
    }
  }
  // Replaces the whole row and stamps it with the event's checkedAt and scan id, which takeScan
  // counts for completion.
  content_.rows[*event.number] = ScoutRoom{*event.number, event.today,     event.month, event.monthPeriod,
                                           event.freeGap, event.checkedAt, event.scanId};
  return Verdict::accepted;
}

void RoomScoutStore::clearContent() {
  // The filter survives: it is the user's, not the scan's.
  content_ = Content{};
}

void RoomScoutStore::reset() {
  // No change is signalled when the content is already empty.
  if (content_ == Content{}) return;
  auto batch = changes_.batch();
  clearContent();
  markChanged();
}

bool RoomScoutStore::isThor() const { return content_.game && RsgSourcePolicy::profiles().contains(*content_.game); }

// RSG profiles are looked up before companion profiles; with no game, or an unknown one, the
// default title is used.
std::string RoomScoutStore::title() const {
  if (content_.game) {
    if (const auto it = RsgSourcePolicy::profiles().find(*content_.game); it != RsgSourcePolicy::profiles().end()) {
      return it->second.title;
    }
    const auto& companions = GameCompanionStore::profiles();
    if (const auto it = companions.find(*content_.game); it != companions.end()) return it->second.title;
  }
  return std::string(kDefaultTitle);
}

bool RoomScoutStore::canControl() const {
  // Control needs an owning frame, a game that is not RSG and a scan state other than
  // "unsupported".
  return content_.sourceFrame.has_value() && !isThor() && content_.state != "unsupported";
}

}  // namespace jix::slots
