#include "symbols/pages/slot_symbol_art_view.hpp"

#include <gdkmm/texture.h>
#include <glibmm/bytes.h>

#include "gtk/widget_support.hpp"
#include "platform/files.hpp"
#include "symbols/pages/slot_symbol_style_view.hpp"
#include "symbols/store/jix_symbol_art.hpp"

namespace jix::symbols {

SlotSymbolArtView::SlotSymbolArtView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
  // The caller's frame sets the height; the picture or the placeholder sits in its middle.
  set_valign(Gtk::Align::CENTER);
  picture_.set_content_fit(Gtk::ContentFit::CONTAIN);
  picture_.set_can_shrink(true);
  picture_.set_hexpand(true);
  gtk::setSymbol(fallbackIcon_, "photo");
  fallbackIcon_.set_pixel_size(22);
  fallbackText_.set_text(gtk::toUstring(kPlaceholder));
  view::styleLabel(fallbackText_, 10, view::Weight::regular);
  fallback_.add_css_class("jix-secondary");
  fallback_.set_valign(Gtk::Align::CENTER);
  fallback_.set_halign(Gtk::Align::CENTER);
  fallback_.append(fallbackIcon_);
  fallback_.append(fallbackText_);
  append(picture_);
  append(fallback_);
  picture_.set_visible(false);
  // The picture is decoration: the card around it names the symbol.
  gtk::hideFromAccessibility(*this);
}

void SlotSymbolArtView::render(const SlotSymbolStore& store, const std::string& game, const std::string& symbol,
                               const std::string& variant, int height) {
  set_size_request(-1, height);
  // In a small frame (a dock chip) the words would spill out of it; the picture alone says enough.
  fallbackText_.set_visible(height >= kSmallestWithText);
  const auto path = store.iconURL(game, symbol, variant);
  if (loaded_ && path == path_ && store.artRevision() == revision_) return;
  path_ = path;
  revision_ = store.artRevision();
  loaded_ = true;
  load(path);
}

void SlotSymbolArtView::load(const std::optional<std::string>& path) {
  Glib::RefPtr<Gdk::Texture> texture;
  if (path) {
    ++reads_;
    const auto slash = path->rfind('/');
    const auto folder = platform::openTrustedDirectory(path->substr(0, slash), platform::CreateMissing::no);
    if (folder.ok()) {
      const auto file = platform::readFile(folder.directory, path->substr(slash + 1), kMaxIconBytes);
      // Only a file that starts as a PNG of a sensible size reaches the decoder, and only GDK's
      // own PNG loader decodes it.
      const auto size = file.status == platform::ReadStatus::ok ? JixSymbolArt::pngSize(file.bytes) : std::nullopt;
      if (size && size->first >= 1 && size->second >= 1 && size->first <= 1024 && size->second <= 1024) {
        try {
          texture = Gdk::Texture::create_from_bytes(Glib::Bytes::create(file.bytes.data(), file.bytes.size()));
        } catch (const Glib::Error&) {
          texture.reset();
        }
      }
    }
  }
  picture_.set_paintable(texture);
  picture_.set_visible(static_cast<bool>(texture));
  fallback_.set_visible(!texture);
}

}  // namespace jix::symbols
