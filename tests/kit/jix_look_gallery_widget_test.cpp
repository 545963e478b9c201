// A window with every component of the product's look in its states, saved as a PNG in the build
// tree (screenshots/look-gallery.png) so that a change to the style sheet or a painted component
// can be looked at. It checks that the window renders, not how it looks.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "gtk/jix_style.hpp"
#include "kit/jix_baccarat_reference_bar_widget.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_data_pulse_widget.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_game_brand.hpp"
#include "kit/jix_game_select_card_widget.hpp"
#include "kit/jix_historical_rate_gauge_widget.hpp"
#include "kit/jix_key_number_widget.hpp"
#include "kit/jix_metric_widget.hpp"
#include "kit/jix_module_header_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "kit/jix_product_title_widget.hpp"
#include "kit/jix_quick_start_steps_widget.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/glib_scheduler.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix {
namespace {

// Builds the gallery; the widgets are owned by their containers.
class Gallery {
 public:
  // The helpers run in this order and each appends its rows to page_ as it goes, so the rows
  // appear top to bottom in call order. The scheduler is held by reference and handed to each
  // pulse widget, so it must outlive the gallery.
  explicit Gallery(platform::Scheduler& scheduler) : scheduler_(scheduler) {
    window_.add_css_class("jix-window");
    // A height of -1 leaves the height unset, so the window takes the height its content needs.
    window_.set_default_size(1180, -1);
    page_.set_margin(24);
    window_.set_child(page_);

    titles();
    buttons();
    panels();
    components();
    gauges();
    tiles();
  }

  Gtk::Window& window() { return window_; }

  // Sends the first pulse a new event, so that the screenshot catches its ring.
  void flashPulse() { flashingPulse_->render({.active = true, .event = "c"}); }

 private:
  template <typename Widget, typename... Args>
  Widget& make(Args&&... args) {
    // Each widget is created managed, so the container it is appended to owns and frees it.
    return *Gtk::make_managed<Widget>(std::forward<Args>(args)...);
  }

  Gtk::Box& row(int spacing = 12) {
    // The row is appended to the page at once, before the caller fills it.
    auto& box = make<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
    page_.append(box);
    return box;
  }

  void titles() {
    auto& line = row(40);
    // Three product title variants: the default, stacked, and compact and stacked.
    for (const JixProductTitle& title :
         {JixProductTitle{}, JixProductTitle{.stacked = true}, JixProductTitle{.compact = true, .stacked = true}}) {
      auto& widget = make<JixProductTitleWidget>();
      widget.render(title);
      line.append(widget);
    }
    auto& header = make<JixModuleHeaderWidget>();
    header.render({.title = "雲端機台雷達", .subtitle = "依返還率挑選機台", .icon = "gamecontroller.fill"});
    // The header takes the row's spare width, which puts the compact header at the row's end.
    header.set_hexpand(true);
    line.append(header);
    auto& compact = make<JixModuleHeaderWidget>();
    compact.render(
        {.title = "百家樂", .subtitle = "", .icon = "chevron.right", .tint = JixColourKey::gold, .compact = true});
    line.append(compact);
  }

  void buttons() {
    auto& line = row();
    // Adds one action button per call; enabled false makes it insensitive, and pressed sets the
    // ACTIVE flag so the pressed look is drawn without a click.
    const auto action = [&](const char* text, const JixActionButtonStyle& style, bool enabled = true,
                            bool pressed = false) {
      auto& button = make<JixActionButton>(style);
      button.set_label(text);
      button.set_sensitive(enabled);
      // false as the second argument adds ACTIVE to the current flags instead of replacing them.
      if (pressed) button.set_state_flags(Gtk::StateFlags::ACTIVE, false);
      button.set_valign(Gtk::Align::CENTER);
      line.append(button);
    };
    // The default style first, then one change per button: pressed, disabled, gold, non-prominent,
    // non-prominent and disabled, compact, and compact non-prominent blue.
    action("開始觀察", {});
    action("按下", {}, true, true);
    action("停用", {}, false);
    action("金色", {.tint = JixColourKey::gold});
    action("一般", {.prominent = false});
    action("一般停用", {.prominent = false}, false);
    action("精簡", {.compact = true});
    action("精簡一般", {.tint = JixColourKey::blue, .prominent = false, .compact = true});

    // Each tuple holds icon, tint, enabled and pressed, covering the icon button's normal,
    // pressed, violet and disabled looks.
    for (const auto& [symbol, tint, enabled, pressed] :
         {std::tuple{"chevron.right", JixColourKey::accent, true, false},
          std::tuple{"chevron.right", JixColourKey::accent, true, true},
          std::tuple{"gamecontroller.fill", JixColourKey::violet, true, false},
          std::tuple{"gamecontroller.fill", JixColourKey::accent, false, false}}) {
      auto& button = make<JixIconButton>(symbol, JixIconButtonStyle{.tint = tint});
      button.set_sensitive(enabled);
      if (pressed) button.set_state_flags(Gtk::StateFlags::ACTIVE, false);
      button.set_valign(Gtk::Align::CENTER);
      line.append(button);
    }
  }

  void panels() {
    auto& line = row(16);
    // Returns an inner box with a margin of 16 rather than the panel itself, so the contents sit
    // padded inside the panel's frame.
    const auto panel = [&](const JixPanel& style) -> Gtk::Box& {
      auto& card = make<JixPanelWidget>(Gtk::Orientation::VERTICAL, 4);
      card.render(style);
      card.set_hexpand(true);
      line.append(card);
      auto& content = make<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
      content.set_margin(16);
      card.append(content);
      return content;
    };

    // Three panels follow: plain, highlighted, and gold and highlighted, each holding different
    // components.
    auto& plain = panel({});
    auto& metric = make<JixMetricWidget>();
    metric.render({.title = "已核對局數", .value = "1,284"});
    plain.append(metric);
    auto& number = make<JixKeyNumberWidget>();
    number.render({.title = "莊", .value = "45.86%", .tint = JixColourKey::pink});
    plain.append(number);

    auto& highlighted = panel({.highlighted = true});
    auto& badges = make<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    for (const JixBadge& badge :
         {JixBadge{.title = "即時", .icon = "checkmark.circle.fill"},
          JixBadge{.title = "RSG", .tint = JixColourKey::blue}, JixBadge{.title = "ATG", .tint = JixColourKey::violet},
          JixBadge{.title = "注意", .icon = "gamecontroller.fill", .tint = JixColourKey::gold}}) {
      auto& widget = make<JixBadgeWidget>();
      widget.render(badge);
      badges.append(widget);
    }
    highlighted.append(badges);
    auto& steps = make<JixQuickStartStepsWidget>();
    steps.render({2});
    steps.set_margin_top(12);
    highlighted.append(steps);

    auto& gold = panel({.tint = JixColourKey::gold, .highlighted = true});
    auto& bigNumber = make<JixKeyNumberWidget>();
    bigNumber.render({.title = "淨輸贏", .value = "+1,250.00", .tint = JixColourKey::accent, .size = 44});
    gold.append(bigNumber);
  }

  void components() {
    auto& line = row(20);
    // Emblems at the default size and at sizes 52 and 40.
    for (const JixEmblem& emblem : {JixEmblem{.icon = "gamecontroller.fill"},
                                    JixEmblem{.icon = "gamecontroller.fill", .tint = JixColourKey::blue, .size = 52},
                                    JixEmblem{.icon = "checkmark.circle.fill", .tint = JixColourKey::gold, .size = 52},
                                    JixEmblem{.icon = "chevron.right", .tint = JixColourKey::violet, .size = 40}}) {
      auto& widget = make<JixEmblemWidget>();
      widget.render(emblem);
      line.append(widget);
    }
    // Each pulse is rendered twice: the first event sets where it starts, and the second decides
    // whether it is news.
    const auto pulse = [&](const char* caption, const JixDataPulse& first, const JixDataPulse& second) {
      auto& box = make<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
      auto& widget = make<JixDataPulseWidget>(scheduler_);
      widget.render(first);
      widget.render(second);
      // Only the first pulse, whose events differ, is kept for flashPulse; the pointer refers to a
      // managed widget owned by its box.
      if (!flashingPulse_) flashingPulse_ = &widget;
      box.append(widget);
      box.append(make<Gtk::Label>(caption));
      box.set_valign(Gtk::Align::CENTER);
      line.append(box);
    };
    pulse("資料更新", {.active = true, .event = "a"}, {.active = true, .event = "b"});
    // The same event twice gives no news, so this dot is at rest; the inactive pair gives the grey
    // waiting dot.
    pulse("穩定", {.active = true, .event = "a"}, {.active = true, .event = "a"});
    pulse("等待資料", {.active = false}, {.active = false});
  }

  void gauges() {
    auto& line = row(24);
    for (const double percent : {0.0, 96.5, 150.0, 250.0}) {
      auto& column = make<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
      column.set_hexpand(true);
      // The label cuts the percent to an int, so 96.5 is shown as 96.
      column.append(make<Gtk::Label>("返還率 " + std::to_string(static_cast<int>(percent)) + "%"));
      auto& gauge = make<JixHistoricalRateGaugeWidget>();
      gauge.render({percent});
      column.append(gauge);
      line.append(column);
    }
    auto& bars = row(24);
    for (const JixBaccaratReferenceBar& bar :
         {JixBaccaratReferenceBar{0.4586, 0.4462, 0.0952, true}, JixBaccaratReferenceBar{0.3, 0.3, 0.1, false}}) {
      auto& widget = make<JixBaccaratReferenceBarWidget>();
      widget.render(bar);
      bars.append(widget);
    }
  }

  void tiles() {
    auto& line = row(12);
    auto& flow = make<Gtk::FlowBox>();
    flow.set_selection_mode(Gtk::SelectionMode::NONE);
    // Six to eight tiles per line.
    flow.set_min_children_per_line(6);
    flow.set_max_children_per_line(8);
    flow.set_hexpand(true);
    line.append(flow);
    std::vector<JixGameSelectCard> cards;
    for (const JixGameBrand& brand : JixGameBrand::all()) cards.push_back({.game = std::string(brand.game)});
    // Indexes 1 and 2 follow the catalogue's order; it holds six games, so both exist.
    cards[1].selected = true;
    cards[2].selected = true;
    // The third tile is both selected and detected, so it shows the other selection word.
    cards[2].detected = true;
    // An unknown id and the compact variants are added after the catalogue tiles.
    cards.push_back({.game = "unknown-game"});
    cards.push_back({.game = "PowerOfThor", .selected = true, .compact = true});
    cards.push_back({.game = "unknown-game", .compact = true});
    for (const JixGameSelectCard& card : cards) {
      auto& tile = make<JixGameSelectCardWidget>();
      tile.render(card);
      flow.append(tile);
    }
  }

  platform::Scheduler& scheduler_;
  // Stays null until components() creates the first pulse; flashPulse needs it set.
  JixDataPulseWidget* flashingPulse_ = nullptr;
  Gtk::Window window_;
  // Members are built in declaration order, so window_ and page_ both exist before the constructor
  // body sets page_ as the window's child.
  Gtk::Box page_{Gtk::Orientation::VERTICAL, 22};
};

// Runs the main loop until `done` or the time is up.
bool iterateUntil(const std::function<bool()>& done, int timeoutMs) {
  auto context = Glib::MainContext::get_default();
  // The timeout becomes microseconds to match g_get_monotonic_time; 1000LL keeps the product in 64
  // bits.
  const gint64 end = g_get_monotonic_time() + timeoutMs * 1000LL;
  while (!done() && g_get_monotonic_time() < end) context->iteration(false);
  // Asks done once more rather than trusting the loop's exit, so a condition met on the last pass
  // still counts as success.
  return done();
}

void iterateFor(int milliseconds) {
  // A condition that never holds turns iterateUntil into a wait; iteration(false) does not block,
  // so the main loop keeps running through the whole wait.
  iterateUntil([] { return false; }, milliseconds);
}

TEST(JixLookGallery, RendersEveryComponentIntoAScreenshot) {
  const auto display = Gdk::Display::get_default();
  ASSERT_TRUE(display);
  // The dark theme is chosen before the style is installed and before any window is built.
  Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
  const JixStyle::Result style = JixStyle::install(display);
  // The test stops if the style sheet did not load, as the screenshot would then not show the
  // look.
  ASSERT_TRUE(style.loaded);

  // Timing here follows real waits rather than a manual advance, so the 300 and 450 ms waits below
  // decide what the screenshot catches.
  platform::GlibScheduler scheduler;
  Gallery gallery(scheduler);
  Gtk::Window& window = gallery.window();
  window.present();
  // Waits up to 5 seconds for the window to be mapped with a real height before any of the timed
  // waits.
  ASSERT_TRUE(iterateUntil([&] { return window.get_mapped() && window.get_height() > 0; }, 5000));
  // A few frames for layout and icon loading, and for the pulse's ring to grow.
  iterateFor(300);
  // 450 ms after this new event falls inside the 800 ms flash the pulse tests expect, so the ring
  // is grown and still showing in the shot.
  gallery.flashPulse();
  iterateFor(450);

  const std::filesystem::path folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
  // The screenshot folder is created if it is absent; create_directories does nothing when it
  // already exists.
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "look-gallery.png").string();
  ASSERT_TRUE(test::saveWindowPng(window, path)) << path;
  // A file over 10,000 bytes is the only check on what was drawn.
  EXPECT_GT(std::filesystem::file_size(path), 10'000u);
  window.close();
}

}  // namespace
}  // namespace jix
