// The settings page's radar credential section over a keyring that answers only when the test
// releases it, as one waiting on its unlock prompt does. Saved as PNGs in the build tree
// (screenshots/settings-credential-*.png) at the two window sizes a player uses.
#include "radar/pages/radar_credential_view.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/passwordentry.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"
#include "support/held_radar_credential_vault.hpp"
#include "workspace/workspace_settings_view.hpp"

namespace jix::radar {
namespace {

using Model = RadarCredentialSettingsModel;
using State = RadarCredentialSettingsState;

void iterateCredentialViewFor(int milliseconds) {
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

class RadarCredentialViewTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto display = Gdk::Display::get_default();
    ASSERT_TRUE(display);
    Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
    ASSERT_TRUE(JixStyle::install(display).loaded);
    folder_ = std::filesystem::path(build::kBuildDirectory) / "screenshots";
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override { close(); }

  void close() {
    if (window_) {
      window_->unset_child();
      window_->destroy();
    }
    page_.reset();
    window_.reset();
    profile_.reset();
  }

  // A fresh keyring, whose first answer (no credential yet) is already in, and the settings page
  // over it in a window of the given size.
  void show(int width, int height) {
    close();
    keyring_ = std::make_unique<jix::test::HeldRadarCredentialVault>();
    profile_ = std::make_shared<JixProfileSession>("k", "k", *keyring_);
    keyring_->releaseLoad();
    page_ = std::make_unique<WorkspaceSettingsView>([] {}, [] {}, profile_);
    page_->render(SettingsState{.clearEnabled = true, .version = "1.2.3 (45)"});
    window_ = std::make_unique<Gtk::Window>();
    window_->add_css_class("jix-window");
    window_->set_default_size(width, height);
    window_->set_child(*page_);
    window_->present();
    size_ = std::to_string(width) + "x" + std::to_string(height);
    iterateCredentialViewFor(150);
  }

  void shoot(const std::string& name) {
    iterateCredentialViewFor(250);
    const std::string path = (folder_ / ("settings-credential-" + name + "-" + size_ + ".png")).string();
    ASSERT_TRUE(jix::test::saveWindowPng(*window_, path)) << path;
  }

  Gtk::PasswordEntry* field() { return dynamic_cast<Gtk::PasswordEntry*>(find(State::kFieldId)); }
  Gtk::Widget* find(std::string_view name) { return jix::test::findWidget(*window_, name); }
  std::string text(std::string_view name) { return jix::test::labelText(find(name)); }
  void click(std::string_view name) {
    ASSERT_NE(find(name), nullptr) << name;
    g_signal_emit_by_name(find(name)->gobj(), "clicked");
  }

  static constexpr std::pair<int, int> kSizes[] = {{1040, 720}, {1920, 1080}};

  std::unique_ptr<jix::test::HeldRadarCredentialVault> keyring_;
  std::shared_ptr<JixProfileSession> profile_;
  std::filesystem::path folder_;
  std::string size_;
  std::unique_ptr<WorkspaceSettingsView> page_;
  std::unique_ptr<Gtk::Window> window_;
};

// Saving waits on the keyring without holding up the page: it shows that it is asking, the field
// still takes typing, and a second save waits; when the prompt is dismissed the page says in one
// voice that the credential lasts for this run only.
TEST_F(RadarCredentialViewTest, ShowsTheKeyringPendingAndStaysUsable) {
  for (const auto& [width, height] : kSizes) {
    show(width, height);
    SCOPED_TRACE(size_);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(text(State::kFormatId), Model::kFormat);
    field()->set_text("abc.def");
    click(State::kSaveId);
    ASSERT_EQ(keyring_->saves.size(), 1u);
    EXPECT_EQ(field()->get_text(), "") << "what was handed over is not kept on screen";
    EXPECT_EQ(text(State::kStorageId), Model::kAsking);

    field()->set_text("typing.goes.on");
    EXPECT_EQ(field()->get_text(), "typing.goes.on");
    EXPECT_TRUE(field()->get_sensitive());
    EXPECT_FALSE(find(State::kSaveId)->get_sensitive());
    EXPECT_TRUE(find(State::kForgetId)->get_sensitive());
    EXPECT_EQ(profile_->radarCredential(), "abc.def") << "the credential serves while the keyring is asked";
    shoot("pending");

    keyring_->releaseSave(RadarCredentialKeeping::thisRun);
    const std::vector<std::string> shown = jix::test::shownTexts(*window_);
    EXPECT_EQ(text(State::kStorageId), Model::kKeyringDeclined);
    EXPECT_EQ(text(State::kFeedbackId), Model::kHeldForThisRun);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(Model::kKeyring)), 0)
        << "a credential the keyring did not keep is never said to be in it";
    EXPECT_TRUE(find(State::kSaveId)->get_sensitive());
    shoot("declined");
  }
}

// A refused text stays for the user to correct, and the form the field takes is said beside it.
TEST_F(RadarCredentialViewTest, ARefusedCredentialStaysAndTheFormIsSaid) {
  for (const auto& [width, height] : kSizes) {
    show(width, height);
    SCOPED_TRACE(size_);
    ASSERT_NE(field(), nullptr);
    field()->set_text("no-dot-here");
    click(State::kSaveId);
    EXPECT_EQ(field()->get_text(), "no-dot-here");
    EXPECT_EQ(text(State::kFeedbackId), Model::kRefused);
    EXPECT_TRUE(jix::test::shownUnder(*window_, State::kFormatId));
    EXPECT_TRUE(keyring_->saves.empty());
    shoot("refused");
  }
}

}  // namespace
}  // namespace jix::radar
