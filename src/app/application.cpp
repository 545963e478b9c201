#include "app/application.hpp"

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/settings.h>

#include <gtk/gtk.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/browser_session.hpp"
#include "app/defaults_profile_provider.hpp"
#include "gtk/gtk_engine_port.hpp"
#include "gtk/jix_style.hpp"
#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "platform/resources.hpp"
#include "radar/client/jix_profile_session.hpp"
#include "workspace/look/jix_brand.hpp"
#include "workspace/root_view.hpp"

namespace jix {
namespace {

constexpr int kDefaultWidth = 1440;
constexpr int kDefaultHeight = 900;
constexpr int kMinimumWidth = 1040;
constexpr int kMinimumHeight = 720;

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
  return std::string(g_get_user_data_dir()) + "/" + std::string(baccarat::BaccaratStore::kApplicationFolder);
}

// Everything that lives as long as the process: one session over one engine, and the window that
// shows it. Members are destroyed in reverse order, so the window goes before the session and the
// session before the engine and the scheduler it uses.
class Process {
 public:
  explicit Process(const platform::AppConfig& config)
      : config_(config),
        resources_(platform::Resources::standard()),
        defaults_(makeDefaults()),
        profiles_(*defaults_),
        session_(engine_, clock_, scheduler_, config_, resources_, *defaults_, profiles_, dataFolder(),
                 radarCredentials_) {}

  Gtk::ApplicationWindow& makeWindow(Gtk::Application& application) {
    window_ = std::make_unique<Gtk::ApplicationWindow>();
    window_->set_title(std::string(JixBrand::name));
    window_->add_css_class("jix-window");
    window_->set_default_size(kDefaultWidth, kDefaultHeight);
    // The workspace's header and sidebar always fit: the window is never narrower than its content.
    window_->set_size_request(kMinimumWidth, kMinimumHeight);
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
    application.add_window(*window_);
    return *window_;
  }

  [[nodiscard]] Gtk::ApplicationWindow* window() const { return window_.get(); }

  ~Process() {
    if (window_) window_->unset_child();
    root_.reset();
    window_.reset();
  }

 private:
  platform::AppConfig config_;
  platform::Resources resources_;
  platform::GlibScheduler scheduler_;
  platform::SystemClock clock_;
  std::unique_ptr<platform::Defaults> defaults_;
  DefaultsProfileProvider profiles_;
  gtk::GtkEnginePort engine_;
  radar::SecretServiceRadarCredentialVault radarCredentials_;
  BrowserSession session_;
  std::unique_ptr<RootView> root_;
  std::unique_ptr<Gtk::ApplicationWindow> window_;
};

}  // namespace

int runApplication(int argc, char* argv[]) {
  // A broken site configuration would make every origin check wrong; refuse to start instead.
  std::string configError;
  const auto config = platform::AppConfig::load(platform::Resources::standard(), &configError);
  if (!config) {
    std::fprintf(stderr, "jix: %s\n", configError.c_str());
    return 1;
  }
  // Without a display GTK would abort with a long warning; one clear line is kinder.
  if (!gtk_init_check()) {
    std::fputs("jix: no graphical display is available (set DISPLAY or WAYLAND_DISPLAY).\n", stderr);
    return 1;
  }
  // One instance per user: a second start only brings the running window to the front.
  auto application = Gtk::Application::create(config->build().appId);
  std::unique_ptr<Process> process;
  application->signal_startup().connect([] {
    if (auto settings = Gtk::Settings::get_default()) {
      settings->property_gtk_application_prefer_dark_theme() = true;
    }
    // Without the sheet the window keeps GTK's own look and stays usable; say why on stderr.
    for (const auto& problem : JixStyle::install(Gdk::Display::get_default()).problems) {
      std::fprintf(stderr, "jix: style: %s\n", problem.c_str());
    }
  });
  application->signal_activate().connect([&] {
    if (!process) {
      process = std::make_unique<Process>(*config);
      process->makeWindow(*application);
    }
    process->window()->present();
  });
  application->signal_shutdown().connect([&] { process.reset(); });
  const int status = application->run(argc, argv);
  process.reset();
  return status;
}

}  // namespace jix
