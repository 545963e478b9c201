#include "browser/local_simulation.hpp"

namespace jix {

namespace {

// The page is a few kilobytes; anything near this is not ours.
constexpr std::size_t kMaxPageBytes = 1024 * 1024;

}  // namespace

LocalSimulation::LocalSimulation(platform::web::EnginePort& port, const platform::Resources& resources)
    : port_(port), webView_(port.createLocalWebView(kFolder)) {
  // Checked here so that a missing page leaves an empty view rather than the engine's error page.
  if (!resources.read(kPage, kMaxPageBytes)) return;
  port_.loadUrl(webView_, platform::web::localResourceUrl(kPage));
}

LocalSimulation::~LocalSimulation() { port_.destroyWebView(webView_); }

}  // namespace jix
