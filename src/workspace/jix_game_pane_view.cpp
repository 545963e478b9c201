/*
 * Lays out the game page: a top bar, an optional address bar, a loading bar, a message strip, and
 * either a web area holding the web view container and the companion dock or an empty state.
 * JixGamePane::render pushes a model state into the widgets, keeps a copy for later host updates,
 * and hands the dock its inputs. While render runs, the address field's change handler stays
 * silent, so text written back does not reach the model. JixGamePaneWebArea asks for no size of
 * its own and splits whatever it receives between host and dock using JixGamePaneModel::layout;
 * after a size change it schedules updateHost on idle so the container learns the new size.
 */
#include "workspace/jix_game_pane_view.hpp"

#include <algorithm>

#include <glibmm/main.h>

#include "gtk/widget_support.hpp"

namespace jix {

// Web area ---------------------------------------------------------------------------------------

JixGamePaneWebArea::JixGamePaneWebArea(Gtk::Widget& host, Gtk::Widget& dock) : host_(host), dock_(dock) {
  set_hexpand(true);
  set_vexpand(true);
  // Anything a child draws outside its allocation is clipped to the area.
  set_overflow(Gtk::Overflow::HIDDEN);
  host_.set_parent(*this);
  dock_.set_parent(*this);
}

JixGamePaneWebArea::~JixGamePaneWebArea() {
  // A pending idle callback captures this, so it must not run after destruction.
  resizedIdle_.disconnect();
  host_.unparent();
  dock_.unparent();
}

void JixGamePaneWebArea::setExpanded(bool expanded) {
  // An unchanged flag skips the relayout.
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  // The expanded flag feeds the side-or-below choice, so a new allocation is needed.
  queue_resize();
}

Gtk::SizeRequestMode JixGamePaneWebArea::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void JixGamePaneWebArea::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                       int& naturalBaseline) const {
  // The area takes whatever room the page leaves it; the dock adapts inside it.
  minimum = 0;
  natural = 0;
  minimumBaseline = -1;
  naturalBaseline = -1;
}

void JixGamePaneWebArea::size_allocate_vfunc(int width, int height, int) {
  // The layout is recomputed on every allocation, so the split always follows the current size.
  layout_ = JixGamePaneModel::layout(expanded_, {static_cast<double>(width), static_cast<double>(height)});
  // Only a real size change schedules the callback, at most one is pending at a time, and nothing
  // is scheduled when no callback was set.
  if ((width != width_ || height != height_) && resized_ && !resizedIdle_.connected()) {
    // Configuring the host here would ask for a new layout in the middle of this one.
    resizedIdle_ = Glib::signal_idle().connect([this] {
      resized_();
      // Returning false removes the idle source, so it runs once.
      return false;
    });
  }
  width_ = width;
  height_ = height;
  if (layout_.side) {
    // The dock never gets more than the area: a 300-wide area with a 360 dock width gives the dock
    // 300 and the host 0.
    const int dockWidth = std::min(width, static_cast<int>(layout_.dockWidth));
    // The host takes the left part and the dock the right edge.
    host_.size_allocate(Gtk::Allocation(0, 0, width - dockWidth, height), -1);
    dock_.size_allocate(Gtk::Allocation(width - dockWidth, 0, dockWidth, height), -1);
    return;
  }
  // Below the game the dock takes its own height, never more than the area.
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  // The dock is measured at the full width it will get; the baseline outputs are unused.
  dock_.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
  // With a 200-tall area, a natural height of 240 gives the dock 200 and the host 0, while 120
  // leaves the host 80.
  const int dockHeight = std::clamp(natural, 0, height);
  host_.size_allocate(Gtk::Allocation(0, 0, width, height - dockHeight), -1);
  dock_.size_allocate(Gtk::Allocation(0, height - dockHeight, width, dockHeight), -1);
}

// Game pane --------------------------------------------------------------------------------------

namespace {

slots::CompanionDockActions withExpandedBinding(JixGamePaneModel& model, slots::CompanionDockActions actions) {
  // This replaces any setExpanded the caller passed and captures the model by reference, so the
  // model must outlive the dock.
  actions.setExpanded = [&model](bool expanded) { model.setCompanionExpanded(expanded); };
  return actions;
}

}  // namespace

JixGamePane::JixGamePane(JixGamePaneModel& model, WebViewLookup lookup, platform::Scheduler& scheduler,
                         slots::CompanionDockActions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(model),
      lookup_(std::move(lookup)),
      dock_(model.browser(), scheduler, withExpandedBinding(model, std::move(actions))) {
  set_name(JixGamePaneState::kId);
  add_css_class("jix-page");
  add_css_class("jix-game-pane");
  set_hexpand(true);
  set_vexpand(true);

  // Top bar.
  topBar_.add_css_class("jix-game-top-bar");
  addressToggle_.set_name(JixGamePaneState::kAddressToggleId);
  gtk::setAccessibleLabel(addressToggle_, JixGamePaneState::kAddressToggleLabel);
  addressToggle_.set_valign(Gtk::Align::CENTER);
  addressToggle_.signal_clicked().connect([this] { model_.toggleAddress(); });
  topBar_.append(addressToggle_);
  logoFrame_.set_name(JixGamePaneState::kLogoId);
  logoFrame_.set_size_request(JixGamePaneState::kLogoWidth, JixGamePaneState::kLogoHeight);
  logoFrame_.set_valign(Gtk::Align::CENTER);
  // The logo fills its fixed frame; the title takes the rest of the bar.
  logoFrame_.set_hexpand(false);
  logo_.setHeight(JixGamePaneState::kLogoHeight);
  logo_.set_hexpand(true);
  logoFrame_.append(logo_);
  topBar_.append(logoFrame_);
  // A long site or game title first shrinks to fit the bar, and only then is cut.
  title_.label().set_name(JixGamePaneState::kTitleId);
  title_.label().add_css_class("title");
  title_.set_hexpand(true);
  topBar_.append(title_);
  readerRefresh_.set_name(JixGamePaneState::kReaderRefreshId);
  gtk::setAccessibleLabel(readerRefresh_, JixGamePaneState::kReaderRefreshLabel);
  readerRefresh_.set_valign(Gtk::Align::CENTER);
  readerRefresh_.signal_clicked().connect([this] { model_.refreshReader(); });
  topBar_.append(readerRefresh_);
  lobby_.set_label(JixGamePaneState::kLobbyTitle);
  lobby_.set_name(JixGamePaneState::kLobbyId);
  gtk::setAccessibleLabel(lobby_, JixGamePaneState::kLobbyLabel);
  lobby_.set_valign(Gtk::Align::CENTER);
  lobby_.signal_clicked().connect([this] { model_.returnToLobby(); });
  topBar_.append(lobby_);
  append(topBar_);

  // Address bar.
  addressBar_.set_name(JixGamePaneState::kAddressBarId);
  addressBar_.add_css_class("jix-address-bar");
  address_.set_name(JixGamePaneState::kAddressId);
  address_.set_placeholder_text(JixGamePaneState::kAddressPlaceholder);
  address_.set_input_purpose(Gtk::InputPurpose::URL);
  address_.set_hexpand(true);
  address_.signal_changed().connect([this] {
    // render writes the field with set_text, which emits changed; the guard stops that text from
    // being written back to the session mid-render.
    if (!rendering_) model_.setAddress(address_.get_text());
  });
  // Return and the open button share model.open, which opens the address and closes the bar.
  address_.signal_activate().connect([this] { model_.open(); });
  open_.set_label(JixGamePaneState::kOpenTitle);
  open_.set_name(JixGamePaneState::kOpenId);
  open_.add_css_class("suggested-action");
  open_.signal_clicked().connect([this] { model_.open(); });
  addressBar_.append(address_);
  addressBar_.append(open_);
  append(addressBar_);

  // Loading bar.
  progress_.set_name(JixGamePaneState::kProgressId);
  progress_.add_css_class("jix-progress");
  append(progress_);

  // Message strip.
  messageStrip_.set_name(JixGamePaneState::kMessageId);
  messageStrip_.add_css_class("jix-message-strip");
  message_.set_xalign(0);
  message_.set_wrap(true);
  // The line takes the strip's free width and wraps only there. Left to its natural width, a
  // wrapping label in a row as tall as the reconnect button answers the narrowest width that fits
  // two lines, and a short sentence breaks after a few characters beside an empty row.
  message_.set_hexpand(true);
  messageStrip_.append(message_);
  // The free width belongs to the message line; this only keeps the buttons apart from it.
  messageSpacer_.set_size_request(4, -1);
  messageStrip_.append(messageSpacer_);
  reconnect_.set_label(JixGamePaneState::kReconnectTitle);
  reconnect_.set_name(JixGamePaneState::kReconnectId);
  reconnect_.set_valign(Gtk::Align::CENTER);
  reconnect_.signal_clicked().connect([this] { model_.reconnect(); });
  messageStrip_.append(reconnect_);
  auto* closeImage = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*closeImage, "xmark");
  closeMessage_.set_child(*closeImage);
  closeMessage_.set_name(JixGamePaneState::kCloseMessageId);
  gtk::setAccessibleLabel(closeMessage_, JixGamePaneState::kCloseMessageLabel);
  closeMessage_.set_valign(Gtk::Align::CENTER);
  closeMessage_.signal_clicked().connect([this] { model_.closeMessage(); });
  messageStrip_.append(closeMessage_);
  append(messageStrip_);

  // Web area.
  host_ = WebViewContainer{}.make();
  host_->set_name(JixGamePaneState::kWebViewId);
  // The area parents the host and the dock, so both must exist before it is built.
  webArea_ = std::make_unique<JixGamePaneWebArea>(*host_, dock_);
  // After a resize the host is updated again, so its workspace size follows the new allocation.
  webArea_->setResized([this] { updateHost(); });
  append(*webArea_);

  // Empty state.
  empty_.set_name(JixGamePaneState::kEmptyId);
  empty_.set_halign(Gtk::Align::CENTER);
  empty_.set_valign(Gtk::Align::CENTER);
  empty_.set_vexpand(true);
  gtk::setSymbol(globe_, "globe");
  globe_.set_pixel_size(48);
  globe_.add_css_class("jix-tint-accent");
  empty_.append(globe_);
  emptyText_.set_text(JixGamePaneState::kEmptyText);
  emptyText_.add_css_class("headline");
  empty_.append(emptyText_);
  openPortal_.set_label(JixGamePaneState::kOpenPortalTitle);
  openPortal_.set_name(JixGamePaneState::kOpenPortalId);
  openPortal_.add_css_class("suggested-action");
  openPortal_.add_css_class("large");
  openPortal_.set_halign(Gtk::Align::CENTER);
  openPortal_.signal_clicked().connect([this] { model_.openGameWebsite(); });
  empty_.append(openPortal_);
  append(empty_);
}

JixGamePane::~JixGamePane() {
  // The area unparents the host and the dock while both still exist.
  if (webArea_) remove(*webArea_);
  webArea_.reset();
}

void JixGamePane::render(const JixGamePaneState& state) {
  // The flag covers the whole render, including the address field write below.
  rendering_ = true;
  addressToggle_.set_sensitive(state.addressToggleEnabled);
  logoFrame_.set_visible(state.logoGame.has_value());
  // With no brand game the logo keeps its last drawing but its frame is hidden.
  if (state.logoGame) logo_.render({.game = *state.logoGame});
  title_.setText(state.title);
  readerRefresh_.set_visible(state.showsReaderRefresh);
  readerRefresh_.set_sensitive(state.readerRefreshEnabled);
  lobby_.set_visible(state.showsLobby);
  lobby_.set_sensitive(state.lobbyEnabled);

  addressBar_.set_visible(state.showsAddressBar);
  // Writing the same text back would move the cursor while the user types.
  if (address_.get_text().raw() != state.address) address_.set_text(gtk::toUstring(state.address));

  progress_.set_visible(state.showsProgress);
  // Out-of-range progress is clamped, so 1.3 shows as a full bar and -0.2 as empty.
  progress_.set_fraction(std::clamp(state.progress, 0.0, 1.0));

  messageStrip_.set_visible(state.message.has_value());
  // With no message the label is cleared; the strip is hidden anyway.
  message_.set_text(gtk::toUstring(state.message.value_or("")));
  reconnect_.set_visible(state.showsReconnect);
  // Exactly one of reconnect and close is shown.
  closeMessage_.set_visible(!state.showsReconnect);

  const bool hasWebView = state.webView.has_value();
  webArea_->set_visible(hasWebView);
  empty_.set_visible(!hasWebView);
  // The copy must be stored before updateHost, which reads it here and again from the idle resize
  // callback.
  state_ = state;
  updateHost();
  webArea_->setExpanded(state.dockExpanded);
  // This is the area's current allocation; a relayout queued by setExpanded has not happened yet,
  // and the resize callback updates the host once it does.
  const ViewSize area{static_cast<double>(webArea_->get_width()), static_cast<double>(webArea_->get_height())};
  // The same layout function as the web area decides side or below, so dock and area agree for the
  // same size.
  dock_.render(state.dockActive, JixGamePaneModel::layout(state.dockExpanded, area).side, state.dockExpanded,
               area.height);
  rendering_ = false;
}

void JixGamePane::updateHost() {
  // Before the first render there is no state, so an early resize callback does nothing.
  if (!state_) return;
  const JixGamePaneState& state = *state_;
  WebViewContainer container;
  // Without a web view id or a lookup the container gets a null view; the lookup itself may also
  // return null.
  container.webView = state.webView && lookup_ ? lookup_(*state.webView) : nullptr;
  container.isInteractive = state.webInteractive;
  container.isVisible = state.webVisible;
  container.protectGameViewport = state.protectGameViewport;
  container.dockExpanded = state.dockExpanded;
  container.workspaceSize = {static_cast<double>(webArea_->get_width()), static_cast<double>(webArea_->get_height())};
  container.update(*host_);
}

}  // namespace jix
