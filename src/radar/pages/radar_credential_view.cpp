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
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10), model_(std::move(profile)) {
  wrapped(status_);
  wrapped(storage_);
  storage_.add_css_class("jix-secondary");
  append(status_);
  append(storage_);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  field_.set_name(std::string(RadarCredentialSettingsState::kFieldId));
  field_.set_show_peek_icon(true);
  field_.set_hexpand(true);
  field_.property_placeholder_text() = "輸入雲端雷達憑證";
  field_.signal_changed().connect([this] { render(); });

  row->append(field_);
  save_.set_label("儲存");
  save_.set_name(std::string(RadarCredentialSettingsState::kSaveId));
  save_.signal_clicked().connect([this] {
    model_.save(field_.get_text().raw());
    field_.set_text("");
    render();
  });
  row->append(save_);
  append(*row);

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
  append(feedback_);
  render();
}

void RadarCredentialView::render() {
  const RadarCredentialSettingsState state = model_.state(field_.get_text().raw());
  status_.set_text(gtk::toUstring(state.status));
  storage_.set_text(gtk::toUstring(state.storage));
  storage_.set_visible(!state.storage.empty());
  save_.set_sensitive(state.canSave);
  forget_.set_sensitive(state.canForget);
  feedback_.set_text(gtk::toUstring(state.feedback));
  feedback_.set_visible(!state.feedback.empty());
}

}  // namespace jix::radar
