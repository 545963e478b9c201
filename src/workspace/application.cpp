#include "workspace/application.hpp"

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/settings.h>

#include <gtk/gtk.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gtk/jix_style.hpp"
#include "kit/jix_brand.hpp"
#include "platform/app_config.hpp"
#include "platform/resources.hpp"
#include "radar/store/secret_service_radar_credential_vault.hpp"
#include "workspace/application_process.hpp"

namespace jix {
namespace {

constexpr int kDefaultWidth = 1440;
constexpr int kDefaultHeight = 900;
constexpr int kMinimumWidth = 1040;
constexpr int kMinimumHeight = 720;

// The window of the one instance, at its first size; the workspace is built into it.
std::unique_ptr<Gtk::ApplicationWindow> makeWindow() {
  auto window = std::make_unique<Gtk::ApplicationWindow>();
  window->set_title(std::string(JixBrand::name));
  window->set_default_size(kDefaultWidth, kDefaultHeight);
  // The workspace's header and sidebar always fit: the window is never narrower than its content.
  window->set_size_request(kMinimumWidth, kMinimumHeight);
  return window;
}

}  // namespace

int runApplication(const Glib::RefPtr<Gtk::Application>& application,
                   const std::function<std::unique_ptr<ApplicationProcess>()>& makeProcess,
                   const QuitWatchdog::Bounds& bounds, const QuitWatchdog::Exit& exit, int argc, char* argv[]) {
  std::unique_ptr<ApplicationProcess> process;
  // Lives until this function returns, so that the teardown's bound covers what GTK does after the
  // shutdown handler too.
  std::optional<QuitWatchdog> quit;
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
      process = makeProcess();
      application->add_window(process->showIn(makeWindow()));
    }
    process->window()->present();
  });
  application->signal_shutdown().connect([&] {
    quit.emplace(bounds, exit);
    quit->run(
        [&](QuitWatchdog::Clock::time_point deadline) {
          return !process || process->session().finishStoreWrites(deadline);
        },
        [&] { process.reset(); });
  });
  const int status = application->run(argc, argv);
  process.reset();
  return status;
}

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
  return runApplication(
      Gtk::Application::create(config->build().appId),
      [&] {
        return std::make_unique<ApplicationProcess>(*config,
                                                    std::make_unique<radar::SecretServiceRadarCredentialVault>());
      },
      QuitWatchdog::Bounds{}, [](int status) { std::_Exit(status); }, argc, argv);
}

}  // namespace jix
