#include "kit/jix_game_logo_widget.hpp"

#include <algorithm>
#include <map>
#include <string>

#include <gdkmm/texture.h>
#include <glibmm/bytes.h>

#include "gtk/widget_support.hpp"
#include "platform/resources.hpp"

namespace jix {
namespace {

// Logos are small drawings; this is far above any of them.
constexpr std::size_t kMaxLogoBytes = 256 * 1024;

// Each logo is decoded once and shared by every tile that shows it. A logo that cannot be read
// is remembered as missing, so the placeholder shows without retrying the file on every render.
Glib::RefPtr<Gdk::Texture> logoTexture(const std::string& resource) {
  static std::map<std::string, Glib::RefPtr<Gdk::Texture>> cache;
  if (const auto found = cache.find(resource); found != cache.end()) return found->second;
  Glib::RefPtr<Gdk::Texture> texture;
  if (const auto data = platform::Resources::standard().read(resource, kMaxLogoBytes)) {
    try {
      texture = Gdk::Texture::create_from_bytes(Glib::Bytes::create(data->data(), data->size()));
    } catch (const Glib::Error&) {
      texture.reset();
    }
  }
  cache.emplace(resource, texture);
  return texture;
}

}  // namespace

JixGameLogoWidget::JixGameLogoWidget() {
  add_css_class("jix-game-logo");
  frame_.set_hexpand(true);
  set_child(frame_);
  picture_.set_content_fit(Gtk::ContentFit::CONTAIN);
  picture_.set_can_shrink(true);
  add_overlay(picture_);
  placeholder_.set_halign(Gtk::Align::CENTER);
  placeholder_.set_valign(Gtk::Align::CENTER);
  gtk::setSymbol(placeholder_, JixGameLogo::kPlaceholderSymbol);
  add_overlay(placeholder_);
  gtk::hideFromAccessibility(*this);
  setHeight(48);
  render({});
}

void JixGameLogoWidget::setHeight(int height) {
  frame_.set_size_request(-1, height);
  placeholder_.set_pixel_size(std::max(height - 2 * static_cast<int>(JixGameLogo::kPlaceholderPadding), 1));
}

void JixGameLogoWidget::render(const JixGameLogo& logo) {
  const auto resource = logo.imageResource();
  const auto texture = resource ? logoTexture(*resource) : Glib::RefPtr<Gdk::Texture>();
  picture_.set_paintable(texture);
  picture_.set_visible(static_cast<bool>(texture));
  placeholder_.set_visible(!texture);
  if (texture) {
    remove_css_class("placeholder");
  } else {
    add_css_class("placeholder");
  }
}

}  // namespace jix
