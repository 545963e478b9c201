#include "workspace/application_process.hpp"

#include <gtkmm/window.h>

#include <glib.h>
#include <cstdio>
#include <utility>

#include "platform/app_config.hpp"
#include "platform/defaults.hpp"
#include "workspace/root_view.hpp"

namespace jix {
namespace {

// Settings that cannot be read or written still leave a working program for this run.
std::unique_ptr<platform::Defaults> makeDefaults() {
  if (const auto directory = platform::FileDefaults::standardDirectory()) {
    auto defaults = std::make_unique<platform::FileDefaults>(*directory);
    if (!defaults->loadProblem().empty()) {
      std::fprintf(stderr, "jix: settings: %s\n", defaults->loadProblem().c_str());
    }
    return defaults;
  }
  std::fputs("jix: settings: no home directory; settings are kept for this run only.\n", stderr);
  return std::make_unique<platform::MemoryDefaults>();
}

// The per-user data folder that holds the profile directories: $XDG_DATA_HOME (by default
// ~/.local/share) and the application's folder name.
std::string dataFolder() {
  return std::string(g_get_user_data_dir()) + "/" + std::string(platform::kApplicationDataFolder);
}

}  // namespace

ApplicationProcess::ApplicationProcess(const platform::AppConfig& config,
                                       std::unique_ptr<radar::RadarCredentialVault> radarCredentials)
    : config_(config),
      resources_(platform::Resources::standard()),
      defaults_(makeDefaults()),
      profiles_(*defaults_),
      radarCredentials_(std::move(radarCredentials)),
      session_(engine_, clock_, scheduler_, config_, resources_, *defaults_, profiles_, dataFolder(),
               *radarCredentials_) {}

ApplicationProcess::~ApplicationProcess() {
  if (window_) window_->unset_child();
  root_.reset();
  window_.reset();
}

Gtk::Window& ApplicationProcess::showIn(std::unique_ptr<Gtk::Window> window) {
  window_ = std::move(window);
  window_->add_css_class("jix-window");
  root_ = std::make_unique<RootView>(RootView::Services{
      .browser = session_,
      .engine = engine_,
      .webViews = [this](platform::web::WebViewId view) { return engine_.widget(view); },
      .scheduler = scheduler_,
      .resources = resources_,
      .version = config_.build().version,
      .buildNumber = config_.build().buildNumber,
  });
  window_->set_child(*root_);
  root_->attach(*window_);
  return *window_;
}

}  // namespace jix
