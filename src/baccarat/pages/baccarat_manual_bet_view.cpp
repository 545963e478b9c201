/*
 * GTK widgets for recording a manual bet: a modal sheet that binds the sheet model to its
 * controls, and a box on the guide card that draws a BaccaratManualBetControlsState and opens the
 * sheet. The box owns at most one sheet. Its record button builds a draft from the store, opens a
 * new sheet and gives it a dismiss callback that hides the sheet and frees it on the next idle.
 * Inside the sheet, confirm reaches the store through the model. While the write still runs, the
 * store's changed signal drives `follow` until the sheet can close or show the failure.
 */
#include "baccarat/pages/baccarat_manual_bet_view.hpp"

#include <glibmm/main.h>

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "gtk/widget_support.hpp"

namespace jix::baccarat {

namespace {

using Texts = BaccaratManualBetSheetTexts;
using widgets::label;
using widgets::tint;

}  // namespace

BaccaratManualBetSheet::BaccaratManualBetSheet(BaccaratStore& store, BaccaratManualBetDraft draft,
                                               std::function<void()> dismiss)
    : store_(store), model_(std::move(draft)), dismiss_(std::move(dismiss)), confirm_(JixActionButtonStyle{}) {
  set_name(Texts::kId);
  add_css_class("jix-window");
  add_css_class("jix-sheet");
  set_modal(true);
  set_resizable(false);
  set_title(gtk::toUstring(Texts::kTitle));
  // The default and minimum widths are both 380, and the content box below asks for the same, so
  // the non-resizable sheet keeps one width.
  set_default_size(380, -1);
  set_size_request(380, -1);

  title_.set_text(gtk::toUstring(Texts::kTitle));
  title_.add_css_class("title-2");
  title_.add_css_class("bold");
  title_.set_halign(Gtk::Align::START);
  tableLine_.set_text(gtk::toUstring(model_.tableLine()));
  tableLine_.add_css_class("caption");
  tableLine_.add_css_class("mono");
  tableLine_.set_halign(Gtk::Align::START);
  instruction_.set_text(gtk::toUstring(Texts::kInstruction));
  instruction_.add_css_class("subheadline");
  instruction_.add_css_class("jix-secondary");
  instruction_.set_wrap(true);
  instruction_.set_xalign(0);

  // A segmented picker: two linked toggle buttons of which exactly one is active.
  sides_.set_name(Texts::kSideId);
  sides_.add_css_class("linked");
  sides_.set_homogeneous(true);
  sides_.set_size_request(-1, 48);
  banker_.set_label("莊");
  player_.set_label("閒");
  // Grouping makes the two toggles exclusive: activating one deactivates the other.
  player_.set_group(banker_);
  for (auto* button : {&banker_, &player_}) {
    button->set_hexpand(true);
    sides_.append(*button);
  }
  gtk::setAccessibleLabel(sides_, Texts::kSideTitle);
  // The buttons are set from the model before the toggled handlers are connected, so this initial
  // state is not written back. A side other than "banker" or "player" leaves both buttons off.
  showSide();
  banker_.signal_toggled().connect([this] {
    // toggled fires for the button turning off as well, so only the one turning on writes its
    // side.
    if (banker_.get_active()) model_.setSide("banker");
  });
  player_.signal_toggled().connect([this] {
    if (player_.get_active()) model_.setSide("player");
  });

  amount_.set_name(Texts::kAmountId);
  amount_.set_placeholder_text(gtk::toUstring(Texts::kAmountPlaceholder));
  amount_.set_text(gtk::toUstring(model_.amount()));
  amount_.set_size_request(-1, 48);
  // Every edit is copied into the model, so confirm always parses the field's current text.
  amount_.signal_changed().connect([this] { model_.setAmount(amount_.get_text()); });

  failure_.add_css_class("caption");
  failure_.add_css_class(tint(JixColourKey::gold));
  failure_.set_wrap(true);
  failure_.set_xalign(0);
  // The failure line stays hidden until showOutcome has a failure text to show.
  failure_.set_visible(false);

  confirm_.set_label(gtk::toUstring(Texts::kConfirmTitle));
  confirm_.set_name(Texts::kConfirmId);
  confirm_.set_size_request(-1, 48);
  cancel_.set_label(gtk::toUstring(Texts::kCancelTitle));
  cancel_.set_name(Texts::kCancelId);
  cancel_.set_size_request(-1, 44);

  content_.set_margin(22);
  content_.set_size_request(380, -1);
  for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&title_, &tableLine_, &instruction_, &sides_, &amount_,
                                                                &failure_, &confirm_, &cancel_}) {
    content_.append(*child);
  }
  set_child(content_);

  confirm_.signal_clicked().connect([this] {
    // True means the bet is recorded and its write already finished. Otherwise showOutcome shows
    // either the reason or the saving state.
    if (model_.confirm(store_)) {
      dismiss_();
      return;
    }
    showOutcome();
  });
  storeConnection_ = store_.changed.connect([this] {
    // Only a write started by this sheet's confirm is followed; other store changes are ignored.
    if (!model_.saving()) return;
    if (model_.follow(store_)) {
      dismiss_();
      return;
    }
    showOutcome();
  });
  cancel_.signal_clicked().connect([this] { dismiss_(); });
  // Returning true stops the default close, so the window goes away only through dismiss_, as with
  // cancel. The false argument connects this handler before the default one.
  signal_close_request().connect(
      [this] {
        dismiss_();
        return true;
      },
      false);
}

void BaccaratManualBetSheet::showOutcome() {
  failure_.set_text(gtk::toUstring(model_.failure()));
  // An empty failure hides the line, as after an accepted confirm whose write is still running.
  failure_.set_visible(!model_.failure().empty());
  confirm_.set_label(gtk::toUstring(model_.saving() ? Texts::kSavingTitle : Texts::kConfirmTitle));
  // The button is disabled while saving, so the same bet cannot be confirmed again before follow
  // reports the write's end.
  confirm_.set_sensitive(!model_.saving());
}

void BaccaratManualBetSheet::showSide() {
  banker_.set_active(model_.side() == "banker");
  player_.set_active(model_.side() == "player");
}

BaccaratManualBetControls::BaccaratManualBetControls(BaccaratStore& store)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 7), store_(store) {
  set_name("baccarat-manual-bet-controls");
  set_halign(Gtk::Align::FILL);
}

BaccaratManualBetControls::~BaccaratManualBetControls() {
  // The sheet is a separate window, so it is hidden here before the unique_ptr frees it along with
  // this box.
  if (sheet_) sheet_->hide();
}

void BaccaratManualBetControls::render(const BaccaratManualBetControlsState& state) {
  using State = BaccaratManualBetControlsState;
  // shown_ starts empty, so the first render always draws. After that, an identical state leaves
  // every widget untouched.
  if (shown_ == state) return;
  shown_ = state;
  // The box disappears when there is no run, no pending notice and no save warning.
  set_visible(!state.empty());
  gtk::JixBoxOrder order(*this);
  // A line in `slot` showing `text`, or none without a text.
  const auto line = [&order](Gtk::Label*& slot, std::optional<std::string_view> text,
                             const std::vector<std::string>& classes, const char* name = nullptr) {
    if (!text) {
      order.drop(slot);
      return;
    }
    // The maker builds a label only when the slot needs one. The text is set afterwards in both
    // cases, so an existing label is updated in place.
    order.keep(slot, [&]() -> Gtk::Label& {
      auto& made = label(*text, classes);
      if (name != nullptr) made.set_name(name);
      return made;
    });
    slot->set_text(gtk::toUstring(*text));
  };
  const bool running = state.stageLine.has_value();
  line(stage_, state.stageLine, {"caption", "bold", tint(JixColourKey::gold)}, State::kStageId);
  // A waiting line is drawn only during a run, even if a state without a run carries one.
  line(waiting_, running ? state.waitingLine : std::nullopt, {"caption"});
  // The record button needs a run, no waiting bet and showsRecordButton. While saving it carries
  // the saving title and is disabled, because controls() leaves recordEnabled false then.
  if (running && !state.waitingLine && state.showsRecordButton) {
    order.keep(record_, [this]() -> JixActionButton& {
      auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
      button->set_label(gtk::toUstring(State::kRecordTitle));
      button->set_name(State::kRecordId);
      button->set_size_request(-1, 44);
      button->set_halign(Gtk::Align::START);
      button->signal_clicked().connect([this] { record(); });
      return *button;
    });
    record_->set_label(gtk::toUstring(state.saving ? State::kSavingTitle : State::kRecordTitle));
    record_->set_sensitive(state.recordEnabled);
  } else {
    order.drop(record_);
  }
  const auto when = [](bool shown, const char* text) {
    return shown ? std::optional<std::string_view>(text) : std::nullopt;
  };
  // The disclaimer accompanies every run. The pending notice appears only without a run, and the
  // save warning appears in either case.
  line(disclaimer_, when(running, State::kDisclaimer), {"caption-2", "jix-secondary"});
  line(pendingNotice_, when(!running && state.showsPendingNotice, State::kPendingNotice),
       {"caption", tint(JixColourKey::gold)});
  line(saveWarning_, when(state.showsSaveWarning, State::kSaveWarning), {"caption", tint(JixColourKey::gold)});
}

void BaccaratManualBetControls::record() {
  std::optional<BaccaratManualBetDraft> draft = BaccaratManualBetModel::draft(store_);
  // With no current hint or no suggested stake, the press does nothing.
  if (!draft) return;
  // A sheet that is already open is hidden and replaced; assigning sheet_ frees the old one.
  if (sheet_) sheet_->hide();
  sheet_ = std::make_unique<BaccaratManualBetSheet>(store_, std::move(*draft), [this] { closeSheet(); });
  // The sheet is made transient only when the box's root is a Gtk::Window.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) sheet_->set_transient_for(*window);
  sheet_->present();
}

void BaccaratManualBetControls::closeSheet() {
  if (!sheet_) return;
  sheet_->hide();
  // The sheet is freed after its own button handler has returned, never inside it.
  std::shared_ptr<BaccaratManualBetSheet> closing(std::move(sheet_));
  // The idle callback holds the last shared owner, so the sheet is destroyed once GLib has run
  // that callback and released it.
  Glib::signal_idle().connect_once([closing] {});
}

}  // namespace jix::baccarat
