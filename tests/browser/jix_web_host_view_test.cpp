#include "browser/jix_web_host_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <memory>

#include "browser/web_view_container_widget.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

bool runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

class JixWebHostViewTest : public testing::Test {
 protected:
  void SetUp() override {
    webView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    container_.webView = webView_;
    container_.workspaceSize = {1600, 1000};
    host_ = container_.make();
    window_.set_default_size(1200, 800);
    window_.set_child(*host_);
    container_.update(*host_);
    window_.present();
    ASSERT_TRUE(runUntil([&] { return host_->get_width() == 1200 && host_->get_height() == 800; }));
  }

  void TearDown() override {
    window_.unset_child();
    host_.reset();
    g_object_unref(webView_);
  }

  // Lays the host out at a size of our choosing, as its parent would.
  void allocateHost(int width, int height) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = 0;
    int naturalBaseline = 0;
    host_->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
    host_->size_allocate(Gtk::Allocation(0, 0, width, height), -1);
  }

  // The page's box as the host shows it, after scaling.
  graphene_rect_t shownBounds() {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(webView_), host_->gobj(), &bounds));
    return bounds;
  }

  bool pickReachesThePage() {
    GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(window_.gobj()), 600, 400, GTK_PICK_DEFAULT);
    return picked != nullptr &&
           (picked == GTK_WIDGET(webView_) || gtk_widget_is_ancestor(picked, GTK_WIDGET(webView_)));
  }

  // Where the window sends keys. The widget's own focus flag also needs the window to be the
  // active one, which windows of other tests on the same display can take away.
  bool windowFocusIsThePage() {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_.gobj()));
    return focus != nullptr && (focus == GTK_WIDGET(webView_) || gtk_widget_is_ancestor(focus, GTK_WIDGET(webView_)));
  }

  Gtk::Window window_;
  WebKitWebView* webView_ = nullptr;
  WebViewContainer container_;
  std::unique_ptr<JixWebHostView> host_;
};

TEST_F(JixWebHostViewTest, ExpandedDockKeepsThePageAtFullSizeAndScalesItDown) {
  container_.protectGameViewport = true;
  container_.update(*host_);
  allocateHost(1200, 800);
  container_.dockExpanded = true;
  container_.update(*host_);

  allocateHost(900, 600);
  EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(webView_)), 1200);
  EXPECT_EQ(gtk_widget_get_height(GTK_WIDGET(webView_)), 800);
  const auto shown = shownBounds();
  EXPECT_FLOAT_EQ(shown.size.width, 900);
  EXPECT_FLOAT_EQ(shown.size.height, 600);

  // Wider than the page would need: never scaled up, centred instead.
  allocateHost(1400, 800);
  const auto centred = shownBounds();
  EXPECT_FLOAT_EQ(centred.size.width, 1200);
  EXPECT_FLOAT_EQ(centred.origin.x, 100);

  // Without protection the page follows the host.
  container_.protectGameViewport = false;
  container_.dockExpanded = false;
  container_.update(*host_);
  allocateHost(900, 600);
  EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(webView_)), 900);
  EXPECT_FLOAT_EQ(shownBounds().size.width, 900);
}

TEST_F(JixWebHostViewTest, GameInputOffKeepsPointerAndFocusFromThePage) {
  EXPECT_TRUE(pickReachesThePage());
  EXPECT_TRUE(gtk_widget_get_focusable(GTK_WIDGET(webView_)));
  // The user was typing into the game when the switch began.
  gtk_widget_grab_focus(GTK_WIDGET(webView_));
  ASSERT_TRUE(runUntil([&] { return windowFocusIsThePage(); }));

  container_.isInteractive = false;
  container_.isVisible = true;  // the page stays in view during a table switch
  container_.update(*host_);
  EXPECT_FALSE(host_->gameInputEnabled());
  EXPECT_TRUE(host_->get_visible());
  EXPECT_FALSE(pickReachesThePage());
  EXPECT_FALSE(gtk_widget_get_focusable(GTK_WIDGET(webView_)));
  EXPECT_FALSE(windowFocusIsThePage()) << "keys would still reach the page";
  EXPECT_TRUE(test::isHiddenFromAccessibility(*host_));

  container_.isVisible = std::nullopt;  // follows input: hidden
  container_.update(*host_);
  EXPECT_FALSE(host_->get_visible());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(webView_)));

  container_.isInteractive = true;
  container_.update(*host_);
  EXPECT_TRUE(host_->get_visible());
  EXPECT_FALSE(test::isHiddenFromAccessibility(*host_));
  EXPECT_TRUE(runUntil([&] { return pickReachesThePage(); })) << "shown again after the next layout";
}

TEST_F(JixWebHostViewTest, AWebViewSitsInOneHostAndIsNotReAddedToItsOwn) {
  int parentChanges = 0;
  const gulong handler =
      g_signal_connect_swapped(webView_, "notify::parent", G_CALLBACK(+[](int* count) { ++*count; }), &parentChanges);
  container_.update(*host_);
  EXPECT_EQ(parentChanges, 0);

  auto second = container_.make();
  container_.update(*second);
  EXPECT_EQ(host_->gameWebView(), nullptr);
  EXPECT_EQ(second->gameWebView(), webView_);
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(webView_)), GTK_WIDGET(second->gobj()));

  // A web view some other container holds is not taken from it.
  second->detach();
  Gtk::Window other;
  gtk_window_set_child(other.gobj(), GTK_WIDGET(webView_));
  EXPECT_FALSE(host_->attach(webView_));
  gtk_window_set_child(other.gobj(), nullptr);
  g_signal_handler_disconnect(webView_, handler);
}

}  // namespace
}  // namespace jix
