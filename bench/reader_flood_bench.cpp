// How long one frame posting in a loop can keep the main loop from running. The engine hands the
// messages of a web process over in batches, at least 60 in one main-loop turn when the process
// floods; each benchmark iteration is one such turn, taken by the real session from one frame of
// the game window, as fast as the loop can go. The longest turn is the longest stall the window
// sees, and it must stay under one frame of 16 ms.
//
// The bodies are the worst a page can still send: just under the bridge's limit, shaped as the
// most expensive JSON to parse and re-encode, on the live-baccarat channel, whose store
// re-encodes a body before its own size check refuses it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <time.h>

#include "app/browser_session.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "support/fakes/fake_engine_port.hpp"

namespace {

namespace web = jix::platform::web;

const std::string kProfileKey = "0123456789abcdef01234567";
const std::string kPortalUrl = "https://portal.example/";
const std::string kTableUrl = "https://t9-legacy.example/VideoBaccarat/index.html";
constexpr int kBatch = 60;

class FixedProfile final : public jix::ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return kProfileKey; }
};

// A ready session whose game window, opened by the portal, shows the T9 table page.
struct Flood {
  Flood() {
    char pattern[] = "/tmp/jix-flood-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) data = made;
    std::string error;
    const auto config = jix::platform::AppConfig::load(resources, &error);
    if (!config || data.empty()) return;
    session = std::make_unique<jix::BrowserSession>(engine, clock, scheduler, *config, resources, defaults, profiles,
                                                    data.string(), radarCredentials);
    session->prepareMemberWorkspace();
    session->open(kPortalUrl);
    const auto portal = *session->activeWebView();
    engine.setViewState(portal, {kPortalUrl, "", 1.0, false}, web::ViewStateField::url);
    web::NavigationAction action;
    action.url = kTableUrl;
    action.target = web::NavigationTarget::newWindow;
    game = engine.requestNewWindow(portal, action);
    engine.setViewState(game, {kTableUrl, "", 1.0, false}, web::ViewStateField::url);
  }

  ~Flood() {
    session.reset();
    if (!data.empty()) std::filesystem::remove_all(data);
  }

  [[nodiscard]] bool ready() const { return session && game.isValid() && session->memberWorkspaceReady(); }

  web::ScriptMessage message(std::uint64_t frame, std::string body) const {
    web::ScriptMessage m;
    m.name = "jixReader";
    m.webView = game;
    m.frame.frame = {game, frame};
    m.frame.isMainFrame = true;
    m.frame.url = kTableUrl;
    m.frame.securityOrigin = {"https", "t9-legacy.example", 0};
    m.body = std::move(body);
    return m;
  }

  jix::platform::SystemClock clock;
  jix::platform::GlibScheduler scheduler;
  web::FakeEnginePort engine;
  jix::platform::MemoryDefaults defaults;
  FixedProfile profiles;
  jix::radar::MemoryRadarCredentialVault radarCredentials;
  jix::platform::Resources resources{jix::build::kSourceResourcesDirectory};
  std::filesystem::path data;
  std::unique_ptr<jix::BrowserSession> session;
  web::WebViewId game;
};

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A live-baccarat envelope padded to just under the limit with what is dearest to parse: many
// short keys (shape 0) or many numbers (shape 1).
std::string hostileBody(int shape) {
  std::string body = R"({"channel":"jix:mobile-baccarat","protocolVersion":1,"nonce":")" + std::string(48, 'a') +
                     R"(","frameID":"reader-1","provider":"T9","game":"Baccarat","kind":"table","pad":)";
  const std::size_t limit = web::ScriptMessage::kMaxBodyBytes - 2;
  if (shape == 0) {
    body += '{';
    for (int key = 0; body.size() + 16 < limit; ++key) body += (key > 0 ? ",\"" : "\"") + std::to_string(key) + "\":0";
    body += '}';
  } else {
    body += '[';
    while (body.size() + 4 < limit) body += "1,";
    body += "1]";
  }
  return body + "}";
}

// One main-loop turn after another, each handing the session a batch of the largest bodies from
// one frame, for as long as the benchmark runs: the frame's budget refills in real time.
void FloodFromOneFrame(benchmark::State& state) {
  Flood flood;
  if (!flood.ready()) {
    state.SkipWithError("the session could not be prepared");
    return;
  }
  const auto message = flood.message(4294967297ULL, hostileBody(static_cast<int>(state.range(0))));
  std::chrono::steady_clock::duration longest{};
  double longestCpuMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double startCpuMs = threadCpuMs();
    for (int index = 0; index < kBatch; ++index) flood.session->receiveReader(message);
    longestCpuMs = std::max(longestCpuMs, threadCpuMs() - startCpuMs);
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  // Wall time includes whatever else the machine ran meanwhile; the thread's own CPU time is what
  // the turn cost.
  state.counters["longestStallMs"] = std::chrono::duration<double, std::milli>(longest).count();
  state.counters["longestStallCpuMs"] = longestCpuMs;
  state.counters["bodyBytes"] = static_cast<double>(message.body.size());
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(FloodFromOneFrame)->Arg(0)->Arg(1)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one such body costs when it is handled, for scale: each comes from a frame not heard
// before, so no budget stops it. Sixty of these in one turn is what a flood did without a budget.
void OneLargestBodyHandled(benchmark::State& state) {
  Flood flood;
  if (!flood.ready()) {
    state.SkipWithError("the session could not be prepared");
    return;
  }
  const auto body = hostileBody(static_cast<int>(state.range(0)));
  std::uint64_t frame = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto message = flood.message(frame++, body);
    state.ResumeTiming();
    flood.session->receiveReader(message);
  }
}
BENCHMARK(OneLargestBodyHandled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
