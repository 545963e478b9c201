#include "support/gtk/window_screenshot.hpp"

#include <gtk/gtk.h>

namespace jix::test {

bool saveWindowPng(Gtk::Window& window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (width <= 0 || height <= 0) return false;
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    saved = texture != nullptr && gdk_texture_save_to_png(texture, path.c_str());
    if (texture) g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return saved;
}

}  // namespace jix::test
