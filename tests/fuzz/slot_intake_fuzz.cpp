// The room scout's and the public asset inventory's intakes on their own, without the session's
// routing in front (the session target drives them through it, far more slowly): any sequence of
// bodies from any of the frames below is taken or refused without a crash, and the list the scout
// derives from what it took can be sorted, filtered and chosen from.
//
// Input: one byte choosing the frame, then message bodies separated by NUL bytes; "{N}" stands for
// the web view's nonce and "{T}" for the time a body is sent. Each body goes to every intake, as a
// frame may post any channel.

#include <optional>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/url.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/public_assets_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "support/fakes/fake_clock.hpp"

namespace {

using namespace jix;

struct Frame {
  const char* origin;  // "https://" + the host the engine reports
  const char* url;     // empty: the frame has no address
};

const Frame kFrames[] = {
    {"https://rsg-web07.rsg.example", "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor"},
    {"https://rsg-web07.rsg.example", "https://rsg-web07.rsg.example/Web/SlotGame5?dir=GodsofWarThorVSSeth"},
    {"https://thor.example", "https://thor.example/"},
    {"https://atg-game.example", "https://atg-game.example/egames/seth/index.html?gn=golden-seth"},
    {"https://slot-three.example", "https://slot-three.example/"},
    {"https://rsg-web07.rsg.example", ""},
    {"https://evil.example", "https://evil.example/Web/SlotGame5?dir=PowerOfThor"},
};
constexpr std::size_t kMaxMessages = 64;
const std::string kNonce(48, 'e');

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Frame& frame = kFrames[data[0] % std::size(kFrames)];
  const std::string origin = frame.origin;
  const std::optional<std::string> frameAddress =
      *frame.url == '\0' ? std::nullopt : std::optional<std::string>(frame.url);
  const auto frameURL = frameAddress ? platform::Url::parse(*frameAddress) : std::nullopt;

  const auto& sites = fuzz::shippedConfig().sites();
  platform::FakeClock clock;
  slots::RoomScoutStore rooms(clock, slots::RoomScoutSites::from(sites));
  slots::PublicAssetsStore assets(clock, sites.thorSiteOrigin, sites.rsgGameWebOriginPattern);

  for (auto& text : fuzz::messageBodies(fuzz::text(data + 1, size - 1), kMaxMessages, kNonce)) {
    // The session parses every body once, with the channel's bound, before any store sees it.
    const auto body =
        platform::json::parse(fuzz::stamped(std::move(text), clock.nowMs()), platform::web::reader::kMaxMessageBytes);
    clock.advanceMs(250);
    if (!body) continue;
    (void)rooms.receive(*body, origin, kNonce);
    (void)rooms.receiveThor(*body, origin, kNonce, frameAddress);
    (void)assets.receive(*body, origin, frameURL, kNonce);
    rooms.refreshClock();
  }
  // What a user does with the list once rooms arrived.
  rooms.setSort(slots::ScoutSort::volume);
  rooms.setPeriod(slots::ScoutPeriod::today);
  rooms.setMinimumReturn("95.5");
  rooms.setMaximumReturn("1e400");
  rooms.setMinimumVolume("-1");
  if (!rooms.catalogue().empty()) rooms.choose(rooms.catalogue().front());
  return 0;
}
