// The lab's photographer: the real application stack (session, engine, workspace) in one window of
// a given size, played against the imitation game sites the lab serves, saving a PNG of every
// workspace page and every dock tab once the readers have fed the stores. Where a picture shows
// baccarat roads it says how many frames drew a road away from its newest result, and takes the
// roads again in view and after new results came in. Run by scripts/lab.sh inside the lab's
// namespaces, where the lab's sites.json, certificate authority and host names are in place; it
// changes nothing outside its output folder and the lab's profile folder.
//
// With --account STEP it plays one start of the application around the imitation portal's login
// instead, to show that the login outlives a quit and that clearing the website data ends it:
// `log-in` logs in, `look` only looks, `clear` clears the website data as the settings page does
// and looks again. Each step photographs the portal and prints what its account bar says.
#include <gdkmm/display.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "companion/companion_dock_model.hpp"
#include "gtk/jix_style.hpp"
#include "platform/app_config.hpp"
#include "platform/resources.hpp"
#include "radar/store/jix_profile_session.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"
#include "workspace/application_process.hpp"
#include "workspace/root_view.hpp"

namespace jix::lab {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::filesystem::path out;
  std::filesystem::path games;
  int width = 1440;
  int height = 900;
  int settleSeconds = 15;
  std::string radarCredential;
  std::string account;  // a step of the account run, or empty
};

struct Game {
  std::string name;
  std::string url;
};

// Turns the main loop for `duration`, or until `done` holds; true when it held.
bool turnUntil(const std::function<bool()>& done, std::chrono::milliseconds duration) {
  auto* context = g_main_context_default();
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    if (done && done()) return true;
    g_main_context_iteration(context, FALSE);
    if (!g_main_context_pending(context)) g_usleep(2'000);
  }
  return done && done();
}

void turnFor(std::chrono::milliseconds duration) { turnUntil(nullptr, duration); }

// The road strips of the baccarat pages that the window shows: mapped, with a width.
std::vector<Gtk::ScrolledWindow*> shownRoads(Gtk::Widget& root) {
  std::vector<Gtk::ScrolledWindow*> roads;
  for (Gtk::Widget* widget : test::widgetsUnder(root)) {
    auto* road = dynamic_cast<Gtk::ScrolledWindow*>(widget);
    if (road != nullptr && road->has_css_class("jix-baccarat-road") && road->get_mapped() && road->get_width() > 0) {
      roads.push_back(road);
    }
  }
  return roads;
}

// What the shown road strips hold, to tell when new results came in.
std::vector<std::string> roadContents(Gtk::Widget& root) {
  std::vector<std::string> contents;
  for (Gtk::ScrolledWindow* road : shownRoads(root)) {
    for (const std::string& line : test::describeShown(*road)) contents.push_back(line);
  }
  return contents;
}

// Watches the road strips the window shows, frame by frame, from the moment it is made (a tab
// chosen, the dock opened, a page selected): how many frames drew one of them away from its
// newest result, and how long after the start the last of those came.
class RoadWatch {
 public:
  explicit RoadWatch(Gtk::Window& window)
      : window_(window), start_(Clock::now()), clock_(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    if (clock_ != nullptr) {
      handler_ =
          g_signal_connect_swapped(clock_, "after-paint", G_CALLBACK(+[](RoadWatch* watch) { watch->frame(); }), this);
    }
  }
  ~RoadWatch() {
    if (handler_ != 0) g_signal_handler_disconnect(clock_, handler_);
  }
  RoadWatch(const RoadWatch&) = delete;
  RoadWatch& operator=(const RoadWatch&) = delete;

  [[nodiscard]] std::string report() const {
    std::string text = std::to_string(frames_) + " frames with up to " + std::to_string(roads_) + " road strips, " +
                       std::to_string(olderFrames_) + " of them away from the newest result";
    if (olderFrames_ > 0) text += ", the last " + std::to_string(lastOlder_.count()) + " ms after the start";
    if (frames_ > 0) text += lastShowsNewest_ ? "; the last frame shows the newest" : "; the last frame does not";
    return text;
  }

 private:
  void frame() {
    const auto roads = shownRoads(window_);
    if (roads.empty()) return;
    frames_ += 1;
    roads_ = std::max(roads_, roads.size());
    const bool older =
        std::any_of(roads.begin(), roads.end(), [](Gtk::ScrolledWindow* road) { return !test::drawsRowEnd(*road); });
    if (older) {
      olderFrames_ += 1;
      lastOlder_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    }
    lastShowsNewest_ = !older;
  }

  Gtk::Window& window_;
  Clock::time_point start_;
  GdkFrameClock* clock_;
  gulong handler_ = 0;
  int frames_ = 0;
  std::size_t roads_ = 0;
  int olderFrames_ = 0;
  std::chrono::milliseconds lastOlder_{0};
  bool lastShowsNewest_ = false;
};

std::optional<std::vector<Game>> readGames(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  const auto json = nlohmann::json::parse(file, nullptr, false);
  if (!json.is_object() || !json.contains("games") || !json["games"].is_array()) return std::nullopt;
  std::vector<Game> games;
  for (const auto& entry : json["games"]) {
    if (!entry.is_object() || !entry.value("name", nlohmann::json()).is_string() ||
        !entry.value("url", nlohmann::json()).is_string()) {
      return std::nullopt;
    }
    games.push_back({entry["name"].get<std::string>(), entry["url"].get<std::string>()});
  }
  return games;
}

// The application's own process, with the lab's settings folder and a credential vault in memory
// (the lab never reaches the user's keyring), in a window of the size asked for.
class Lab {
 public:
  Lab(const platform::AppConfig& config, const Options& options) : options_(options), process_(config, makeVault()) {
    // The lab's credential for the profile, so that the cloud radar reads the imitation service
    // without a player typing it in.
    if (!options.radarCredential.empty()) {
      vault_->save(process_.profiles().profileKey().value_or(""), options.radarCredential, [](auto) {});
    }
    auto window = std::make_unique<Gtk::Window>();
    window->set_default_size(options.width, options.height);
    window->set_resizable(false);
    process_.showIn(std::move(window)).present();
  }

  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  int run(const std::vector<Game>& games) {
    if (!turnUntil([this] { return process_.session().memberWorkspaceReady(); }, std::chrono::seconds(30))) {
      std::fputs("lab-shots: the member workspace did not become ready\n", stderr);
      return 1;
    }
    turnFor(std::chrono::seconds(2));
    shoot("radar-empty");

    process_.root()->model().select(RootViewModel::kGame);
    process_.session().openGameWebsite();
    if (!waitForLoad("portal")) return 1;
    shoot("portal");

    for (const Game& game : games) {
      if (!openGame(game)) {
        failures_ += 1;
        continue;
      }
      turnFor(std::chrono::seconds(options_.settleSeconds));
      shootGame(game.name);
      process_.session().returnToPortal();
      turnFor(std::chrono::seconds(1));
    }

    process_.root()->model().select(RootViewModel::kSettings);
    shoot("settings");
    std::printf("lab-shots: %d pictures in %s, %d games failed\n", pictures_, options_.out.c_str(), failures_);
    return failures_ == 0 ? 0 : 1;
  }

  int runAccountStep(const std::string& step) {
    if (!turnUntil([this] { return process_.session().memberWorkspaceReady(); }, std::chrono::seconds(30))) {
      std::fputs("lab-shots: the member workspace did not become ready\n", stderr);
      return 1;
    }
    if (!openPortal()) return 1;
    reportAccount(step, "at start");
    shoot("account-" + step + "-portal");
    if (step == "log-in") {
      portalText("document.getElementById('login').click(); true");
      reportAccount(step, "after logging in");
      shoot("account-" + step + "-logged-in");
    } else if (step == "clear") {
      // The two presses of the settings page: the request, then the confirmation sheet's.
      const auto before = process_.session().message();
      process_.root()->model().select(RootViewModel::kSettings);
      process_.root()->model().requestClearWebsiteData();
      process_.root()->model().confirmClearWebsiteData();
      const bool cleared =
          turnUntil([&] { return process_.session().message().has_value() && process_.session().message() != before; },
                    std::chrono::seconds(20));
      std::printf("lab-shots: account: %s: the session says \"%s\"\n", step.c_str(),
                  cleared ? process_.session().message()->c_str() : "nothing");
      if (!cleared) failures_ += 1;
      process_.root()->model().select(RootViewModel::kGame);
      shoot("account-" + step + "-cleared");
      if (!openPortal()) return 1;
      reportAccount(step, "after clearing");
      shoot("account-" + step + "-portal-after-clearing");
    }
    return failures_ == 0 ? 0 : 1;
  }

 private:
  std::unique_ptr<radar::RadarCredentialVault> makeVault() {
    auto vault = std::make_unique<radar::MemoryRadarCredentialVault>();
    vault_ = vault.get();
    return vault;
  }

  bool openPortal() {
    process_.root()->model().select(RootViewModel::kGame);
    process_.session().openGameWebsite();
    return waitForLoad("portal");
  }

  // The value of `script` in the portal's page, as JSON; nullopt when it did not answer.
  std::optional<std::string> portalText(const std::string& script) {
    const auto portal = process_.session().activeWebView();
    if (!portal) return std::nullopt;
    auto answer = std::make_shared<std::optional<platform::web::ScriptResult>>();
    process_.engine().evaluateScript(platform::web::FrameTarget::mainFrame(*portal),
                                     platform::web::ContentWorld::page(), script,
                                     [answer](const platform::web::ScriptResult& result) { *answer = result; });
    if (!turnUntil([&] { return answer->has_value(); }, std::chrono::seconds(10)) || !(*answer)->succeeded) {
      return std::nullopt;
    }
    return (*answer)->json;
  }

  void reportAccount(const std::string& step, const char* when) {
    const auto shown = portalText("document.getElementById('login-state').textContent");
    std::printf("lab-shots: account: %s: %s the portal shows %s\n", step.c_str(), when,
                shown ? shown->c_str() : "nothing");
    if (!shown) failures_ += 1;
  }

  bool waitForLoad(const char* what) {
    const bool loaded = turnUntil(
        [this] {
          const auto view = process_.session().activeWebView();
          if (!view) return false;
          const auto state = process_.engine().viewState(*view);
          return state && !state->isLoading && !state->url.empty();
        },
        std::chrono::seconds(30));
    if (!loaded) std::fprintf(stderr, "lab-shots: the %s did not load\n", what);
    turnFor(std::chrono::seconds(1));
    return loaded;
  }

  // Opens the game the way a player does: its page opens it from the portal in a window of its own.
  bool openGame(const Game& game) {
    const auto portal = process_.session().activeWebView();
    if (!portal) return false;
    process_.root()->model().select(RootViewModel::kGame);
    const std::string script = "window.open(" + nlohmann::json(game.url).dump() + "); true";
    process_.engine().evaluateScript(platform::web::FrameTarget::mainFrame(*portal),
                                     platform::web::ContentWorld::page(), script,
                                     [](const platform::web::ScriptResult&) {});
    if (!turnUntil([this] { return process_.session().hasGameWindow(); }, std::chrono::seconds(20))) {
      std::fprintf(stderr, "lab-shots: %s: the portal's window was not made\n", game.name.c_str());
      return false;
    }
    return waitForLoad(game.name.c_str());
  }

  void shootGame(const std::string& name) {
    process_.root()->model().select(RootViewModel::kGame);
    process_.root()->gamePaneModel().setCompanionExpanded(false);
    shoot("game-" + name);
    // The first tab is on screen from the dock's opening on: its watch starts there.
    auto watch = std::make_unique<RoadWatch>(*process_.window());
    process_.root()->gamePaneModel().setCompanionExpanded(true);
    turnFor(std::chrono::milliseconds(500));
    std::vector<Gtk::Widget*> tabs;
    if (auto* strip = test::findWidget(*process_.root(), slots::CompanionDockBody::kTabsId)) {
      for (auto* child = strip->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        tabs.push_back(child);
      }
    }
    if (tabs.empty()) shoot("game-" + name + "-dock");
    for (std::size_t index = 0; index < tabs.size(); ++index) {
      if (index > 0) watch = std::make_unique<RoadWatch>(*process_.window());
      if (auto* button = dynamic_cast<Gtk::Button*>(tabs[index])) button->activate();
      const std::string picture = "game-" + name + "-dock-" + std::to_string(index + 1);
      shoot(picture);
      followRoads(picture, *watch);
    }
    watch.reset();
    process_.root()->gamePaneModel().setCompanionExpanded(false);
    for (const auto& [page, label] :
         {std::pair{RootViewModel::kRadar, "radar"}, std::pair{RootViewModel::kStrategy, "strategy"},
          std::pair{RootViewModel::kHistory, "history"}}) {
      RoadWatch pageWatch(*process_.window());
      process_.root()->model().select(page);
      shoot(std::string(label) + "-" + name);
      followRoads(std::string(label) + "-" + name, pageWatch);
      // The cloud radar reads its rooms when the player asks it to, as a player would first.
      if (page == RootViewModel::kRadar && pressFirstButtonUnder("cloud-connection-status")) {
        turnFor(std::chrono::seconds(4));
        shoot("radar-" + name + "-rooms");
      }
    }
    process_.root()->model().select(RootViewModel::kGame);
  }

  // Where the picture `picture` shows road strips: the first of them brought into view where its
  // page scrolls (photographed as `picture`-road when it had to move), then photographed again
  // once new results came in (`picture`-later), in view again if the page grew above it; what the
  // watch saw goes to the output.
  void followRoads(const std::string& picture, const RoadWatch& watch) {
    const auto roads = shownRoads(*process_.root());
    if (roads.empty()) return;
    if (bringIntoView(*roads.front())) shoot(picture + "-road");
    const auto before = roadContents(*process_.root());
    const bool arrived = turnUntil([&] { return roadContents(*process_.root()) != before; }, std::chrono::seconds(30));
    if (const auto later = shownRoads(*process_.root()); !later.empty()) {
      turnFor(std::chrono::milliseconds(300));
      bringIntoView(*later.front());
    }
    shoot(picture + "-later");
    std::printf("lab-shots: %s: %s%s\n", picture.c_str(), watch.report().c_str(),
                arrived ? "" : "; no new results came in 30 s");
  }

  // Scrolls the page that holds `widget` until all of it shows; whether the page had to move.
  bool bringIntoView(Gtk::Widget& widget) {
    auto* page = dynamic_cast<Gtk::ScrolledWindow*>(widget.get_parent()->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
    graphene_rect_t bounds;
    if (page == nullptr || !gtk_widget_compute_bounds(widget.gobj(), GTK_WIDGET(page->gobj()), &bounds)) return false;
    const double top = bounds.origin.y;
    const double bottom = top + bounds.size.height;
    if (top >= 0 && bottom <= page->get_height()) return false;
    // A little of what comes before the widget stays in view, as a player scrolling would leave it.
    const auto adjustment = page->get_vadjustment();
    adjustment->set_value(adjustment->get_value() + top - page->get_height() / 3.0);
    return true;
  }

  // Presses the first button inside the widget named `name`; false when there is none.
  bool pressFirstButtonUnder(const char* name) {
    Gtk::Widget* area = test::findWidget(*process_.root(), name);
    if (area == nullptr) return false;
    std::vector<Gtk::Widget*> pending{area};
    while (!pending.empty()) {
      Gtk::Widget* widget = pending.back();
      pending.pop_back();
      if (auto* button = dynamic_cast<Gtk::Button*>(widget); button != nullptr && button->is_sensitive()) {
        button->activate();
        return true;
      }
      for (auto* child = widget->get_last_child(); child != nullptr; child = child->get_prev_sibling()) {
        pending.push_back(child);
      }
    }
    return false;
  }

  void shoot(const std::string& name) {
    turnFor(std::chrono::milliseconds(700));
    const auto path =
        options_.out / (name + "-" + std::to_string(options_.width) + "x" + std::to_string(options_.height) + ".png");
    // A frame the renderer dropped is taken again once.
    bool saved = test::saveWindowPng(*process_.window(), path.string());
    if (!saved) {
      turnFor(std::chrono::milliseconds(500));
      saved = test::saveWindowPng(*process_.window(), path.string());
    }
    if (saved) {
      pictures_ += 1;
    } else {
      std::fprintf(stderr, "lab-shots: could not save %s\n", path.c_str());
      failures_ += 1;
    }
  }

  const Options& options_;
  radar::MemoryRadarCredentialVault* vault_ = nullptr;  // the process's
  ApplicationProcess process_;
  int pictures_ = 0;
  int failures_ = 0;
};

std::optional<Options> parse(int argc, char* argv[]) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    const auto value = [&]() -> std::optional<std::string> {
      if (index + 1 >= argc) return std::nullopt;
      return std::string(argv[++index]);
    };
    std::optional<std::string> text;
    if (argument == "--out" && (text = value())) {
      options.out = *text;
    } else if (argument == "--games" && (text = value())) {
      options.games = *text;
    } else if (argument == "--size" && (text = value())) {
      if (std::sscanf(text->c_str(), "%dx%d", &options.width, &options.height) != 2) return std::nullopt;
    } else if (argument == "--settle" && (text = value())) {
      options.settleSeconds = std::stoi(*text);
    } else if (argument == "--radar-credential" && (text = value())) {
      options.radarCredential = *text;
    } else if (argument == "--account" && (text = value()) &&
               (*text == "log-in" || *text == "look" || *text == "clear")) {
      options.account = *text;
    } else {
      return std::nullopt;
    }
  }
  if (options.out.empty() || (options.games.empty() && options.account.empty())) return std::nullopt;
  return options;
}

}  // namespace
}  // namespace jix::lab

int main(int argc, char* argv[]) {
  using namespace jix;
  const auto options = lab::parse(argc, argv);
  if (!options) {
    std::fputs(
        "usage: jix_lab_shots --out DIR --games FILE [--size WxH] [--settle SECONDS] [--radar-credential TEXT]\n"
        "       jix_lab_shots --out DIR --account log-in|look|clear [--size WxH]\n",
        stderr);
    return 2;
  }
  const auto games = options->account.empty() ? lab::readGames(options->games) : std::vector<lab::Game>{};
  if (!games) {
    std::fprintf(stderr, "lab-shots: cannot read the games of %s\n", options->games.c_str());
    return 2;
  }
  std::string configError;
  const auto config = platform::AppConfig::load(platform::Resources::standard(), &configError);
  if (!config) {
    std::fprintf(stderr, "lab-shots: %s\n", configError.c_str());
    return 1;
  }
  if (!gtk_init_check()) {
    std::fputs("lab-shots: no display\n", stderr);
    return 1;
  }
  Gtk::init_gtkmm_internals();
  std::filesystem::create_directories(options->out);
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
  for (const auto& problem : JixStyle::install(Gdk::Display::get_default()).problems) {
    std::fprintf(stderr, "lab-shots: style: %s\n", problem.c_str());
  }
  auto lab = std::make_unique<lab::Lab>(*config, *options);
  const int status = options->account.empty() ? lab->run(*games) : lab->runAccountStep(options->account);
  lab.reset();
  return status;
}
