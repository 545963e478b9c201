#include "support/gtk/window_screenshot.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace jix::test {
namespace {

// The window drawn by its own renderer, as the screen would show it; null when it has no size.
GdkTexture* renderWindow(Gtk::Window& window) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (width <= 0 || height <= 0) return nullptr;
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  GdkTexture* texture = nullptr;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return texture;
}

// A window with a layout pending (a widget just restyled or given new content) draws nothing until
// its frame clock has laid it out again: the main loop gets a bounded while for that.
GdkTexture* renderLaidOutWindow(Gtk::Window& window) {
  GdkTexture* texture = renderWindow(window);
  const gint64 end = g_get_monotonic_time() + 2'000'000;
  while (texture == nullptr && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, FALSE);
    texture = renderWindow(window);
  }
  return texture;
}

// A widget's own coordinates start at its content box, inside its border and padding; its bounds
// are its border box.
std::optional<graphene_rect_t> borderBoxInWindow(Gtk::Window* window, Gtk::Widget& widget) {
  graphene_rect_t bounds;
  if (window == nullptr || !gtk_widget_compute_bounds(widget.gobj(), GTK_WIDGET(window->gobj()), &bounds)) {
    return std::nullopt;
  }
  return bounds;
}

}  // namespace

bool saveWindowPng(Gtk::Window& window, const std::string& path) {
  GdkTexture* texture = renderLaidOutWindow(window);
  const bool saved = texture != nullptr && gdk_texture_save_to_png(texture, path.c_str());
  if (texture) g_object_unref(texture);
  return saved;
}

std::optional<WindowPixels> WindowPixels::capture(Gtk::Window& window) {
  GdkTexture* texture = renderLaidOutWindow(window);
  if (texture == nullptr) return std::nullopt;
  WindowPixels pixels;
  pixels.window_ = &window;
  pixels.width_ = gdk_texture_get_width(texture);
  pixels.height_ = gdk_texture_get_height(texture);
  pixels.bytes_.resize(static_cast<std::size_t>(pixels.width_) * pixels.height_ * 4);
  gdk_texture_download(texture, pixels.bytes_.data(), static_cast<gsize>(pixels.width_) * 4);
  g_object_unref(texture);
  return pixels;
}

WindowPixel WindowPixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  // gdk_texture_download gives CAIRO_FORMAT_ARGB32: native-endian 32-bit words, premultiplied.
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  const int alpha = static_cast<int>(word >> 24);
  const auto channel = [&](int shift) {
    const int premultiplied = static_cast<int>((word >> shift) & 0xFF);
    return alpha == 0 ? 0 : std::min(255, premultiplied * 255 / alpha);
  };
  return {channel(16), channel(8), channel(0), alpha};
}

WindowPixel WindowPixels::at(Gtk::Widget& widget, int dx, int dy) const {
  const auto box = borderBoxInWindow(window_, widget);
  if (!box) return {};
  return at(static_cast<int>(box->origin.x) + dx, static_cast<int>(box->origin.y) + dy);
}

WindowPixel WindowPixels::fillOf(Gtk::Widget& widget) const {
  const auto box = borderBoxInWindow(window_, widget);
  if (!box) return {};
  return at(static_cast<int>(box->origin.x) + 3, static_cast<int>(box->origin.y + box->size.height / 2));
}

SteadyDarkTheme::SteadyDarkTheme() : settings_(Gtk::Settings::get_default()) {
  darkBefore_ = settings_->property_gtk_application_prefer_dark_theme().get_value();
  animationsBefore_ = settings_->property_gtk_enable_animations().get_value();
  settings_->property_gtk_application_prefer_dark_theme() = true;
  settings_->property_gtk_enable_animations() = false;
}

SteadyDarkTheme::~SteadyDarkTheme() {
  settings_->property_gtk_application_prefer_dark_theme() = darkBefore_;
  settings_->property_gtk_enable_animations() = animationsBefore_;
}

}  // namespace jix::test
