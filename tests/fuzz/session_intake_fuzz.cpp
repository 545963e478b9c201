// Reader messages through the session's routing into the stores that take them (the baccarat
// store, the room scout, the public asset inventory, the slot companion ledger, the RSG ledger and
// the symbol store): any sequence of bodies from any of the frames below is taken or refused
// without a crash.
//
// Input: one byte choosing the frame, then message bodies separated by NUL bytes (a body is JSON
// text, which never holds a raw NUL byte). Each body is delivered in turn to a fresh session, so a
// crash reproduces from its input alone. "{N}" in a body stands for the web view's nonce and "{T}"
// for the time it is sent, in milliseconds.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/browser_session.hpp"
#include "app/browser_session_test_access.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "slots/store/rsg_source_policy.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/fake_engine_port.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix {

namespace {

using platform::web::FrameInfo;
using platform::web::WebViewId;

class FixedProfile final : public ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return "0123456789abcdef01234567"; }
};

// A game window at `page` with a reader in the frame at `frame`.
struct Scene {
  const char* page;
  const char* frame;
  bool mainFrame;
  // The RSG source check of the page's game already passed.
  bool rsgVerified = false;
};

const Scene kScenes[] = {
    {"https://t9-legacy.example/VideoBaccarat/index.html", "https://t9-legacy.example/VideoBaccarat/index.html", true},
    {"https://t9-legacy.example/", "https://t9-legacy.example/", true},
    {"https://t9-legacy.example/", "https://t9-legacy.example/VideoBaccarat/index.html", false},
    {"https://dg.example/ddnewpc/index.html", "https://dg.example/ddnewpc/index.html", true},
    {"https://portal.example/", "https://dg.example/ddnewpc/index.html", false},
    {"https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor",
     "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor", true, true},
    {"https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor",
     "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor", true, false},
    {"https://thor.example/", "https://thor.example/", true},
    {"https://atg-game.example/egames/seth/index.html?gn=golden-seth",
     "https://atg-game.example/egames/seth/index.html?gn=golden-seth", true},
    {"https://portal.example/", "https://atg-game.example/egames/seth/index.html?gn=golden-seth", false},
    {"https://t9-legacy.example:8443/", "https://t9-legacy.example:8443/", true},
};
constexpr std::size_t kMaxMessages = 64;

FrameInfo frameAt(WebViewId view, const std::string& url, bool mainFrame) {
  FrameInfo info;
  info.frame = {view, mainFrame ? 1U : 2U};
  info.isMainFrame = mainFrame;
  info.url = url;
  info.securityOrigin = platform::web::SecurityOrigin::fromUrl(url).value_or(platform::web::SecurityOrigin{});
  return info;
}

}  // namespace
}  // namespace jix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jix;
  if (size == 0) return 0;
  const Scene& scene = kScenes[data[0] % std::size(kScenes)];

  platform::FakeClock clock;
  platform::ManualScheduler scheduler{clock};
  platform::web::FakeEnginePort engine;
  platform::MemoryDefaults defaults;
  FixedProfile profiles;
  radar::MemoryRadarCredentialVault radarCredentials;
  fuzz::clearDirectory("session");
  BrowserSession session(engine, clock, scheduler, fuzz::shippedConfig(),
                         platform::Resources(build::kSourceResourcesDirectory), defaults, profiles,
                         fuzz::scratchDirectory() + "/session", radarCredentials);
  BrowserSessionTestAccess access(session);
  session.prepareMemberWorkspace();
  // The companion ledger reads the profile on its writer: the messages below meet the loaded one.
  session.companion().flushSaves();

  const WebViewId portal = session.makeWebView();
  engine.setViewState(portal, {"https://portal.example/", "", 1.0, false}, platform::web::ViewStateField::url);
  access.setPortal(portal);
  session.activate(portal);
  const WebViewId game = session.makeWebView();
  engine.setViewState(game, {scene.page, "", 1.0, false}, platform::web::ViewStateField::url);
  access.setGameWindow(true);
  access.addPortalChild(game);
  session.activate(game);
  const FrameInfo from = frameAt(game, scene.frame, scene.mainFrame);
  if (scene.rsgVerified) {
    access.verifiedRsgOrigins()[game] =
        slots::RsgSourcePolicy::verificationKey("https://" + from.securityOrigin.host, "PowerOfThor");
  }
  const std::string nonce = access.readerNonces().at(game);

  for (auto& body : fuzz::messageBodies(fuzz::text(data + 1, size - 1), kMaxMessages, nonce)) {
    (void)engine.deliver({"jixReader", game, from, fuzz::stamped(std::move(body), clock.nowMs())});
    scheduler.advanceMs(250);
  }
  return 0;
}
