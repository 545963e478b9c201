// Cost of one live-baccarat reader message along its whole road: the engine port hands it to the
// session, which checks the sender, parses the body once and routes it by channel, and the table
// store checks and merges it. The reader reports a lobby of 64 tables in turn, as the legacy
// client does several times a second; the target is at least 100,000 messages a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/profile_provider.hpp"
#include "baccarat_bench_messages.hpp"
#include "platform/build_config.hpp"
#include "platform/defaults.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/fake_engine_port.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

namespace json = jix::platform::json;
namespace web = jix::platform::web;

constexpr std::int64_t kNow = jix::bench::kBaccaratNow;
constexpr std::size_t kTables = 64;
const std::string kProfileKey = "0123456789abcdef01234567";
// Pages of the shipped site configuration: the portal, and the T9 production table page in the
// window the portal opened.
const std::string kPortal = "https://portal.example/";
const std::string kTablePage = "https://t9-legacy.example/VideoBaccarat/index.html";

class FixedProfile final : public jix::ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return kProfileKey; }
};

// The nonce the session gave the game window's readers, as its injected script carries it.
std::optional<std::string> readerNonce(const web::FakeEnginePort& engine, web::WebViewId view) {
  static constexpr std::string_view kMarker = "const jixNonce='";
  for (const auto& script : engine.userScripts(view)) {
    const auto at = script.source.find(kMarker);
    if (at != std::string::npos) return script.source.substr(at + kMarker.size(), 48);
  }
  return std::nullopt;
}

void ReaderMessageIntake(benchmark::State& state) {
  char pattern[] = "/tmp/jix-intake-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path data(made);
  {
    jix::platform::FakeClock clock(kNow);
    jix::platform::ManualScheduler scheduler(clock);
    web::FakeEnginePort engine;
    jix::platform::MemoryDefaults defaults;
    FixedProfile profiles;
    jix::radar::MemoryRadarCredentialVault radarCredentials;
    jix::platform::Resources resources(jix::build::kSourceResourcesDirectory);
    std::string error;
    const auto config = jix::platform::AppConfig::load(resources, &error);
    if (!config) {
      state.SkipWithError("no site configuration");
      std::filesystem::remove_all(data);
      return;
    }
    jix::BrowserSession session(engine, clock, scheduler, *config, resources, defaults, profiles, data.string(),
                                radarCredentials, jix::BrowserSessionFeatures{});
    session.prepareMemberWorkspace();
    // The portal opens the game window, as a click on a game does.
    session.open(kPortal);
    const web::WebViewId portal = *session.activeWebView();
    engine.setViewState(portal, {kPortal, "", 1.0, false}, web::ViewStateField::url);
    web::NavigationAction click;
    click.url = kTablePage;
    click.target = web::NavigationTarget::newWindow;
    click.isUserGesture = true;
    const web::WebViewId game = engine.requestNewWindow(portal, click);
    const auto nonce = readerNonce(engine, game);
    if (!game.isValid() || !nonce) {
      state.SkipWithError("no game window");
      std::filesystem::remove_all(data);
      return;
    }
    web::FrameInfo frame;
    frame.frame = {game, 4};
    frame.isMainFrame = true;
    frame.url = kTablePage;
    frame.securityOrigin = web::SecurityOrigin::fromUrl(kTablePage).value_or(web::SecurityOrigin{});
    const auto post = [&](const json::Value& body) {
      engine.deliver(web::ScriptMessage{"jixReader", game, frame, body.dump()});
    };
    post(jix::bench::baccaratMessage(*nonce, "presence"));
    post(jix::bench::baccaratHeartbeat(*nonce));

    std::vector<web::ScriptMessage> messages;
    for (std::size_t table = 1; table <= kTables; ++table) {
      messages.push_back(
          {"jixReader", game, frame, jix::bench::baccaratTableEvent(*nonce, static_cast<std::int64_t>(table)).dump()});
    }
    std::size_t next = 0;
    for (auto _ : state) {
      // The reader's pace: the session admits 50 messages a second from one frame. Only the
      // monotonic clock moves, so every message stays fresh by the wall clock.
      clock.advanceMs(20);
      clock.setWallMs(kNow);
      engine.deliver(messages[next]);
      next = (next + 1) % messages.size();
    }
    if (session.baccarat().tables().size() != std::min<std::size_t>(kTables, state.iterations())) {
      state.SkipWithError("a table message was refused");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(messages.front().body.size());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(ReaderMessageIntake);

}  // namespace
