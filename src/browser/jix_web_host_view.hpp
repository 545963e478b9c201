#pragma once

#include <gtkmm/widget.h>

#include <optional>

#include "browser/jix_game_viewport.hpp"
#include "browser/jix_web_input_gate.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace jix {

// Holds the game's web view. While game input is off no pointer event reaches the page; while a
// game window is open and the companion dock takes room, the page keeps its earlier full size
// and is scaled down (JixGameViewport) instead of being laid out anew at a smaller size. The web
// view is borrowed: the engine port owns it, this widget only parents it.
class JixWebHostView : public Gtk::Widget {
 public:
  JixWebHostView();
  ~JixWebHostView() override;
  JixWebHostView(const JixWebHostView&) = delete;
  JixWebHostView& operator=(const JixWebHostView&) = delete;

  [[nodiscard]] bool gameInputEnabled() const { return gameInputEnabled_; }
  void setGameInputEnabled(bool enabled);

  [[nodiscard]] bool protectGameViewport() const { return protectGameViewport_; }

  // Sets the protection, configures the viewport with the host's current size, asks for layout.
  void configure(bool isProtected, bool expanded, ViewSize workspace);
  [[nodiscard]] const JixGameViewport& viewport() const { return viewport_; }

  [[nodiscard]] WebKitWebView* gameWebView() const { return gameWebView_; }
  // Makes `webView` the one shown here. A web view held by another host is taken from it, so it
  // always sits in exactly one host; one that some other container holds is refused (false).
  bool attach(WebKitWebView* webView);
  // Lets go of the web view, if any.
  void detach();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  bool gameInputEnabled_ = true;
  JixGameViewport viewport_;
  bool protectGameViewport_ = false;
  WebKitWebView* gameWebView_ = nullptr;
};

// Applies JixWebInputGate to a host and its web view: input, focusability, visibility and
// visibility to assistive technologies.
void applyWebInputGate(bool interactive, Gtk::Widget& host, WebKitWebView* webView, std::optional<bool> visible);

}  // namespace jix
