#include "workspace/web_dialog_view.hpp"

#include <utility>

namespace jix {

namespace {

// The medium presentation height of a sheet; the user may enlarge it.
constexpr int kSheetWidth = 420;
constexpr int kSheetHeight = 300;
constexpr int kPadding = 24;
constexpr int kSpacing = 22;

void setAccessibleLabel(Gtk::Widget& widget, const std::string& label) {
  Glib::Value<Glib::ustring> value;
  value.init(Glib::Value<Glib::ustring>::value_type());
  value.set(label);
  widget.update_property(Gtk::Accessible::Property::LABEL, value);
}

}  // namespace

WebDialogView::WebDialogView(std::shared_ptr<WebDialog> dialog, WebDialogViewModel::Respond respond)
    : model_(std::move(dialog), std::move(respond)),
      content_(Gtk::Orientation::VERTICAL, kSpacing),
      buttons_(Gtk::Orientation::HORIZONTAL, 6),
      spacer_(Gtk::Orientation::HORIZONTAL) {
  const auto& state = model_.state();
  set_name(WebDialogViewState::kSheetId);
  jixInlineTitle(*this).set_title(state.title);
  set_modal(true);
  set_deletable(false);
  set_default_size(kSheetWidth, kSheetHeight);
  // The page waits for an answer; only the two buttons give one.
  signal_close_request().connect([] { return true; }, false);

  content_.set_margin(kPadding);
  content_.set_valign(Gtk::Align::START);

  origin_.set_name(WebDialogViewState::kOriginId);
  origin_.set_text(state.origin);
  origin_.set_halign(Gtk::Align::START);
  origin_.add_css_class("heading");
  origin_.add_css_class("dim-label");
  content_.append(origin_);

  message_.set_name(WebDialogViewState::kMessageId);
  message_.set_text(state.message);
  message_.set_halign(Gtk::Align::START);
  message_.set_wrap(true);
  message_.set_selectable(true);
  content_.append(message_);

  text_.set_name(WebDialogViewState::kTextFieldId);
  text_.set_placeholder_text(state.placeholder);
  text_.set_text(state.initialText);
  text_.set_visible(state.showsTextField);
  setAccessibleLabel(text_, state.placeholder);
  content_.append(text_);

  cancel_.set_name(WebDialogViewState::kCancelId);
  cancel_.set_label(state.cancelTitle);
  cancel_.set_visible(state.showsCancel);
  cancel_.signal_clicked().connect([this] { model_.cancel(); });
  buttons_.append(cancel_);

  spacer_.set_hexpand(true);
  buttons_.append(spacer_);

  confirm_.set_name(WebDialogViewState::kConfirmId);
  confirm_.set_label(state.confirmTitle);
  confirm_.add_css_class("suggested-action");
  confirm_.signal_clicked().connect([this] { model_.confirm(text_.get_text()); });
  buttons_.append(confirm_);
  content_.append(buttons_);

  set_child(content_);
  set_default_widget(confirm_);
  if (state.showsTextField) {
    set_focus(text_);
  } else {
    set_focus(confirm_);
  }
}

}  // namespace jix
