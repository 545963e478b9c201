#include <algorithm>
#include <array>
#include <exception>

#include "platform/text.hpp"
#include "slots/store/room_scout_store.hpp"

// The Power-of-Thor display intake: readings from an RSG game frame (decoded whole) and from the
// fixed Power-of-Thor site (read key by key), and the display part of the one-second clock.
namespace jix::slots {

namespace {

namespace json = platform::json;
using Verdict = RoomScoutVerdict;

constexpr std::int64_t kRsgAdapterVersion = 2;
constexpr std::int64_t kSiteAdapterVersion = 1;

constexpr std::array<std::string_view, 3> kReaderStates{"waiting", "ready", "unsupported"};
constexpr std::array<std::string_view, 7> kReaderStages{
    "waiting-system", "waiting-config", "waiting-ui", "waiting-version", "waiting-values", "ready", "unsupported"};

}  // namespace

bool RoomScoutStore::receiveThor(const json::Value& body, const std::string& origin, const std::string& expectedNonce,
                                 const std::optional<std::string>& frameURL) {
  return receiveThorReading(body, origin, expectedNonce, frameURL) == Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::receiveThorReading(const json::Value& body, const std::string& origin,
                                                    const std::string& expectedNonce,
                                                    const std::optional<std::string>& frameURL) {
  // A nonce the session never issued would let any body that repeats it through.
  if (!platform::web::reader::isNonce(expectedNonce)) return Verdict::badExpectedNonce;
  const std::int64_t now = clock_.nowMs();
  if (rsgPolicy_.isGameOrigin(origin)) return receiveRsgReading(body, origin, expectedNonce, frameURL, now);
  return receiveSiteReading(body, origin, expectedNonce, now);
}

RoomScoutVerdict RoomScoutStore::receiveRsgReading(const json::Value& body, const std::string& origin,
                                                   const std::string& expectedNonce,
                                                   const std::optional<std::string>& frameURL, std::int64_t now) {
  const auto profile = rsgPolicy_.profile(frameURL, origin);
  if (!profile) return Verdict::notGameFrame;
  if (!body.is_object()) return Verdict::notObject;
  if (json::canonicalSize(body) > kMaxThorMessageBytes) return Verdict::tooLarge;
  ThorHUDEvent event;
  try {
    event = ThorHUDEvent::fromJson(body);
  } catch (const std::exception&) {
    return Verdict::notAnEvent;
  }
  if (event.channel != kThorChannel) return Verdict::wrongChannel;
  if (event.adapterVersion != kRsgAdapterVersion) return Verdict::wrongAdapter;
  if (event.nonce != expectedNonce) return Verdict::wrongNonce;
  // The frame's address names the game; the message must not name another.
  if (event.game != profile->game) return Verdict::wrongGame;
  // The display reader can see the screen, never a settlement or a room's history: a message
  // claiming either comes from something else.
  if (event.settlementVerified || event.roomHistoryAvailable) return Verdict::claimsHistory;
  if (!platform::web::reader::isAlphanumericFrameID(event.frameID)) return Verdict::badFrameID;
  if (!platform::web::reader::isWithinClockSkew(static_cast<double>(event.checkedAt), now)) return Verdict::clockSkew;
  if (!isOneOf(event.state, kReaderStates)) return Verdict::badReading;
  if (event.diagnosticStage && !isOneOf(*event.diagnosticStage, kReaderStages)) return Verdict::badReading;
  static const platform::text::Pattern kVersion("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}");
  if (event.gameVersion && !kVersion.matches(*event.gameVersion)) return Verdict::badReading;
  const bool ready = event.state == "ready";
  if (event.readerReady != ready) return Verdict::badReading;
  if (ready) {
    // Values are shown only for the one game version whose display the reader was made for.
    if (event.gameVersion != profile->version) return Verdict::wrongVersion;
    if (!event.current || !event.current->valid()) return Verdict::badReading;
  } else if (event.current) {
    return Verdict::badReading;
  }
  if (content_.sourceFrame && *content_.sourceFrame != event.frameID && content_.thorLastSeen &&
      now - *content_.thorLastSeen < kSourceSilenceMs) {
    return Verdict::otherSourceLive;
  }
  auto batch = changes_.batch();
  if (content_.game != event.game) {
    clearContent();
    content_.game = event.game;
  }
  content_.sourceFrame = event.frameID;
  content_.thorConnected = event.readerReady;
  content_.thorLastSeen = now;
  content_.thorHUD = event.current;
  content_.thorOrigin = origin;
  content_.thorVersion = event.gameVersion;
  content_.thorReaderStage = event.diagnosticStage;
  content_.state = event.state == "unsupported" ? "unsupported" : "waiting";
  markChanged();
  return Verdict::accepted;
}

RoomScoutVerdict RoomScoutStore::receiveSiteReading(const json::Value& body, const std::string& origin,
                                                    const std::string& expectedNonce, std::int64_t now) {
  if (sites_.thorSiteOrigin.empty() || origin != sites_.thorSiteOrigin) return Verdict::wrongOrigin;
  if (!body.is_object()) return Verdict::notObject;
  // The site's reader sends a plain dictionary that is read key by key rather than decoded, but
  // it is bounded like the frame's reading: a page must not make the store measure or walk a
  // body of any size.
  if (json::canonicalSize(body) > kMaxThorMessageBytes) return Verdict::tooLarge;
  std::string frameID;
  bool readerReady = false;
  try {
    const json::ObjectReader reader(body);
    if (reader.requireString("channel") != kThorChannel) return Verdict::wrongChannel;
    if (reader.requireString("nonce") != expectedNonce) return Verdict::wrongNonce;
    if (reader.requireString("game") != kThorGame) return Verdict::wrongGame;
    if (reader.requireInt("adapterVersion") != kSiteAdapterVersion) return Verdict::wrongAdapter;
    if (reader.requireBool("settlementVerified") || reader.requireBool("roomHistoryAvailable")) {
      return Verdict::claimsHistory;
    }
    frameID = reader.requireString("frameID");
    if (!isReaderFrameID(frameID)) return Verdict::badFrameID;
    if (!platform::web::reader::isWithinClockSkew(reader.requireDouble("checkedAt"), now)) return Verdict::clockSkew;
    readerReady = reader.requireBool("readerReady");
  } catch (const std::exception&) {
    return Verdict::notAnEvent;
  }
  auto batch = changes_.batch();
  if (content_.game != kThorGame) {
    clearContent();
    content_.game = std::string(kThorGame);
  }
  content_.sourceFrame = std::move(frameID);
  content_.thorConnected = readerReady;
  content_.thorLastSeen = now;
  content_.state = "waiting";
  content_.thorHUD.reset();
  content_.thorVersion.reset();
  content_.thorReaderStage.reset();
  content_.thorOrigin = origin;
  markChanged();
  return Verdict::accepted;
}

void RoomScoutStore::refreshClock() {
  auto batch = changes_.batch();
  const std::int64_t now = clock_.nowMs();
  // A display that has gone quiet is shown as disconnected, but the time it was last seen stays,
  // so a page can tell a display that went silent from one never seen.
  if (isThor() && content_.thorLastSeen && now - *content_.thorLastSeen > kDisplaySilenceMs) {
    content_.thorConnected = false;
    content_.thorHUD.reset();
  }
  dropUnlistedSelection();
  // Freshness, the list and the texts depend on the time even when no field changed.
  markChanged();
}

}  // namespace jix::slots
