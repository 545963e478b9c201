#include "gtk/application.hpp"

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/settings.h>

#include <cstdio>
#include <string>
#include <gtk/gtk.h>

#include "platform/app_config.hpp"
#include "platform/resources.hpp"
#include "gtk/jix_style.hpp"
#include "workspace/look/jix_brand.hpp"

namespace jix::gtk {
namespace {

constexpr int kDefaultWidth = 1440;
constexpr int kDefaultHeight = 900;
constexpr int kMinimumWidth = 1040;
constexpr int kMinimumHeight = 720;

class MainWindow : public Gtk::ApplicationWindow {
 public:
  MainWindow() {
    set_title(std::string(JixBrand::name));
    add_css_class("jix-window");
    set_default_size(kDefaultWidth, kDefaultHeight);
    set_size_request(kMinimumWidth, kMinimumHeight);
  }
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
  auto application = Gtk::Application::create(config->build().appId);
  application->signal_startup().connect([] {
    if (auto settings = Gtk::Settings::get_default()) {
      settings->property_gtk_application_prefer_dark_theme() = true;
    }
    // Without the sheet the window keeps GTK's own look and stays usable; say why on stderr.
    for (const auto& problem : JixStyle::install(Gdk::Display::get_default()).problems) {
      std::fprintf(stderr, "jix: style: %s\n", problem.c_str());
    }
  });
  return application->make_window_and_run<MainWindow>(argc, argv);
}

}  // namespace jix::gtk
