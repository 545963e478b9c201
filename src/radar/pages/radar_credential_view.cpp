/*
 * Builds the credential section once, then redraws every label, visibility and sensitivity from
 * the model's state in render(). render() runs after construction, on each keystroke, after each
 * button command and on each change the profile signals, so the section follows both what was
 * typed and what the keyring last answered. The typed text reaches the model only as an argument
 * of state() and save().
 */
#include "radar/pages/radar_credential_view.hpp"

#include <string>

#include "gtk/widget_support.hpp"

namespace jix::radar {

namespace {

void wrapped(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_wrap(true);
}

}  // namespace

RadarCredentialView::RadarCredentialView(std::shared_ptr<JixProfileSession> profile)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10), model_(profile) {
  wrapped(status_);
  wrapped(storage_);
  storage_.set_hexpand(true);
  storage_.set_name(std::string(RadarCredentialSettingsState::kStorageId));
  storage_.add_css_class("jix-secondary");
  append(status_);
  storageRow_.append(busy_);
  storageRow_.append(storage_);
  append(storageRow_);

  // The row is owned by this box once appended.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  field_.set_name(std::string(RadarCredentialSettingsState::kFieldId));
  field_.set_show_peek_icon(true);
  field_.set_hexpand(true);
  field_.property_placeholder_text() = "輸入雲端雷達憑證";
  // Each keystroke redraws, since canSave depends on whether the field is empty.
  field_.signal_changed().connect([this] { render(); });

  row->append(field_);
  save_.set_name(std::string(RadarCredentialSettingsState::kSaveId));
  save_.signal_clicked().connect([this] {
    // Only an accepted credential is cleared; a refused one stays for correction. Clearing fires
    // the changed signal, so render() also runs from there before the explicit call below.
    if (model_.save(field_.get_text().raw())) field_.set_text("");
    render();
  });
  row->append(save_);
  append(*row);

  wrapped(format_);
  format_.set_name(std::string(RadarCredentialSettingsState::kFormatId));
  format_.add_css_class("caption");
  format_.add_css_class("jix-secondary");
  append(format_);

  forget_.set_label("刪除憑證");
  forget_.set_name(std::string(RadarCredentialSettingsState::kForgetId));
  forget_.add_css_class("destructive-action");
  forget_.set_halign(Gtk::Align::START);
  forget_.signal_clicked().connect([this] {
    model_.forget();
    render();
  });
  append(forget_);
  wrapped(feedback_);
  feedback_.set_name(std::string(RadarCredentialSettingsState::kFeedbackId));
  append(feedback_);
  // The keyring answers later, on the main loop; the section follows each answer.
  if (profile) profileChanged_ = profile->changed.connect([this] { render(); });
  // First draw, once every widget is in place.
  render();
}

void RadarCredentialView::render() {
  const RadarCredentialSettingsState state = model_.state(field_.get_text().raw());
  status_.set_text(gtk::toUstring(state.status));
  storage_.set_text(gtk::toUstring(state.storage));
  // Rows whose text is empty are hidden instead of leaving blank space.
  storageRow_.set_visible(!state.storage.empty());
  // The spinner is shown and spinning only while the keyring is being asked.
  busy_.set_visible(state.pending);
  busy_.set_spinning(state.pending);
  format_.set_text(gtk::toUstring(state.format));
  format_.set_visible(!state.format.empty());
  save_.set_label(gtk::toUstring(state.saveTitle));
  save_.set_sensitive(state.canSave);
  forget_.set_sensitive(state.canForget);
  feedback_.set_text(gtk::toUstring(state.feedback));
  feedback_.set_visible(!state.feedback.empty());
}

}  // namespace jix::radar
