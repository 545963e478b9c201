#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/widget.h>

#include "browser/web_view_container_widget.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_game_logo_widget.hpp"
#include "platform/scheduler.hpp"
#include "workspace/companion_dock_view.hpp"
#include "workspace/jix_game_pane_model.hpp"

namespace jix {

// The web host and the companion dock, beside or below each other by the dock's size rules for
// the room the area is given. Sizing happens at allocation, where the area's size is known.
class JixGamePaneWebArea : public Gtk::Widget {
 public:
  JixGamePaneWebArea(Gtk::Widget& host, Gtk::Widget& dock);
  ~JixGamePaneWebArea() override;
  JixGamePaneWebArea(const JixGamePaneWebArea&) = delete;
  JixGamePaneWebArea& operator=(const JixGamePaneWebArea&) = delete;

  void setExpanded(bool expanded);
  // Runs on a later turn after the area's size changed, when it is safe to configure the host.
  void setResized(std::function<void()> resized) { resized_ = std::move(resized); }
  // The layout chosen at the last allocation.
  [[nodiscard]] const JixGamePaneLayout& layout() const { return layout_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  Gtk::Widget& host_;
  Gtk::Widget& dock_;
  bool expanded_ = false;
  JixGamePaneLayout layout_;
  int width_ = 0;
  int height_ = 0;
  std::function<void()> resized_;
  sigc::connection resizedIdle_;
};

// The game page: top bar, address bar, loading bar, message strip, and the game's web view with
// the companion dock; with no web view, an invitation to open the game website.
class JixGamePane : public Gtk::Box {
 public:
  using WebViewLookup = std::function<WebKitWebView*(platform::web::WebViewId)>;
  static constexpr double kTitleMinimumScale = 0.75;

  JixGamePane(JixGamePaneModel& model, WebViewLookup lookup, platform::Scheduler& scheduler,
              slots::CompanionDockActions actions = {});
  ~JixGamePane() override;
  void render(const JixGamePaneState& state);

  [[nodiscard]] JixGamePaneWebArea& webArea() { return *webArea_; }
  [[nodiscard]] JixWebHostView& host() { return *host_; }
  [[nodiscard]] slots::CompanionDock& dock() { return dock_; }

 private:
  void updateHost();

  JixGamePaneModel& model_;
  WebViewLookup lookup_;
  bool rendering_ = false;
  std::optional<JixGamePaneState> state_;

  Gtk::Box topBar_{Gtk::Orientation::HORIZONTAL, 10};
  JixIconButton addressToggle_{"link", {.tint = JixColourKey::blue}};
  Gtk::Box logoFrame_;
  JixGameLogoWidget logo_;
  JixFittedLabel title_{kTitleMinimumScale};
  JixIconButton readerRefresh_{"arrow.clockwise", {}};
  JixActionButton lobby_{{.tint = JixColourKey::accent, .prominent = false, .compact = true, .disabledOpacity = 0.45}};

  Gtk::Box addressBar_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Entry address_;
  Gtk::Button open_;

  Gtk::ProgressBar progress_;

  Gtk::Box messageStrip_{Gtk::Orientation::HORIZONTAL, 10};
  Gtk::Label message_;
  Gtk::Box messageSpacer_;
  JixActionButton reconnect_{
      {.tint = JixColourKey::accent, .prominent = true, .compact = true, .disabledOpacity = 0.45}};
  Gtk::Button closeMessage_;

  std::unique_ptr<JixWebHostView> host_;
  slots::CompanionDock dock_;
  std::unique_ptr<JixGamePaneWebArea> webArea_;

  Gtk::Box empty_{Gtk::Orientation::VERTICAL, 18};
  Gtk::Image globe_;
  Gtk::Label emptyText_;
  Gtk::Button openPortal_;
};

}  // namespace jix
