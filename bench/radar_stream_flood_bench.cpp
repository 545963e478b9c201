// How a radar event stream that arrives faster than the main thread can read it treats the main
// loop and the process's memory. A loopback TLS server writes valid snapshot frames of about 1 KB
// as fast as the client takes them; the real HTTP client carries them to the real stream
// transport on a real GLib main loop, which decodes every byte. The loop is iterated by hand so
// that each turn's dispatch is timed alone, without the wait for the next event.
//
// The goals: no turn longer than one frame of 16 ms, and a peak resident size within 50 MB of
// the size before the stream started, however long the flood goes on.
//
// The flood lasts one second by default, which suits a short pass; set JIX_STREAM_FLOOD_SECONDS
// (for instance to 10) for a measurement by hand. Only the pages that replace the shown one reach
// the page callback (here the first), so the frames and bytes are counted where the server wrote
// them: that is what was delivered, short of the few buffers still in flight when the flood stops.

#include <benchmark/benchmark.h>

#include <glib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.hpp"
#include "platform/glib_scheduler.hpp"
#include "platform/http_client.hpp"
#include "platform/json.hpp"
#include "radar/radar_fixtures.hpp"
#include "radar/store/cloud_radar_stream_transport.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/https_test_server.hpp"
#include "support/shared_test_certificate.hpp"

namespace {

using jix::test::HttpsTestServer;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kFloodQuery = "period=rolling30&sort=fresh&min=&max=&volume=&offset=0";
constexpr const char* kFloodLease = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr std::size_t kFloodFrameBytes = 1024;
// A turn waits at most this long for an event, so the flood's end is noticed on an idle loop.
constexpr gint kLongestWaitMs = 50;

double floodSeconds() {
  const char* text = std::getenv("JIX_STREAM_FLOOD_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 0.0;
  return seconds > 0 ? seconds : 1.0;
}

// A snapshot frame of the fixtures' page, with as many rooms as keep it within about 1 KB.
std::string floodFrame() {
  std::string best;
  for (int rooms = 1; rooms < 64; ++rooms) {
    const auto payload = jix::platform::json::canonical(jix::platform::json::Value{
        {"kind", "full"}, {"filterKey", kFloodQuery}, {"page", jix::radar::test::capturedPage(rooms).toJson()}});
    std::string frame = "event: snapshot\ndata: " + payload + "\n\n";
    if (!best.empty() && frame.size() > kFloodFrameBytes) break;
    best = std::move(frame);
  }
  return best;
}

std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

// The largest resident size seen, sampled off the main thread so that a long turn is measured
// while it lasts.
class ResidentPeak {
 public:
  ResidentPeak()
      : sampler_([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            const auto now = residentBytes();
            auto seen = peak_.load();
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}

  [[nodiscard]] std::int64_t peak() const { return peak_.load(); }

 private:
  std::atomic<std::int64_t> peak_{0};
  std::jthread sampler_;
};

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Turn {
  double wallMs = 0;
  double cpuMs = 0;
};

// One turn of `context`: prepare, poll up to `kLongestWaitMs`, check and dispatch. Returns how long
// the dispatch took, or nothing when no source was ready.
std::optional<Turn> runOneTurn(GMainContext* context, std::vector<GPollFD>& fds) {
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  gint timeout = 0;
  gint count = 0;
  while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
         static_cast<gint>(fds.size())) {
    fds.resize(static_cast<std::size_t>(count));
  }
  if (timeout < 0 || timeout > kLongestWaitMs) timeout = kLongestWaitMs;
  g_poll(fds.data(), static_cast<guint>(count), timeout);
  if (!g_main_context_check(context, priority, fds.data(), count)) return std::nullopt;
  const auto start = SteadyClock::now();
  const double startCpuMs = threadCpuMs();
  g_main_context_dispatch(context);
  return Turn{std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count(),
              threadCpuMs() - startCpuMs};
}

void RadarStreamFlood(benchmark::State& state) {
  std::string error;
  const auto* certificate = jix::test::sharedTestCertificate(&error);
  if (certificate == nullptr) {
    state.SkipWithError(("no test certificate: " + error).c_str());
    return;
  }
  const std::string frame = floodFrame();
  const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nX-JIX-Stream: ") +
                           kFloodLease + "\r\nConnection: close\r\n\r\n";
  auto server = HttpsTestServer::startScripted(
      *certificate, 0,
      [&](const HttpsTestServer::Request&) {
        return HttpsTestServer::Script{{{head}, {frame, std::chrono::milliseconds(0), UINT64_MAX}}};
      },
      &error);
  if (!server) {
    state.SkipWithError(("no test server: " + error).c_str());
    return;
  }

  GMainContext* context = g_main_context_new();
  g_main_context_acquire(context);
  std::vector<double> turnsMs;
  double longestCpuMs = 0;
  double totalCpuMs = 0;
  std::int64_t pages = 0;
  std::optional<jix::radar::RadarStreamOutcome> outcome;
  std::int64_t idle = 0;
  std::int64_t peak = 0;
  std::uint64_t served = 0;
  {
    jix::platform::FakeClock clock{jix::radar::test::kServerTime, 5'000'000'000};
    jix::platform::GlibScheduler scheduler(context);
    auto network = std::make_unique<jix::platform::HttpClient>(
        scheduler, jix::platform::HttpClient::Options{certificate->certificate.string(),
                                                      {"localhost:443:127.0.0.1:" + std::to_string(server->port())}});
    std::vector<GPollFD> fds(16);
    turnsMs.reserve(1 << 20);
    ResidentPeak resident;
    idle = residentBytes();

    for (auto _ : state) {
      jix::radar::RadarStreamReceiveHandlers handlers;
      handlers.onPage = [&](const jix::radar::CloudRadarPage&, bool) { ++pages; };
      handlers.onEnd = [&](jix::radar::RadarStreamOutcome ended) { outcome = ended; };
      auto call = jix::radar::CloudRadarStreamCandidate::receive(
          {*network, scheduler, clock},
          {std::string("https://localhost/v1/events/egyptian-mythology?") + kFloodQuery,
           "abc.def",
           "egyptian-mythology",
           0,
           {"localhost"}},
          std::move(handlers));
      const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                     std::chrono::duration<double>(floodSeconds()));
      while (SteadyClock::now() < deadline && !outcome) {
        if (const auto turn = runOneTurn(context, fds)) {
          turnsMs.push_back(turn->wallMs);
          longestCpuMs = std::max(longestCpuMs, turn->cpuMs);
          totalCpuMs += turn->cpuMs;
        }
      }
      call.reset();
    }
    served = std::max<std::uint64_t>(server->bytesWritten(), head.size()) - head.size();
    peak = resident.peak();
    // The client stops before the server, so the server's writer sees the hang-up.
    network.reset();
  }
  server.reset();
  g_main_context_release(context);
  g_main_context_unref(context);

  if (outcome) {
    state.SkipWithError("the stream ended before the flood did");
    return;
  }
  std::sort(turnsMs.begin(), turnsMs.end());
  const auto percentile = [&](double share) {
    if (turnsMs.empty()) return 0.0;
    return turnsMs[std::min(turnsMs.size() - 1, static_cast<std::size_t>(share * static_cast<double>(turnsMs.size())))];
  };
  state.counters["longestTurnMs"] = turnsMs.empty() ? 0.0 : turnsMs.back();
  // Wall time includes whatever else the machine ran meanwhile (here the server and the client's
  // worker among others); the main thread's own CPU time is what the turn cost.
  state.counters["longestTurnCpuMs"] = longestCpuMs;
  state.counters["p99TurnMs"] = percentile(0.99);
  state.counters["turns"] = static_cast<double>(turnsMs.size());
  state.counters["peakRssOverIdleMB"] = static_cast<double>(std::max<std::int64_t>(0, peak - idle)) / 1e6;
  state.counters["servedMB"] = static_cast<double>(served) / 1e6;
  // What reading the stream costs the main thread, so a bound on what one turn is given to read
  // can be turned into the length of that turn.
  state.counters["mainCpuMsPerMB"] = served > 0 ? totalCpuMs / (static_cast<double>(served) / 1e6) : 0.0;
  state.counters["framesServed"] = static_cast<double>(served / frame.size());
  state.counters["frameBytes"] = static_cast<double>(frame.size());
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(RadarStreamFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
