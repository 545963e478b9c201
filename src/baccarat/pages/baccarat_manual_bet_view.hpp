#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "baccarat/pages/baccarat_manual_bet_model.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "platform/observable.hpp"

namespace jix::baccarat {

// The sheet in which the user states the side and amount of a bet already placed in the game.
// It holds the sheet model; the side buttons and the amount field write into it and the confirm
// button hands it to the store.
class BaccaratManualBetSheet : public Gtk::Window {
 public:
  // `dismiss` runs once when the sheet should close: after a recorded bet, on cancel, or on the
  // window manager's close.
  BaccaratManualBetSheet(BaccaratStore& store, BaccaratManualBetDraft draft, std::function<void()> dismiss);

  [[nodiscard]] const BaccaratManualBetSheetModel& model() const { return model_; }

 private:
  void showSide();
  // The failure line and the confirm button as the model has them.
  void showOutcome();

  BaccaratStore& store_;
  BaccaratManualBetSheetModel model_;
  std::function<void()> dismiss_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 14};
  Gtk::Label title_;
  Gtk::Label tableLine_;
  Gtk::Label instruction_;
  Gtk::Box sides_{Gtk::Orientation::HORIZONTAL, 0};
  Gtk::ToggleButton banker_;
  Gtk::ToggleButton player_;
  Gtk::Entry amount_;
  Gtk::Label failure_;
  JixActionButton confirm_;
  Gtk::Button cancel_;
  // Followed while the bet confirmed here is being written.
  platform::Connection storeConnection_;
};

// The ladder stage, the waiting bet, the record button and the storage warnings. The open sheet
// is the only state it keeps; each render binds the lines it shows and makes or removes only a
// line that appears or goes, so the record button keeps its focus while the stage changes.
class BaccaratManualBetControls : public Gtk::Box {
 public:
  explicit BaccaratManualBetControls(BaccaratStore& store);
  ~BaccaratManualBetControls() override;
  BaccaratManualBetControls(const BaccaratManualBetControls&) = delete;
  BaccaratManualBetControls& operator=(const BaccaratManualBetControls&) = delete;

  void render(const BaccaratManualBetControlsState& state);
  // The record button's command, also for tests.
  void record();
  [[nodiscard]] BaccaratManualBetSheet* sheet() const { return sheet_.get(); }

 private:
  void closeSheet();

  BaccaratStore& store_;
  std::optional<BaccaratManualBetControlsState> shown_;
  std::unique_ptr<BaccaratManualBetSheet> sheet_;
  // The lines and the button a render made; one the state does not show is null.
  Gtk::Label* stage_ = nullptr;
  Gtk::Label* waiting_ = nullptr;
  JixActionButton* record_ = nullptr;
  Gtk::Label* disclaimer_ = nullptr;
  Gtk::Label* pendingNotice_ = nullptr;
  Gtk::Label* saveWarning_ = nullptr;
};

}  // namespace jix::baccarat
