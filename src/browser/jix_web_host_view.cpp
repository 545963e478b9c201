#include "browser/jix_web_host_view.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cmath>

namespace jix {

namespace {

void setAccessibilityHidden(GtkWidget* widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, hidden ? TRUE : FALSE, -1);
}

}  // namespace

JixWebHostView::JixWebHostView() {
  set_name("game-web-host");
  set_hexpand(true);
  set_vexpand(true);
  // A scaled or oversized page never draws outside the game area.
  set_overflow(Gtk::Overflow::HIDDEN);
}

JixWebHostView::~JixWebHostView() { detach(); }

void JixWebHostView::setGameInputEnabled(bool enabled) {
  gameInputEnabled_ = enabled;
  // Not a target: GTK's picking skips this widget and everything in it, so no click, drag or
  // scroll reaches the page.
  set_can_target(enabled);
}

void JixWebHostView::configure(bool isProtected, bool expanded, ViewSize workspace) {
  protectGameViewport_ = isProtected;
  viewport_.configure(expanded, workspace,
                      ViewSize{static_cast<double>(get_width()), static_cast<double>(get_height())});
  queue_allocate();
}

bool JixWebHostView::attach(WebKitWebView* webView) {
  if (webView == gameWebView_) return true;
  if (webView == nullptr) {
    detach();
    return true;
  }
  GtkWidget* widget = GTK_WIDGET(webView);
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    auto* otherHost = dynamic_cast<JixWebHostView*>(Glib::wrap(parent));
    if (otherHost == nullptr) return false;
    otherHost->detach();
  }
  detach();
  gtk_widget_set_parent(widget, gobj());
  gameWebView_ = webView;
  queue_allocate();
  return true;
}

void JixWebHostView::detach() {
  if (gameWebView_ == nullptr) return;
  gtk_widget_unparent(GTK_WIDGET(gameWebView_));
  gameWebView_ = nullptr;
  queue_allocate();
}

Gtk::SizeRequestMode JixWebHostView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void JixWebHostView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                   int& naturalBaseline) const {
  // The game takes the room it is given; the page inside is laid out to fit it.
  minimum = 0;
  natural = 0;
  minimumBaseline = -1;
  naturalBaseline = -1;
}

void JixWebHostView::size_allocate_vfunc(int width, int height, int) {
  if (gameWebView_ == nullptr) return;
  const auto layout =
      viewport_.layout(ViewSize{static_cast<double>(width), static_cast<double>(height)}, protectGameViewport_);
  const double shownWidth = layout.logical.width * layout.scale;
  const double shownHeight = layout.logical.height * layout.scale;
  // The page is laid out at its logical size, then scaled and centred in the host.
  graphene_point_t offset =
      GRAPHENE_POINT_INIT(static_cast<float>((width - shownWidth) / 2), static_cast<float>((height - shownHeight) / 2));
  GskTransform* transform = gsk_transform_translate(nullptr, &offset);
  if (layout.scale != 1) {
    transform = gsk_transform_scale(transform, static_cast<float>(layout.scale), static_cast<float>(layout.scale));
  }
  gtk_widget_allocate(GTK_WIDGET(gameWebView_), static_cast<int>(std::lround(layout.logical.width)),
                      static_cast<int>(std::lround(layout.logical.height)), -1, transform);
}

void applyWebInputGate(bool interactive, Gtk::Widget& host, WebKitWebView* webView, std::optional<bool> visible) {
  const auto decision = JixWebInputGate::decide(interactive, visible);
  if (auto* gameHost = dynamic_cast<JixWebHostView*>(&host)) gameHost->setGameInputEnabled(decision.gameInputEnabled);
  host.set_visible(!decision.hidden);
  setAccessibilityHidden(host.gobj(), decision.accessibilityHidden);
  if (webView == nullptr) return;
  GtkWidget* page = GTK_WIDGET(webView);
  gtk_widget_set_visible(page, !decision.hidden);
  // Keys follow the pointer: a page that takes no clicks takes no keystrokes either.
  gtk_widget_set_focusable(page, decision.gameInputEnabled);
  gtk_widget_set_can_focus(page, decision.gameInputEnabled);
  // Those flags only keep focus from coming; a page that already has it is let go, or it would
  // go on receiving the keys typed during a switch.
  if (!decision.gameInputEnabled) {
    if (GtkRoot* root = gtk_widget_get_root(page)) {
      GtkWidget* focus = gtk_root_get_focus(root);
      if (focus != nullptr && (focus == page || gtk_widget_is_ancestor(focus, page))) gtk_root_set_focus(root, nullptr);
    }
  }
  setAccessibilityHidden(page, decision.accessibilityHidden);
}

}  // namespace jix
