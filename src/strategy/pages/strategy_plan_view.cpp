#include "strategy/pages/strategy_plan_view.hpp"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/root.h>
#include <gtkmm/separator.h>

#include "baccarat/panels/baccarat_plan_panel_view.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "gtk/widget_support.hpp"
#include "strategy/engine/jix_gods_war_types.hpp"
#include "strategy/pages/gods_war_plan_picker_view.hpp"
#include "strategy/pages/strategy_game_context_notice.hpp"
#include "strategy/pages/strategy_page_widget.hpp"
#include "strategy/pages/strategy_recommendation_card_model.hpp"
#include "symbols/slot_symbol_plan_picker_view.hpp"
#include "workspace/jix_game_select_card_widget.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"
#include "workspace/look/jix_emblem_widget.hpp"
#include "workspace/look/jix_module_header_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::strategy {
namespace {

using kit::Font;

Gtk::Widget* findNamed(Gtk::Widget& root, const Glib::ustring& name) {
  if (root.get_name().raw() == name.raw()) return &root;
  for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
    if (Gtk::Widget* found = findNamed(*child, name)) return found;
  }
  return nullptr;
}

// The named text field that holds the keyboard focus, if any.
Gtk::Entry* focusedEntry(Gtk::Widget& page) {
  auto* root = page.get_root();
  Gtk::Widget* focus = root ? root->get_focus() : nullptr;
  for (Gtk::Widget* widget = focus; widget && widget != &page; widget = widget->get_parent()) {
    if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry;
  }
  return nullptr;
}

// Columns of an adaptive grid: as many of at least `minimum` points as fit the width.
int adaptiveColumns(double width, double minimum, double spacing) {
  if (width <= minimum) return 1;
  return std::max(1, static_cast<int>((width + spacing) / (minimum + spacing)));
}

Gtk::Grid& grid(int spacing, bool homogeneous = true) {
  auto* result = Gtk::make_managed<Gtk::Grid>();
  result->set_column_spacing(spacing);
  result->set_row_spacing(spacing);
  result->set_column_homogeneous(homogeneous);
  return *result;
}

std::optional<std::size_t> indexOf(const std::vector<double>& values, double value) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return i;
  return std::nullopt;
}

// Points between the game tiles, across and down.
constexpr int kSelectorSpacing = 8;

// The page's width less its margins, which depend on the compact variant.
double pageContentWidth(double width) { return width - (width < StrategyPlanModel::kCompactWidth ? 32 : 44); }

int selectorColumnsAt(double width) {
  const bool compact = width < StrategyPlanModel::kCompactWidth;
  return StrategyPlanRules::selectorColumns(pageContentWidth(width), JixGameSelectCard{"", false, compact}.width(),
                                            kSelectorSpacing,
                                            static_cast<int>(StrategyPlanRules::selectorOrder().size()));
}

const std::vector<double> kRoundLimits{30, 50, 100};
const std::vector<double> kZeroLimits{5, 10, 20};
const std::vector<double> kMultiples{50, 100, 500};

}  // namespace

StrategyPlanView::StrategyPlanView(Services services, const std::optional<std::string>& detectedGame,
                                   const std::optional<std::string>& profileKey, bool opensSymbols)
    : services_(std::move(services)),
      model_(services_.store, services_.defaults, services_.scheduler, services_.window, services_.sources,
             services_.actions),
      status_(services_.store, services_.scheduler, false),
      redraw_(services_.scheduler, [this] { render(); }) {
  set_name(kId);
  add_css_class("jix-page");
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_hexpand(true);
  set_vexpand(true);
  set_child(content_);
  status_.set_name("strategy-status");
  storeConnection_ = services_.store.changed.connect([this] { redraw_.request(); });
  modelConnection_ = model_.changed.connect([this] { redraw_.request(); });
  model_.appear(detectedGame, profileKey, opensSymbols);
  renderNow();
}

StrategyPlanView::~StrategyPlanView() = default;

void StrategyPlanView::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  // The width decides the compact variants and the grids' columns: a redraw follows when a
  // threshold is crossed or the width moved enough to change a column count.
  const auto bucket = [](double w) {
    return (w < StrategyPlanModel::kCompactWidth ? 0 : 1) + (w < StrategyPlanModel::kNarrowCardWidth ? 0 : 2) +
           4 * selectorColumnsAt(w);
  };
  if (width > 0 && (lastWidth_ < 0 || bucket(width) != bucket(lastWidth_) || std::abs(width - lastWidth_) > 60))
    redraw_.request();
}

void StrategyPlanView::update(const std::optional<std::string>& detectedGame,
                              const std::optional<std::string>& profileKey, bool opensSymbols) {
  model_.detectedGameChanged(detectedGame);
  model_.profileKeyChanged(profileKey);
  model_.opensSymbolsChanged(opensSymbols);
  // The session publishes on every reader message; the page is laid out again only when what it
  // shows of the neighbouring stores moved (its own model and the strategy store ask by themselves).
  if (services_.feeds && services_.feeds() != shownFeeds_) redraw_.request();
}

void StrategyPlanView::renderNow() {
  redraw_.request();
  redraw_.flush();
}

void StrategyPlanView::render() {
  // Keep the field being typed in: the blocks are made again below.
  std::optional<Glib::ustring> focusName;
  int cursor = 0;
  if (Gtk::Entry* entry = focusedEntry(*this); entry && !entry->get_name().empty()) {
    focusName = entry->get_name();
    cursor = entry->get_position();
  }
  const double scroll = get_vadjustment()->get_value();

  if (auto* parent = dynamic_cast<Gtk::Box*>(status_.get_parent())) parent->remove(status_);
  if (picker_) {
    if (auto* parent = dynamic_cast<Gtk::Box*>(picker_->get_parent())) parent->remove(*picker_);
  }
  if (planPanel_) {
    if (auto* parent = dynamic_cast<Gtk::Box*>(planPanel_->get_parent())) parent->remove(*planPanel_);
  }
  while (Gtk::Widget* child = content_.get_first_child()) content_.remove(*child);
  selectorScroller_ = nullptr;
  selectedTile_ = nullptr;

  const double measured = get_width();
  const double width = measured > 0 ? measured : 900;
  lastWidth_ = measured > 0 ? measured : -1;
  const bool compact = width < StrategyPlanModel::kCompactWidth;
  const StrategyPageFeeds feeds = services_.feeds ? services_.feeds() : StrategyPageFeeds{};
  shownFeeds_ = feeds;
  const StrategyPageBlocks blocks = model_.blocks(feeds, width);
  content_.set_margin(compact ? 16 : 22);

  buildHeader(content_, blocks, compact);
  buildGameSelector(content_, compact, selectorColumnsAt(width), feeds);
  buildNotices(content_, blocks, feeds);
  buildPlans(content_, blocks, feeds, pageContentWidth(width));
  content_.append(kit::actionButton("開啟遊戲", "arrow.up.right", {JixColourKey::accent, false, false}, {}, [this] {
    if (services_.actions.openGame) services_.actions.openGame();
  }));
  content_.append(kit::text("目前提供自動觀察與提醒；自動下注尚未開放。", Font::caption, JixColourKey::secondary));

  if (focusName) {
    if (auto* entry = dynamic_cast<Gtk::Entry*>(findNamed(content_, *focusName))) {
      entry->grab_focus_without_selecting();
      entry->set_position(cursor);
    }
  }
  get_vadjustment()->set_value(scroll);

  const bool activated = model_.activationTick() != seenActivation_;
  seenActivation_ = model_.activationTick();
  const bool requested = model_.scrollRequest() != seenScrollRequest_;
  seenScrollRequest_ = model_.scrollRequest();
  if (activated || requested) {
    scrollWhenLaidOut(activated, requested, kLayoutTries);
  } else {
    centreWhenLaidOut();
  }
}

// Positions exist only once the new blocks are laid out, a moment later; a loaded machine may take
// longer, so a target not laid out yet is tried again.
void StrategyPlanView::scrollWhenLaidOut(bool activated, bool requested, int triesLeft) {
  Glib::signal_timeout().connect_once(
      [this, alive = std::weak_ptr<int>(alive_), activated, requested, triesLeft] {
        if (!alive.lock()) return;
        const std::optional<std::string> target = activated && status_.get_parent() != nullptr
                                                      ? std::optional<std::string>("strategy-status")
                                                  : requested ? model_.scrollTarget()
                                                              : std::nullopt;
        Gtk::Widget* widget = target ? findNamed(content_, *target) : nullptr;
        if (widget != nullptr && widget->get_height() == 0 && triesLeft > 1) {
          scrollWhenLaidOut(activated, requested, triesLeft - 1);
          return;
        }
        centreSelectedGame();
        if (activated && status_.get_parent() != nullptr) scrollTo("strategy-status");
        if (requested && model_.scrollTarget()) scrollTo(*model_.scrollTarget());
      },
      40);
}

void StrategyPlanView::centreWhenLaidOut() {
  Glib::signal_timeout().connect_once(
      [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) centreSelectedGame();
      },
      40);
}

Gtk::Expander& StrategyPlanView::viewDisclosure(std::string_view title, const std::string& key, std::string_view id) {
  return kit::disclosure(
      title, openDisclosures_.contains(key),
      [this, key](bool open) {
        if (open) {
          openDisclosures_.insert(key);
        } else {
          openDisclosures_.erase(key);
        }
      },
      id);
}

void StrategyPlanView::buildHeader(Gtk::Box& page, const StrategyPageBlocks& blocks, bool compact) {
  if (blocks.header) {
    auto* header = Gtk::make_managed<JixModuleHeaderWidget>();
    header->render(
        JixModuleHeader{"打法控制台", "選好方案，開始觀察。", "bolt.shield.fill", JixColourKey::violet, compact});
    page.append(*header);
  }
  if (!blocks.gameRow) return;
  Gtk::Box& row = kit::row(8);
  Gtk::Label& title = kit::text("選擇遊戲", Font::captionBold, JixColourKey::secondary, 1);
  title.set_hexpand(true);
  row.append(title);
  if (blocks.settingsToggle) {
    Gtk::Button& toggle = kit::actionButton("設定", "slider.horizontal.3", {JixColourKey::violet, false, true},
                                            "strategy-settings-toggle", [this] { model_.toggleSettings(); });
    gtk::setAccessibleLabel(toggle, "方案設定");
    row.append(toggle);
  }
  page.append(row);
}

void StrategyPlanView::buildGameSelector(Gtk::Box& page, bool compact, int columns, const StrategyPageFeeds& feeds) {
  // Tiles that do not fit one row wrap into even rows: a row cut at the page's edge would hide
  // the last games with nothing to say the row scrolls.
  Gtk::Grid& row = grid(kSelectorSpacing, false);
  row.set_halign(Gtk::Align::START);
  row.set_margin_top(2);
  row.set_margin_bottom(2);
  const auto& games = StrategyPlanRules::selectorOrder();
  const JixStrategyGame selected = model_.selectedGame();
  for (std::size_t i = 0; i < games.size(); ++i) {
    const JixStrategyGame game = games[i];
    const std::string raw(rawValue(game));
    auto* card = Gtk::make_managed<JixGameSelectCardWidget>();
    card->render(JixGameSelectCard{raw, game == selected, compact, feeds.detectedGame == raw});
    Gtk::Button& tile = kit::plainButton(*card, "strategy-game-" + raw, [this, game] { model_.selectGame(game); });
    // The button adds nothing around the tile, so the row's columns count the tile's own width.
    tile.add_css_class("jix-game-tile");
    gtk::setAccessibleLabel(tile, title(game));
    gtk::setAccessibleValue(tile, game == selected ? "已選擇" : "");
    row.attach(tile, static_cast<int>(i) % columns, static_cast<int>(i) / columns);
    if (game == selected) selectedTile_ = &tile;
  }
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("strategy-game");
  scroller->set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
  scroller->set_child(row);
  scroller->set_propagate_natural_height(true);
  // Keep the selection in view whenever the row's size settles (first layout, resizes); the
  // user's own scrolling changes only the value and is left alone.
  scroller->get_hadjustment()->signal_changed().connect([this, alive = std::weak_ptr<int>(alive_)] {
    // The adjustment changes while the viewport is being laid out; a value set then is lost, so
    // the centring waits for the layout to finish.
    Glib::signal_idle().connect_once([this, alive] {
      if (alive.lock()) centreSelectedGame();
    });
  });
  selectorScroller_ = scroller;
  page.append(*scroller);
}

void StrategyPlanView::centreSelectedGame() {
  if (!selectorScroller_ || !selectedTile_ || selectedTile_->get_width() <= 0) return;
  auto adjustment = selectorScroller_->get_hadjustment();
  double x = 0;
  double y = 0;
  // Measured against the row itself: the viewport around it has already moved by the offset.
  Gtk::Widget* row = selectedTile_->get_parent();
  if (!row || !selectedTile_->translate_coordinates(*row, 0, 0, x, y)) return;
  if (adjustment->get_page_size() <= 0) return;
  // GTK 4.8 has no scroll-to-child: the offset that centres the tile is set directly.
  adjustment->set_value(StrategyPlanRules::centredOffset(x, selectedTile_->get_width(), adjustment->get_page_size(),
                                                         adjustment->get_upper()));
}

void StrategyPlanView::scrollTo(const std::string& name) {
  Gtk::Widget* target = findNamed(content_, name);
  if (!target) return;
  double x = 0;
  double y = 0;
  if (!target->translate_coordinates(content_, 0, 0, x, y)) return;
  // The page's padding lies outside the content box but inside the scrolled area.
  y += content_.get_margin_top();
  auto adjustment = get_vadjustment();
  adjustment->set_value(std::clamp(y, 0.0, std::max(0.0, adjustment->get_upper() - adjustment->get_page_size())));
}

void StrategyPlanView::buildNotices(Gtk::Box& page, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds) {
  auto& store = services_.store;
  const auto notice = StrategyGameContextNotice::make(model_.selectedGame(), feeds.detectedGame);
  if (notice.form == StrategyGameContextNotice::Form::context) {
    Gtk::Box& box = kit::panel(page, JixColourKey::accent, false, 12, 8, StrategyGameContextNotice::kContextId);
    box.append(kit::symbolText("gamecontroller.fill", notice.title, Font::subheadlineBold, JixColourKey::accent));
    box.append(kit::text(notice.detail, Font::subheadline, JixColourKey::secondary));
    box.append(kit::actionButton("切回目前遊戲", "arrow.uturn.backward", {JixColourKey::accent, false, true},
                                 StrategyGameContextNotice::kReturnId,
                                 [this, game = *notice.returnTo] { model_.selectGame(game); }));
  } else if (notice.form == StrategyGameContextNotice::Form::waiting) {
    Gtk::Box& box = kit::panel(page, JixColourKey::accent, false, 12, 8, StrategyGameContextNotice::kWaitingId);
    box.append(kit::symbolText("viewfinder", notice.title, Font::subheadline, JixColourKey::secondary));
  }
  if (blocks.bettingPanel && services_.baccarat && services_.clock) {
    if (!planPanel_) {
      planModel_ = std::make_unique<baccarat::BaccaratPlanPanelModel>(*services_.baccarat, *services_.clock);
      planPanel_ = std::make_unique<baccarat::BaccaratPlanPanel>(*planModel_);
      planRedraw_ = std::make_unique<platform::CoalescedRedraw>(services_.scheduler, [this] {
        // Lines the draft up with the game in view before drawing; a change it makes draws again.
        planModel_->observe();
        planPanel_->render(planModel_->state());
      });
      baccaratConnection_ = services_.baccarat->changed.connect([this] { planRedraw_->request(); });
      planRedraw_->request();
      planRedraw_->flush();
    }
    page.append(*planPanel_);
  }
  if (blocks.previousGameNotice) {
    Gtk::Box& box = kit::panel(page, JixColourKey::gold, false, 12, 8, "strategy-previous-game-notice");
    box.append(kit::symbolText("arrow.triangle.2.circlepath", "已切換遊戲", Font::subheadlineBold, JixColourKey::gold));
    box.append(kit::text("「" + std::string(title(*store.game())) + "」的方案不會套用在目前遊戲。啟用新方案會取代它。",
                         Font::subheadline, JixColourKey::secondary));
    Gtk::Button& stop = kit::actionButton("結束先前方案", {}, {JixColourKey::gold, false, true},
                                          "strategy-stop-previous-game", [this] { model_.stopPreviousGame(); });
    stop.set_halign(Gtk::Align::START);
    box.append(stop);
  }
  if (blocks.sectionPicker) {
    page.append(kit::segmented(
        {"圖案訊號", "打法方案"}, model_.showSymbolConditions() ? 0 : 1,
        [this](std::size_t i) { model_.setShowSymbolConditions(i == 0); }, "strategy-section"));
  }
  if (blocks.historyReadWarning) {
    Gtk::Box& box = kit::panel(page, JixColourKey::gold, false, 12, 8, "strategy-history-read-warning");
    box.append(kit::symbolText("exclamationmark.circle.fill", "部分打法紀錄暫時無法讀取，原資料已保留。",
                               Font::subheadline, JixColourKey::gold));
    if (blocks.historyReadSaveWarning)
      box.append(kit::text("這次紀錄尚未保存，關閉程式可能遺失。", Font::captionBold, JixColourKey::gold));
    Gtk::Button& retry = kit::actionButton("重新讀取並重試", {}, {JixColourKey::gold, false, true},
                                           "strategy-retry-history-read", [&store] { store.retryHistoryLoad(); });
    retry.set_halign(Gtk::Align::START);
    box.append(retry);
  }
  if (blocks.activePlanShortcut) {
    Gtk::Box& row = kit::row(10);
    row.set_margin(12);
    row.set_size_request(-1, 54);
    row.append(kit::symbol("chart.line.uptrend.xyaxis", JixColourKey::accent));
    Gtk::Box& texts = kit::column(3);
    texts.set_hexpand(true);
    texts.append(kit::text("目前方案：" + (store.kind() ? std::string(title(*store.kind())) : std::string("觀察")),
                           Font::subheadlineBold));
    texts.append(kit::text(store.result().headline, Font::caption, JixColourKey::secondary, 2));
    row.append(texts);
    row.append(kit::text("查看進度", Font::subheadlineBold, JixColourKey::accent, 1));
    row.append(kit::symbol("chevron.right", JixColourKey::secondary));
    auto* card = Gtk::make_managed<JixPanelWidget>();
    card->render(JixPanel{JixColourKey::accent, false});
    card->append(row);
    page.append(kit::plainButton(*card, "strategy-active-plan-shortcut", [this] { model_.showPlans(); }));
  }
}

void StrategyPlanView::buildPlans(Gtk::Box& page, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds,
                                  double width) {
  auto& store = services_.store;
  const JixStrategyGame game = model_.selectedGame();
  const std::string raw(rawValue(game));
  if (blocks.symbolEditor) {
    const auto profile = services_.symbolStore ? services_.symbolStore->profile(raw) : std::nullopt;
    if (profile) {
      auto* editor = Gtk::make_managed<symbols::SlotSymbolPlanPickerView>(*services_.symbolStore, *profile,
                                                                          width < StrategyPlanModel::kNarrowCardWidth);
      editor->set_name("symbols-" + raw);
      page.append(*editor);
    }
    return;
  }
  if (blocks.statusCard) {
    status_.render(model_.place(feeds));
    page.append(status_);
    if (blocks.interruptionHistory) {
      page.append(kit::actionButton("查看逐局戰報", "chart.xyaxis.line", {JixColourKey::blue, false, true},
                                    "strategy-interruption-history", [this, game] {
                                      if (services_.actions.openHistory) services_.actions.openHistory(game);
                                    }));
    }
  }
  if (blocks.recommendationCard) buildRecommendation(page);
  if (blocks.historyNotice) {
    Gtk::Label& notice = kit::text(*store.historyNotice(), Font::caption, JixColourKey::gold);
    notice.set_name("strategy-history-notice");
    page.append(notice);
  }
  if (blocks.slotPlans) {
    buildCapabilities(page);
    page.append(slotPlanCard(JixStrategyKind::ladder));
    page.append(slotPlanCard(JixStrategyKind::flatTail));
    if (blocks.guardInSlotPlans) page.append(guardCard());
  }
  if (blocks.godsWarPicker) {
    const bool narrow = width + 44 < StrategyPlanModel::kNarrowCardWidth;
    if (!picker_ || pickerCompact_ != narrow) {
      std::optional<JixStrategySource> provider;
      for (const auto& source : model_.allSources())
        if (source.id == "rsg-gods-war") provider = source;
      picker_ = std::make_unique<GodsWarPlanPicker>(
          store, narrow, [this] { model_.activated(); }, provider);
      pickerCompact_ = narrow;
    }
    picker_->set_name("strategy-card-godsWarSignals");
    page.append(*picker_);
  } else {
    picker_.reset();
  }
  if (blocks.pacePicker) buildPacePicker(page);
  if (blocks.settingsPanel) {
    Gtk::Box& panel = kit::panel(page, JixColourKey::violet, false, 16, 14);
    buildOptions(panel);
  }
  if (blocks.roomPreset) {
    Gtk::Box& row = kit::row(12);
    row.set_margin(14);
    row.set_size_request(-1, 64);
    auto* emblem = Gtk::make_managed<JixEmblemWidget>();
    emblem->render(JixEmblem{"scope", JixColourKey::accent, 44});
    row.append(*emblem);
    Gtk::Box& texts = kit::column(4);
    texts.set_hexpand(true);
    texts.append(kit::text("30 天選房", Font::headline));
    texts.append(
        kit::text("個人分享條件：返還率 ≥96.89%\n歷史資料，不代表未來勝率", Font::caption, JixColourKey::secondary));
    row.append(texts);
    row.append(kit::symbol("arrow.up.right"));
    auto* card = Gtk::make_managed<JixPanelWidget>();
    card->render(JixPanel{JixColourKey::accent, false});
    card->append(row);
    page.append(kit::plainButton(*card, "strategy-room-preset", [this] { model_.openRoomPreset(); }));
  }
  if (blocks.morePlansDisclosure) {
    Gtk::Box& panel = kit::panel(page, JixColourKey::violet, false, 16, 0);
    auto& more = kit::disclosure("更多觀察工具", model_.morePlansExpanded(),
                                 [this](bool open) { model_.setMorePlansExpanded(open); });
    Gtk::Box& body = kit::column(18);
    body.set_margin_top(12);
    body.append(guardCard());
    body.append(standardPlans(width - 32));
    more.set_child(body);
    panel.append(more);
  } else if (blocks.standardPlans) {
    page.append(standardPlans(width));
  }
  if (blocks.collection) {
    Gtk::Box& panel = kit::panel(page, JixColourKey::gold, false, 16, 0);
    auto& group = viewDisclosure("收藏：回囤覺醒三段式", "collection:" + raw);
    Gtk::Box& body = kit::column(12);
    body.set_margin_top(10);
    body.append(kit::text("低注觀察 → 獎項分段 → 記錄爆獎。各段 50 轉；SUP／BIG 門檻、加值單位與換房條件尚待核對。",
                          Font::subheadline, JixColourKey::secondary));
    auto* simulate = Gtk::make_managed<Gtk::Button>("開啟三段式模擬");
    simulate->set_halign(Gtk::Align::START);
    simulate->set_size_request(-1, 44);
    simulate->signal_clicked().connect([this] {
      if (services_.actions.openSimulation) services_.actions.openSimulation();
    });
    body.append(*simulate);
    body.append(kit::text("範例重播；不當成真實派彩機率。", Font::caption, JixColourKey::secondary));
    group.set_child(body);
    panel.append(group);
  }
}

void StrategyPlanView::buildRecommendation(Gtk::Box& page) {
  auto& store = services_.store;
  const JixStrategyGame game = model_.selectedGame();
  const auto s = StrategyRecommendationCardState::make(game, store.suggestions(game), store.currentMode(),
                                                       store.historySaveFailed(), model_.hasReview(),
                                                       store.latestInterrupted(game), store.canRetryHistorySave());
  Gtk::Box& card = kit::panel(page, JixColourKey::accent, false, 16, 10, StrategyRecommendationCardState::kId);
  card.append(kit::symbolText("sparkles", "你的常用打法", Font::headline, JixColourKey::accent));
  const auto openHistory = [this, game] {
    if (services_.actions.openHistory) services_.actions.openHistory(game);
  };
  if (s.top) {
    card.append(kit::figure(s.top->title, 17));
    card.append(kit::text(s.top->usage, Font::subheadline, JixColourKey::secondary));
    Gtk::Label& time = kit::text(s.topTime, Font::caption, JixColourKey::secondary);
    time.set_name("strategy-history-time");
    card.append(time);
    if (s.top->net) card.append(kit::figure(*s.top->net, 11, std::nullopt, false));
    if (s.baccaratNote)
      card.append(
          kit::text("百家樂只記錄公開開牌觀察，沒有計算個人下注輸贏。", Font::caption, JixColourKey::secondary));
    card.append(
        kit::text("依這台裝置近期使用次數排序；歷史結果不能預測下一局。", Font::caption, JixColourKey::secondary));
    card.append(kit::actionButton("查看打法", "arrow.down.circle", {JixColourKey::accent, false, true},
                                  "strategy-history-open", [this, kind = s.top->kind] { model_.openPlan(kind); }));
    if (!s.comparison.empty()) {
      auto& group =
          viewDisclosure("比較其他打法", "comparison:" + std::string(rawValue(game)), "strategy-history-comparison");
      Gtk::Box& rows = kit::column(8);
      rows.set_margin_top(8);
      for (const auto& other : s.comparison) {
        Gtk::Box& line = kit::row(8);
        line.set_size_request(-1, 48);
        Gtk::Box& texts = kit::column(4);
        texts.set_hexpand(true);
        texts.append(kit::text(other.title, Font::subheadlineBold));
        texts.append(kit::text(other.usage, Font::caption, JixColourKey::secondary));
        if (other.net) texts.append(kit::text(*other.net, Font::caption, JixColourKey::secondary));
        line.append(texts);
        line.append(kit::symbol("chevron.right", JixColourKey::accent));
        rows.append(kit::plainButton(line, "strategy-history-open-" + std::string(rawValue(other.kind)),
                                     [this, kind = other.kind] { model_.openPlan(kind); }));
        rows.append(*Gtk::make_managed<Gtk::Separator>());
      }
      group.set_child(rows);
      card.append(group);
    }
  } else if (s.emptyText) {
    card.append(kit::text(*s.emptyText, Font::subheadline, JixColourKey::secondary));
  }
  if (s.interruptedTitle) {
    card.append(*Gtk::make_managed<Gtk::Separator>());
    card.append(kit::symbolText("pause.circle.fill", *s.interruptedTitle, Font::subheadlineBold, JixColourKey::gold));
    if (s.interruptedNet) card.append(kit::figure(*s.interruptedNet, 11, std::nullopt, false));
    card.append(kit::text("只計入中斷前已核對的局數。", Font::caption, JixColourKey::secondary));
    card.append(kit::actionButton("查看逐局戰報", "chart.xyaxis.line", {JixColourKey::blue, false, true},
                                  "strategy-interrupted-history", openHistory));
  }
  if (s.saveWarning) {
    card.append(
        kit::text("這次紀錄尚未保存；關閉程式可能遺失，請檢查儲存空間後重試。", Font::caption, JixColourKey::gold));
    if (s.retrySave) {
      card.append(kit::actionButton("重試保存", {}, {JixColourKey::gold, false, true}, "strategy-retry-history-save",
                                    [&store] { store.retryHistorySave(); }));
    }
  }
  if (s.reviewWarning) {
    card.append(kit::text("部分舊紀錄待核對，未納入推薦。已保存的資料仍保留。", Font::caption, JixColourKey::gold));
    card.append(kit::actionButton("查看遊戲戰報", "chart.xyaxis.line", {JixColourKey::gold, false, true},
                                  "strategy-review-history", openHistory));
  }
}

void StrategyPlanView::buildPacePicker(Gtk::Box& page) {
  auto& store = services_.store;
  const JixBaccaratPace current = model_.pace();
  Gtk::Box& box = kit::panel(page, JixColourKey::blue, false, 16, 12, "baccarat-pace-picker");
  Gtk::Box& heading = kit::row(8);
  Gtk::Box& headingTitle = kit::symbolText("speedometer", "提示節奏", Font::headline);
  headingTitle.set_hexpand(true);
  heading.append(headingTitle);
  heading.append(kit::text(summary(current), Font::captionBold, JixColourKey::blue, 1));
  box.append(heading);
  Gtk::Box& buttons = kit::row(8);
  buttons.set_homogeneous(true);
  for (const JixBaccaratPace pace : kAllBaccaratPaces) {
    auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{JixColourKey::blue, pace == current, true});
    Gtk::Box& label = kit::column(5);
    label.set_halign(Gtk::Align::CENTER);
    Gtk::Label& name = kit::figure(title(pace), 14);
    name.set_xalign(0.5);
    label.append(name);
    Gtk::Label& count = kit::text(std::to_string(confirmationCount(pace)) + " 局", Font::caption);
    count.set_xalign(0.5);
    label.append(count);
    button->set_child(label);
    button->set_size_request(-1, 60);
    button->set_name("baccarat-pace-" + std::string(rawValue(pace)));
    gtk::setAccessibleLabel(*button, std::string(title(pace)) + "，" + summary(pace));
    gtk::setAccessibleValue(*button, pace == current ? "已選擇" : "");
    button->signal_clicked().connect([this, pace] { model_.setPace(pace); });
    buttons.append(*button);
  }
  box.append(buttons);
  if (model_.paceApplyOffered()) {
    box.append(kit::actionButton(
        "套用並重新觀察", "arrow.clockwise", {JixColourKey::blue, false, true}, "baccarat-pace-apply",
        [this] { model_.applyPace(); }, model_.validSettings()));
    box.append(kit::text("套用後從新的一段計分，歷史開牌保留。", Font::caption, JixColourKey::secondary));
  } else {
    box.append(kit::text("選好節奏，再啟用下方方案。", Font::caption, JixColourKey::secondary));
  }
  box.append(kit::text("提示更快；不代表勝率更高。", Font::caption, JixColourKey::secondary));
  (void)store;
}

Gtk::Widget& StrategyPlanView::guardCard() {
  const bool running = model_.runningOnSelected(JixStrategyKind::sessionGuard);
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
  holder->set_name("strategy-card-sessionGuard");
  Gtk::Box& card = kit::panel(*holder, JixColourKey::accent, running, 18, 16, "smart-guard-card");
  Gtk::Box& header = kit::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{"shield.lefthalf.filled", JixColourKey::accent, 48});
  header.append(*emblem);
  Gtk::Box& titles = kit::column(4);
  titles.set_valign(Gtk::Align::CENTER);
  titles.append(kit::figure("智慧守護", 20));
  titles.append(kit::text("選條件 → 自動盯局 → 達標提醒", Font::subheadline, JixColourKey::secondary));
  header.append(titles);
  card.append(header);

  struct Tile {
    std::string title, value, symbol;
    JixColourKey tint;
  };
  std::vector<Tile> tiles{{"觀察", std::to_string(model_.roundLimit()) + " 局", "flag.checkered", JixColourKey::blue}};
  if (!model_.profitText().empty())
    tiles.push_back({"停利", model_.profitText(), "arrow.up.right", JixColourKey::accent});
  if (!model_.lossText().empty()) tiles.push_back({"停損", model_.lossText(), "shield.fill", JixColourKey::pink});
  if (!model_.spendText().empty()) tiles.push_back({"累計投入", model_.spendText(), "sum", JixColourKey::gold});
  if (model_.guardZeroPayout())
    tiles.push_back({"連空", std::to_string(model_.zeroLimit()) + " 局", "bell.badge", JixColourKey::gold});
  if (model_.guardBigWin())
    tiles.push_back(
        {"整輪派彩", strategy_money::whole(model_.payoutMultiple()) + " 倍", "sparkles", JixColourKey::violet});
  const double available = std::max(200.0, lastWidth_ > 0 ? lastWidth_ - 80 : 820);
  const int columns = std::min<int>(static_cast<int>(tiles.size()), adaptiveColumns(available, 130, 10));
  Gtk::Grid& tileGrid = grid(10);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* tile = Gtk::make_managed<JixPanelWidget>();
    tile->render(JixPanel{tiles[i].tint, true});
    Gtk::Box& content = kit::column(7);
    content.set_margin(12);
    content.append(kit::symbolText(tiles[i].symbol, tiles[i].title, Font::caption, tiles[i].tint));
    content.append(kit::fittedFigure(tiles[i].value, 17, 0.55));
    tile->append(content);
    gtk::setAccessibleLabel(*tile, tiles[i].title + " " + tiles[i].value);
    tileGrid.attach(*tile, static_cast<int>(i) % columns, static_cast<int>(i) / columns);
  }
  card.append(tileGrid);

  auto& editor = kit::disclosure(
      "自訂提醒", model_.showGuardSettings(), [this](bool open) { model_.setShowGuardSettings(open); },
      "guard-settings");
  Gtk::Box& settings = kit::column(14);
  settings.set_margin_top(14);
  settings.append(kit::labelledSegmented(
      "觀察局數", {"30 局", "50 局", "100 局"}, indexOf(kRoundLimits, model_.roundLimit()),
      [this](std::size_t i) { model_.setRoundLimit(static_cast<int>(kRoundLimits[i])); }, "guard-round-limit"));
  settings.append(kit::amountField("停利金額", model_.profitText(), "不設定", "guard-profit",
                                   [this](std::string text) { model_.setProfitText(std::move(text)); }));
  settings.append(kit::amountField("停損金額", model_.lossText(), "不設定", "guard-loss",
                                   [this](std::string text) { model_.setLossText(std::move(text)); }));
  settings.append(kit::amountField("累計投入", model_.spendText(), "不設定", "guard-spend",
                                   [this](std::string text) { model_.setSpendText(std::move(text)); }));
  settings.append(kit::text("金額依遊戲點數；累計投入是各輪成本加總。", Font::caption, JixColourKey::secondary));
  settings.append(kit::switchRow(
      "連空時提醒", model_.guardZeroPayout(), [this](bool on) { model_.setGuardZeroPayout(on); }, "guard-zero-toggle"));
  if (model_.guardZeroPayout()) {
    settings.append(
        kit::labelledSegmented("連空局數", {"5 局", "10 局", "20 局"}, indexOf(kZeroLimits, model_.zeroLimit()),
                               [this](std::size_t i) { model_.setZeroLimit(static_cast<int>(kZeroLimits[i])); }));
  }
  settings.append(kit::switchRow(
      "大獎後提醒", model_.guardBigWin(), [this](bool on) { model_.setGuardBigWin(on); }, "guard-big-win-toggle"));
  if (model_.guardBigWin()) {
    settings.append(kit::labelledSegmented("整輪派彩倍數", {"50 倍", "100 倍", "500 倍"},
                                           indexOf(kMultiples, model_.payoutMultiple()),
                                           [this](std::size_t i) { model_.setPayoutMultiple(kMultiples[i]); }));
    settings.append(kit::text("倍數＝整輪派彩 ÷ 整輪投入。", Font::caption, JixColourKey::secondary));
  }
  editor.set_child(settings);
  card.append(editor);
  if (!model_.validGuard()) {
    Gtk::Label& warning = kit::text(
        model_.showGuardSettings() ? "金額需大於 0，最多兩位小數；也可以留空。" : "請展開「自訂提醒」修正金額。",
        Font::caption, JixColourKey::gold);
    warning.set_name("guard-amount-warning");
    card.append(warning);
  }
  card.append(kit::actionButton(
      running ? "重新啟用守護" : "啟用智慧守護", "bolt.shield.fill", {}, "strategy-start-sessionGuard",
      [this] { model_.startGuard(); }, model_.validGuard(), "arrow.right"));
  card.append(kit::text("免費局整輪入帳才計算；達標後請自行停手。", Font::caption, JixColourKey::secondary));
  return *holder;
}

void StrategyPlanView::buildOptions(Gtk::Box& panel) {
  panel.append(
      kit::labelledSegmented("觀察上限", {"30 局", "50 局", "100 局"}, indexOf(kRoundLimits, model_.roundLimit()),
                             [this](std::size_t i) { model_.setRoundLimit(static_cast<int>(kRoundLimits[i])); }));
  if (model_.usesLedgerLimits()) {
    panel.append(
        kit::labelledSegmented("連空提醒", {"5 局", "10 局", "20 局"}, indexOf(kZeroLimits, model_.zeroLimit()),
                               [this](std::size_t i) { model_.setZeroLimit(static_cast<int>(kZeroLimits[i])); }));
    panel.append(kit::labelledSegmented("大獎門檻", {"50 倍", "100 倍", "500 倍"},
                                        indexOf(kMultiples, model_.payoutMultiple()),
                                        [this](std::size_t i) { model_.setPayoutMultiple(kMultiples[i]); }));
    panel.append(kit::amountField("虧損提醒（選填）", model_.lossText(), "不設定", "strategy-loss-boundary",
                                  [this](std::string text) { model_.setLossText(std::move(text)); }));
  }
  if (!model_.validSettings())
    panel.append(kit::text("金額需大於 0，最多兩位小數；也可以留空。", Font::caption, JixColourKey::gold));
  panel.append(kit::text(model_.selectedGame() == JixStrategyGame::baccarat
                             ? "只核對公開開牌，不估算你的注單輸贏。"
                             : "設定套用至下次啟用；30／50 局方案依卡片局數執行。",
                         Font::caption, JixColourKey::secondary));
}

void StrategyPlanView::buildCapabilities(Gtk::Box& page) {
  Gtk::Box& strip = kit::row(10);
  strip.set_name("strategy-game-capabilities");
  strip.append(kit::symbolText("viewfinder", "自動辨識", Font::captionBold, JixColourKey::accent));
  strip.append(kit::symbolText("chart.xyaxis.line", "逐局監測", Font::captionBold, JixColourKey::accent));
  const JixStrategyGame game = model_.selectedGame();
  if (game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2)
    strip.append(kit::symbolText("scope", "雲端選房", Font::captionBold, JixColourKey::accent));
  for (Gtk::Widget* child = strip.get_first_child(); child; child = child->get_next_sibling())
    child->set_hexpand(false);
  page.append(strip);
}

Gtk::Widget& StrategyPlanView::slotPlanCard(JixStrategyKind kind) {
  const bool ladder = kind == JixStrategyKind::ladder;
  const bool active = model_.runningOnSelected(kind);
  const auto settings = model_.cardSettings(kind);
  const SlotStakeDraft draft = model_.draft();
  const std::string raw(rawValue(kind));
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
  holder->set_name("strategy-card-" + raw);
  Gtk::Box& card = kit::panel(*holder, JixColourKey::violet, active, 18, 12, "slot-plan-" + raw);
  Gtk::Box& header = kit::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{std::string(StrategyPlanRules::symbol(kind)), JixColourKey::violet, 44});
  header.append(*emblem);
  Gtk::Box& titles = kit::column(4);
  titles.set_valign(Gtk::Align::CENTER);
  titles.set_hexpand(true);
  titles.append(kit::figure(title(kind), 17));
  titles.append(kit::text(summary(kind), Font::caption, JixColourKey::secondary));
  header.append(titles);
  card.append(header);
  Gtk::Box& how = kit::symbolText("info.circle", "設定想觀察的注額與局數；啟用後顯示進度和提醒，仍需自行操作遊戲。",
                                  Font::subheadline, JixColourKey::secondary);
  how.set_name("slot-plan-how-it-works");
  card.append(how);
  const auto field = [this](std::string_view titleText, const std::string& value, SlotDraftField key,
                            std::string_view id) -> Gtk::Box& {
    const bool optional = titleText.find("可留空") != std::string_view::npos;
    return kit::amountField(
        titleText, value, optional ? "可留空" : "輸入注額", id,
        [this, key](std::string text) { model_.editDraft(key, std::move(text)); }, Font::caption);
  };
  if (ladder) {
    const double available = std::max(200.0, lastWidth_ > 0 ? lastWidth_ - 80 : 820);
    const int columns = std::min(4, adaptiveColumns(available, 125, 10));
    Gtk::Grid& stages = grid(10);
    Gtk::Box* boxes[] = {&field("第 1 段 · 50 局", draft.base, SlotDraftField::base, "slot-ladder-base"),
                         &field("第 2 段 · 前 20 局", draft.probe1, SlotDraftField::probe1, "slot-ladder-probe1"),
                         &field("第 2 段 · 後 20 局", draft.probe2, SlotDraftField::probe2, "slot-ladder-probe2"),
                         &field("第 3 段 · 30 局", draft.attack, SlotDraftField::attack, "slot-ladder-attack")};
    for (int i = 0; i < 4; ++i) stages.attach(*boxes[i], i % columns, i / columns);
    card.append(stages);
    if (settings) {
      card.append(kit::text(
          "照設定全部完成，預計投入 " + StrategyPlanRules::plannedTotal(kind, *settings) + "；未包含購買免費局。",
          Font::caption, JixColourKey::secondary));
    }
    card.append(field("第三段大獎提醒倍數（可留空）", draft.winMultiple, SlotDraftField::winMultiple,
                      "slot-ladder-win-multiple"));
  } else {
    card.append(field("平轉單注 · 最多 50 局", draft.flat, SlotDraftField::flat, "slot-tail-stake"));
    if (settings) {
      card.append(kit::text(
          "50 局預計投入 " + StrategyPlanRules::plannedTotal(kind, *settings) + "；含免費局時在整輪結算後提醒。",
          Font::caption, JixColourKey::secondary));
    }
    card.append(kit::text("80–95% 與未開轉數是文章的歷史篩選條件；來源未提供時不推測，不能用來判定快出獎。",
                          Font::caption, JixColourKey::secondary));
    const JixStrategyGame game = model_.selectedGame();
    if (game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2) {
      card.append(kit::actionButton("篩選今日 80–95% 房間", "scope", {JixColourKey::accent, false, true},
                                    "slot-tail-room-filter", [this] { model_.openTailRoomFilter(); }));
      card.append(kit::text("僅套用返還率範圍；未開轉數尚未加入篩選。", Font::caption, JixColourKey::secondary));
    } else {
      card.append(kit::text("這款遊戲目前沒有已核對的全房資料。", Font::caption, JixColourKey::secondary));
    }
  }
  card.append(field("虧損提醒（可留空）", draft.loss, SlotDraftField::loss, "slot-" + raw + "-loss"));
  if (!settings) card.append(kit::text("請輸入大於 0 的金額，最多兩位小數。", Font::caption, JixColourKey::gold));
  if (model_.slotDraftSaveFailed()) {
    Gtk::Label& warning = kit::text("設定尚未保存，請確認輸入格式。", Font::caption, JixColourKey::gold);
    warning.set_name("slot-draft-save-warning");
    card.append(warning);
  }
  if (model_.draftChanged(kind)) {
    Gtk::Label& notice = kit::text("設定已變更，請重新啟用觀察以套用。", Font::caption, JixColourKey::gold);
    notice.set_name("slot-draft-changed-notice");
    card.append(notice);
  }
  card.append(kit::actionButton(
      active ? "重新啟用觀察" : "啟用觀察", {}, {JixColourKey::violet, true, false}, "strategy-start-" + raw,
      [this, kind] { model_.startSlotPlan(kind); }, settings.has_value(), "arrow.right"));
  card.append(
      kit::text("目前只會計算與提醒；不會自動改注、下注、換機或買免費局。", Font::caption, JixColourKey::secondary));
  for (const auto& source : model_.sources(kind)) {
    if (source.url) card.append(kit::sourceLink(source, Font::caption));
  }
  return *holder;
}

Gtk::Widget& StrategyPlanView::standardPlans(double width) {
  const auto kinds = StrategyPlanRules::catalogueKinds(model_.selectedGame());
  const int columns = std::max(1, std::min<int>(static_cast<int>(kinds.size()), adaptiveColumns(width, 280, 14)));
  Gtk::Grid& plans = grid(14);
  for (std::size_t i = 0; i < kinds.size(); ++i)
    plans.attach(strategyCard(kinds[i]), static_cast<int>(i) % columns, static_cast<int>(i) / columns);
  return plans;
}

Gtk::Widget& StrategyPlanView::strategyCard(JixStrategyKind kind) {
  const JixStrategyGame game = model_.selectedGame();
  const bool active = model_.runningOnSelected(kind);
  const JixColourKey tint = StrategyPlanRules::tint(kind);
  const std::string raw(rawValue(kind));
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
  holder->set_name("strategy-card-" + raw);
  holder->set_hexpand(true);
  Gtk::Box& card = kit::panel(*holder, tint, active, 18, 12);
  card.set_vexpand(true);
  Gtk::Box& header = kit::row(12);
  auto* emblem = Gtk::make_managed<JixEmblemWidget>();
  emblem->render(JixEmblem{std::string(StrategyPlanRules::symbol(kind)), tint, 44});
  header.append(*emblem);
  Gtk::Label& name = kit::figure(title(kind), 17);
  name.set_hexpand(true);
  header.append(name);
  if (active) header.append(kit::symbol("checkmark.circle.fill", tint, 20));
  card.append(header);
  std::string text(summary(kind));
  if (game == JixStrategyGame::baccarat && (kind == JixStrategyKind::followTwo || kind == JixStrategyKind::opposeTwo))
    text += " " + summary(model_.pace()) + "。";
  Gtk::Label& summaryLabel = kit::text(text, Font::body, JixColourKey::secondary);
  summaryLabel.set_vexpand(true);
  summaryLabel.set_valign(Gtk::Align::START);
  card.append(summaryLabel);
  if (!model_.validSettings()) {
    Gtk::Label& warning = kit::text(model_.showSettings() ? "請修正上方的金額設定。" : "請開啟上方「設定」修正金額。",
                                    Font::caption, JixColourKey::gold);
    warning.set_name("strategy-amount-warning-" + raw);
    card.append(warning);
  }
  card.append(kit::actionButton(
      active ? "重新啟用觀察" : "啟用觀察", {}, {tint, true, false}, "strategy-start-" + raw,
      [this, kind] { model_.startCatalogue(kind); }, model_.validSettings(), active ? "arrow.clockwise" : "bolt.fill"));
  auto& about =
      viewDisclosure("玩法與來源", "sources:" + std::string(rawValue(game)) + ":" + raw, "strategy-sources-" + raw);
  Gtk::Box& body = kit::column(12);
  body.set_margin_top(10);
  body.append(
      kit::text(game == JixStrategyGame::baccarat
                    ? "依公開開牌自動核對條件。符合次數是觀察成績，不是你的下注勝率或實際輸贏。"
                    : "只使用已核對的完整付費循環；免費局派彩未結束時不提前計算。達條件後提醒，換機另由你確認。",
                Font::subheadline));
  for (const auto& source : model_.sources(kind)) {
    Gtk::Box& entry = kit::column(5);
    entry.append(kit::sourceLink(source, Font::subheadlineBold));
    entry.append(kit::text(source.note, Font::caption, JixColourKey::secondary));
    body.append(entry);
  }
  about.set_child(body);
  card.append(about);
  return *holder;
}

}  // namespace jix::strategy
