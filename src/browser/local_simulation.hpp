#pragma once

#include "platform/resources.hpp"
#include "platform/web/engine_port.hpp"

namespace jix {

// The slot-plan simulation page shipped with the program, in a web view of its own: kept apart
// from the session's web views (its own in-memory storage, no reader scripts, no message handler,
// no delegate), so nothing it shows reaches the stores. It may read the "Simulator" resources
// folder and nothing else. The web view lives exactly as long as this object.
class LocalSimulation {
 public:
  static constexpr const char* kFolder = "Simulator";
  static constexpr const char* kPage = "Simulator/scripts/slot-simulation-preview.html";

  // Makes the web view and loads the page; without the page the web view stays empty.
  LocalSimulation(platform::web::EnginePort& port, const platform::Resources& resources);
  ~LocalSimulation();
  LocalSimulation(const LocalSimulation&) = delete;
  LocalSimulation& operator=(const LocalSimulation&) = delete;

  // The view to host.
  [[nodiscard]] platform::web::WebViewId webView() const { return webView_; }

 private:
  platform::web::EnginePort& port_;
  platform::web::WebViewId webView_;
};

}  // namespace jix
