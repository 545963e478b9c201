#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>

#include "symbols/store/slot_symbol_store.hpp"

namespace jix::symbols {

// The picture of one symbol: a shipped icon, else one captured from the game, else a placeholder.
// The file is read again only when its path or the store's art revision changes, so the dock's
// one-second clock does not reread icons; a newly captured icon still shows at once, because
// writing one raises the revision.
class SlotSymbolArtView : public Gtk::Box {
 public:
  static constexpr std::string_view kPlaceholder = "連接遊戲載入";
  // A shipped icon may be larger than a captured one, but not unboundedly so.
  static constexpr std::size_t kMaxIconBytes = 1'000'000;
  // Frames lower than this show the placeholder's symbol without its words.
  static constexpr int kSmallestWithText = 60;

  SlotSymbolArtView();
  void render(const SlotSymbolStore& store, const std::string& game, const std::string& symbol,
              const std::string& variant, int height);
  [[nodiscard]] bool showsPicture() const { return picture_.get_visible(); }
  [[nodiscard]] int reads() const { return reads_; }

 private:
  void load(const std::optional<std::string>& path);

  Gtk::Picture picture_;
  Gtk::Box fallback_{Gtk::Orientation::VERTICAL, 4};
  Gtk::Image fallbackIcon_;
  Gtk::Label fallbackText_;
  std::optional<std::string> path_;
  std::int64_t revision_ = -1;
  bool loaded_ = false;
  int reads_ = 0;
};

}  // namespace jix::symbols
