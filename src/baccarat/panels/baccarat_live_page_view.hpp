#pragma once

#include <functional>
#include <optional>

#include <gtkmm/box.h>

#include "baccarat/panels/baccarat_live_page_model.hpp"

namespace jix::baccarat {

// Page 0 of the baccarat panel: the followed table. Rebuilt only when its state changed.
class BaccaratLivePage : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> followGame;
    std::function<void()> acknowledge;
    std::function<void()> clearCandidate;
    std::function<void(int)> requestPage;
  };

  explicit BaccaratLivePage(Actions actions);
  void render(const BaccaratLivePageState& state);

 private:
  Actions actions_;
  std::optional<BaccaratLivePageState> shown_;
};

}  // namespace jix::baccarat
