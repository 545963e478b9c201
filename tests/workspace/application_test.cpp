#include "workspace/application.hpp"

#include <glibmm/main.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <gtk/gtk.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/resources.hpp"
#include "radar/store/radar_credential_vault.hpp"
#include "workspace/application_process.hpp"

namespace jix {
namespace {

// Every warning and critical that reaches GLib's log while a test listens: GTK's own checks
// (g_return_if_fail) and our structured log both end in the process's one writer. GLib takes a
// writer once per process, so it is installed once and passes everything on as the default does.
class GlibProblems {
 public:
  static GlibProblems& listen() {
    static GlibProblems problems;
    const std::lock_guard lock(problems.mutex_);
    problems.listening_ = true;
    problems.heard_.clear();
    return problems;
  }

  std::vector<std::string> heard() {
    const std::lock_guard lock(mutex_);
    listening_ = false;
    return heard_;
  }

 private:
  GlibProblems() { g_log_set_writer_func(&GlibProblems::write, this, nullptr); }

  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
      std::string domain;
      std::string message;
      for (gsize index = 0; index < count; ++index) {
        const std::string_view key = fields[index].key;
        const auto* text = static_cast<const char*>(fields[index].value);
        const std::string value =
            fields[index].length < 0 ? std::string(text) : std::string(text, fields[index].length);
        if (key == "GLIB_DOMAIN") domain = value;
        if (key == "MESSAGE") message = value;
      }
      const std::string line = domain + ": " + message;
      auto& problems = *static_cast<GlibProblems*>(data);
      const std::lock_guard lock(problems.mutex_);
      if (problems.listening_) problems.heard_.push_back(line);
    }
    return g_log_writer_default(level, fields, count, nullptr);
  }

  std::mutex mutex_;
  bool listening_ = false;
  std::vector<std::string> heard_;
};

// The application's own window and process, closed the way a window manager closes a window: the
// quit that follows is the one a player's close starts.
TEST(ApplicationTest, ClosingTheWindowAsAWindowManagerDoesQuitsWithoutACriticalOrAWarning) {
  std::string error;
  const auto config = platform::AppConfig::load(platform::Resources::standard(), &error);
  ASSERT_TRUE(config) << error;
  const auto application = Gtk::Application::create("com.qorvat.jix.tests.quit", Gio::Application::Flags::NON_UNIQUE);
  ApplicationProcess* shown = nullptr;
  GlibProblems* problems = nullptr;
  std::vector<int> exits;
  const int status = runApplication(
      application,
      [&] {
        auto process =
            std::make_unique<ApplicationProcess>(*config, std::make_unique<radar::MemoryRadarCredentialVault>());
        shown = process.get();
        Glib::signal_timeout().connect(
            [&] {
              if (!shown->window()->get_mapped()) return true;
              problems = &GlibProblems::listen();
              gtk_window_close(shown->window()->gobj());
              return false;
            },
            20);
        return process;
      },
      QuitWatchdog::Bounds{}, [&](int exitStatus) { exits.push_back(exitStatus); }, 0, nullptr);
  ASSERT_NE(problems, nullptr) << "the window was never shown";
  EXPECT_THAT(problems->heard(), testing::IsEmpty());
  EXPECT_EQ(status, 0);
  EXPECT_THAT(exits, testing::IsEmpty()) << "the quit ended within its bounds";
}

}  // namespace
}  // namespace jix
