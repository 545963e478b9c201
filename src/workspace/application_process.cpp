#include "workspace/application_process.hpp"

#include <gtkmm/window.h>

#include <cstdio>
#include <filesystem>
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

// The web engine's store of website data, in the application's own folders beside the profiles:
// logins kept in cookies live as long as the profile's files do, and belong to this application
// alone.
gtk::GtkEnginePort::WebsiteDataFolders websiteDataFolders() {
  constexpr const char* kWebsiteDataFolder = "WebsiteData";
  return {std::filesystem::path(platform::applicationDataFolder()) / kWebsiteDataFolder,
          std::filesystem::path(platform::applicationCacheFolder()) / kWebsiteDataFolder};
}

}  // namespace

ApplicationProcess::ApplicationProcess(const platform::AppConfig& config,
                                       std::unique_ptr<radar::RadarCredentialVault> radarCredentials)
    : config_(config),
      resources_(platform::Resources::standard()),
      defaults_(makeDefaults()),
      profiles_(*defaults_),
      engine_(websiteDataFolders()),
      radarCredentials_(std::move(radarCredentials)),
      session_(engine_, clock_, scheduler_, config_, resources_, *defaults_, profiles_,
               platform::applicationDataFolder(), *radarCredentials_) {}

ApplicationProcess::~ApplicationProcess() {
  if (window_) window_->unset_child();
  root_.reset();
  window_.reset();
}

Gtk::Window& ApplicationProcess::showIn(std::unique_ptr<Gtk::Window> window) {
  window_ = std::move(window);
  // The process owns the window and takes it down in order, its content first: a close only hides
  // it (which ends the application when it was its last window), where GTK would otherwise destroy
  // it behind its owner's back.
  window_->set_hide_on_close(true);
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
