#include "workspace/application.hpp"

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/settings.h>

#include <gtk/gtk.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
  std::unique_ptr<ApplicationProcess> process;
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
      process =
          std::make_unique<ApplicationProcess>(*config, std::make_unique<radar::SecretServiceRadarCredentialVault>());
      application->add_window(process->showIn(makeWindow()));
    }
    process->window()->present();
  });
  application->signal_shutdown().connect([&] {
    // The stores' files are written whole or not at all (a temporary file renamed into place), so
    // a process that ends during a write leaves every file as its last finished write, as a kill
    // would. A disk that does not answer therefore ends the process here, after the session has
    // logged which store was still writing, instead of keeping it alive for good.
    // The bound counts from here to the end of the process: once the stores answer that all they
    // were given is on disk, the teardown below has nothing left to wait for, and should it wait on
    // the disk all the same, the process still ends when the bound has passed.
    const auto deadline = std::chrono::steady_clock::now() + BrowserSession::kStoreWriteBound;
    std::thread([deadline] {
      std::this_thread::sleep_until(deadline);
      std::_Exit(EXIT_FAILURE);
    }).detach();
    if (process && !process->session().finishStoreWrites(BrowserSession::kStoreWriteBound)) std::_Exit(EXIT_FAILURE);
    process.reset();
  });
  const int status = application->run(argc, argv);
  process.reset();
  return status;
}

}  // namespace jix
