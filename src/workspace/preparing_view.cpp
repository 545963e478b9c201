/*
 * Builds the preparing screen as two stacked, centred sections: a spinner with a label while the
 * workspace is being prepared, and a failure section with a headline, a message and a retry
 * button. render switches between them from PreparingState::showsProgress, so exactly one section
 * is visible, and it sets the spinner's animation and the message text.
 */
#include "workspace/preparing_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

PreparingView::PreparingView(std::function<void()> retry) : Gtk::Box(Gtk::Orientation::VERTICAL, 14) {
  set_name(PreparingState::kId);
  add_css_class("jix-page");
  add_css_class("jix-preparing");
  set_hexpand(true);
  set_vexpand(true);
  set_valign(Gtk::Align::FILL);

  // Centring plus vexpand on each section lets the visible one take the page's free height and sit
  // in its middle.
  auto centre = [](Gtk::Box& box) {
    box.set_halign(Gtk::Align::CENTER);
    box.set_valign(Gtk::Align::CENTER);
    box.set_vexpand(true);
  };
  spinner_.set_size_request(28, 28);
  progress_.set_name(PreparingState::kProgressId);
  progressLabel_.set_text(PreparingState::kProgressLabel);
  progressLabel_.set_justify(Gtk::Justification::CENTER);
  progress_.append(spinner_);
  progress_.append(progressLabel_);
  gtk::setAccessibleLabel(progress_, PreparingState::kProgressLabel);
  centre(progress_);
  append(progress_);

  headline_.set_text(PreparingState::kHeadline);
  headline_.add_css_class("headline");
  message_.add_css_class("jix-secondary");
  message_.set_wrap(true);
  message_.set_justify(Gtk::Justification::CENTER);
  retry_.set_label(PreparingState::kRetryTitle);
  retry_.set_name(PreparingState::kRetryId);
  retry_.set_halign(Gtk::Align::CENTER);
  // The retry callback is moved into the click handler, so every press calls it.
  retry_.signal_clicked().connect(std::move(retry));
  failure_.append(headline_);
  failure_.append(message_);
  failure_.append(retry_);
  centre(failure_);
  append(failure_);
}

void PreparingView::render(const PreparingState& state) {
  progress_.set_visible(state.showsProgress);
  spinner_.set_spinning(state.animatesProgress);
  failure_.set_visible(!state.showsProgress);
  // An absent message shows as empty text.
  message_.set_text(gtk::toUstring(state.message.value_or("")));
}

}  // namespace jix
