#pragma once

#include <memory>
#include <string>

#include "app/browser_session.hpp"
#include "app/defaults_profile_provider.hpp"
#include "gtk/gtk_engine_port.hpp"
#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "platform/resources.hpp"
#include "radar/store/jix_profile_session.hpp"

namespace Gtk {
class Window;
}

namespace jix {

class RootView;

// Everything that lives as long as the application's process: its settings and data folder, one
// session over one engine, and the window that shows the workspace. The credential vault is given,
// so that a caller other than the application (the lab) can hand it one that never reaches the
// user's keyring. Members go in reverse order: the window before the session, the session before
// the engine and the scheduler it uses.
class ApplicationProcess {
 public:
  ApplicationProcess(const platform::AppConfig& config, std::unique_ptr<radar::RadarCredentialVault> radarCredentials);
  ~ApplicationProcess();
  ApplicationProcess(const ApplicationProcess&) = delete;
  ApplicationProcess& operator=(const ApplicationProcess&) = delete;

  // Builds the workspace into `window`, which the process keeps from now on; once.
  Gtk::Window& showIn(std::unique_ptr<Gtk::Window> window);

  [[nodiscard]] Gtk::Window* window() const { return window_.get(); }
  // Null before `showIn`.
  [[nodiscard]] RootView* root() const { return root_.get(); }
  [[nodiscard]] BrowserSession& session() { return session_; }
  [[nodiscard]] gtk::GtkEnginePort& engine() { return engine_; }
  [[nodiscard]] const ProfileProvider& profiles() const { return profiles_; }

 private:
  platform::AppConfig config_;
  platform::Resources resources_;
  platform::GlibScheduler scheduler_;
  platform::SystemClock clock_;
  std::unique_ptr<platform::Defaults> defaults_;
  DefaultsProfileProvider profiles_;
  gtk::GtkEnginePort engine_;
  std::unique_ptr<radar::RadarCredentialVault> radarCredentials_;
  BrowserSession session_;
  std::unique_ptr<RootView> root_;
  std::unique_ptr<Gtk::Window> window_;
};

}  // namespace jix
