#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "app/browser_session_fixture.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "workspace/root_view.hpp"

namespace jix::test {

// A root view in a window over a session on the fake engine. Redraws come on the manual
// scheduler's turns, so a test moves on with turn().
class WorkspaceViewTest : public BrowserSessionTest {
 protected:
  void makeRoot() {
    root_ = std::make_unique<RootView>(RootView::Services{
        .browser = session(),
        .engine = engine_,
        .webViews = [](platform::web::WebViewId) -> WebKitWebView* { return nullptr; },
        .scheduler = scheduler_,
        .resources = resources_,
        .version = "1.2.3",
        .buildNumber = "45",
    });
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(1280, 800);
    window_->set_child(*root_);
    root_->attach(*window_);
  }

  void TearDown() override {
    if (window_) {
      window_->unset_child();
      window_->hide();
    }
    root_.reset();
    window_.reset();
  }

  // One turn of the manual scheduler, then the GTK loop until it has nothing more to do.
  void turn() {
    scheduler_.advanceMs(0);
    auto context = Glib::MainContext::get_default();
    while (context->iteration(false)) {
    }
  }

  Gtk::Widget* find(const std::string& name) { return findWidget(*window_, name); }

  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(find(name));
    ASSERT_NE(button, nullptr) << name;
    g_signal_emit_by_name(button->gobj(), "clicked");
  }

  std::unique_ptr<RootView> root_;
  std::unique_ptr<Gtk::Window> window_;
};

}  // namespace jix::test
