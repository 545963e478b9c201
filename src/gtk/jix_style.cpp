#include "gtk/jix_style.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

namespace jix {
namespace {

// A style sheet is a few dozen kilobytes; anything far larger is not ours.
constexpr std::size_t kMaxStyleSheetBytes = 256 * 1024;

// GTK turns its own transitions off when animations are disabled, which is this platform's
// reduce-motion setting. The press scale is not a transition, so it is switched off here.
constexpr const char* kReducedMotionRules =
    "button.jix-action-button:active, button.jix-icon-button:active { transform: none; }";

void followReducedMotion(const Glib::RefPtr<Gdk::Display>& display) {
  const auto settings = Gtk::Settings::get_for_display(display);
  if (!settings) return;
  const auto rules = Gtk::CssProvider::create();
  rules->load_from_data(kReducedMotionRules);
  // The settings object owns the handler, so the plain pointer to it stays valid for as long as the
  // handler can run. The display is kept alive with it; a display lives as long as the program.
  const auto apply = [display, rules, settings = settings.get()] {
    if (settings->property_gtk_enable_animations().get_value()) {
      Gtk::StyleContext::remove_provider_for_display(display, rules);
    } else {
      Gtk::StyleContext::add_provider_for_display(display, rules, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
  };
  settings->property_gtk_enable_animations().signal_changed().connect(apply);
  apply();
}

}  // namespace

JixStyle::Result JixStyle::install(const Glib::RefPtr<Gdk::Display>& display, const platform::Resources& resources) {
  Result result;
  if (!display) {
    result.problems.emplace_back("no display");
    return result;
  }
  // Bundled symbolic icons are found by name like the theme's own.
  Gtk::IconTheme::get_for_display(display)->add_search_path(resources.root() + "/icons");

  std::string error;
  const auto sheet = resources.read("style/jix.css", kMaxStyleSheetBytes, &error);
  if (!sheet) {
    result.problems.push_back("style/jix.css: " + error);
    return result;
  }
  const auto provider = Gtk::CssProvider::create();
  // Parse errors are collected only while this call parses; the provider never parses again.
  auto collecting = provider->signal_parsing_error().connect(
      [&result](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& parseError) {
        const std::string line = section ? std::to_string(section->get_start_location().get_lines() + 1) : "?";
        result.problems.push_back("style/jix.css:" + line + ": " + parseError.what());
      });
  provider->load_from_data(*sheet);
  collecting.disconnect();
  Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  followReducedMotion(display);
  result.loaded = true;
  return result;
}

}  // namespace jix
