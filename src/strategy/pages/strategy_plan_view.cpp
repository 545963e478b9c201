/*
 * A scrolled GTK page that draws the strategy model. Each redraw asks the model which blocks are
 * present for the current feeds and width, first pulls the widgets shared between places (status
 * card, guard, plan grid, picker, betting panel) out of their old parents, then walks the blocks
 * top to bottom with a box order that builds a block on first use, places kept ones and drops
 * absent ones. Redraws are coalesced: store and model signals, width changes and feed changes only
 * request one. Scrolling to a card or centring the game row happens on a short timeout once layout
 * has positions, guarded by a weak pointer in case the page is gone.
 */
#include "strategy/pages/strategy_plan_view.hpp"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include "baccarat/pages/baccarat_plan_panel_view.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_module_header_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/gods_war_plan_picker_view.hpp"
#include "strategy/pages/strategy_game_context_notice.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_pace_picker_view.hpp"
#include "strategy/pages/strategy_recommendation_card_view.hpp"
#include "strategy/pages/strategy_segmented_widget.hpp"
#include "strategy/pages/strategy_settings_panel_view.hpp"
#include "strategy/pages/strategy_slot_plan_card_view.hpp"
#include "symbols/pages/slot_symbol_plan_picker_view.hpp"

namespace jix::strategy {
namespace {

using layout::Font;

// Depth-first, parent before children; the first widget with the name wins. Scroll targets are
// found this way by their widget names.
Gtk::Widget* findNamed(Gtk::Widget& root, const Glib::ustring& name) {
  if (root.get_name().raw() == name.raw()) return &root;
  for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
    if (Gtk::Widget* found = findNamed(*child, name)) return found;
  }
  return nullptr;
}

// The page's width less its margins, which depend on the compact variant.
double pageContentWidth(double width) { return width - (width < StrategyPlanModel::kCompactWidth ? 32 : 44); }

// Asks the rules for the selector's columns using the width of a throwaway tile card in the
// matching compact form, for all six games.
int selectorColumnsAt(double width) {
  const bool compact = width < StrategyPlanModel::kCompactWidth;
  return StrategyPlanRules::selectorColumns(pageContentWidth(width), JixGameSelectCard{"", false, compact}.width(),
                                            StrategyGameSelector::kSpacing,
                                            static_cast<int>(StrategyPlanRules::selectorOrder().size()));
}

// The text of a block `layout::symbolText` made: its label comes after the symbol.
Gtk::Label& pageSymbolTextLabel(Gtk::Widget& block) { return dynamic_cast<Gtk::Label&>(*block.get_last_child()); }

// The card around the content `layout::panel` returns.
Gtk::Widget& cardOf(Gtk::Box& content) { return *content.get_parent(); }

// Only the Seth games get the cloud room-picking chip in the capabilities strip.
bool sethGame(JixStrategyGame game) { return game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2; }

}  // namespace

StrategyPlanView::StrategyPlanView(Services services, const std::optional<std::string>& detectedGame,
                                   const std::optional<std::string>& profileKey, bool opensSymbols)
    : services_(std::move(services)),
      model_(services_.store, services_.defaults, services_.scheduler, services_.window, services_.sources,
             services_.actions),
      status_(services_.store, services_.scheduler, false),
      selector_([this](JixStrategyGame game) { model_.selectGame(game); }),
      redraw_(services_.scheduler, [this] { render(); }) {
  set_name(kId);
  add_css_class("jix-page");
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_hexpand(true);
  set_vexpand(true);
  set_child(content_);
  status_.set_name("strategy-status");
  // The button and footnote are appended once here; every render places them again last, after
  // whatever blocks sit between.
  openGame_ = &layout::actionButton("開啟遊戲", "arrow.up.right", {JixColourKey::accent, false, false}, {}, [this] {
    if (services_.actions.openGame) services_.actions.openGame();
  });
  footnote_ = &layout::text("目前提供自動觀察與提醒；自動下注尚未開放。", Font::caption, JixColourKey::secondary);
  content_.append(selector_);
  content_.append(*openGame_);
  content_.append(*footnote_);
  // Both signals only request a redraw, so several changes in one turn of the loop draw once.
  storeConnection_ = services_.store.changed.connect([this] { redraw_.request(); });
  modelConnection_ = model_.changed.connect([this] { redraw_.request(); });
  // The model learns the detected game and profile before the first draw, and `renderNow` draws at
  // once so the page is not empty when first shown.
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
  // A negative last width means no measured draw yet, so the first real allocation always redraws.
  if (width > 0 && (lastWidth_ < 0 || bucket(width) != bucket(lastWidth_) || std::abs(width - lastWidth_) > 60))
    redraw_.request();
}

void StrategyPlanView::update(const std::optional<std::string>& detectedGame,
                              const std::optional<std::string>& profileKey, bool opensSymbols) {
  model_.detectedGameChanged(detectedGame);
  model_.profileKeyChanged(profileKey);
  model_.opensSymbolsChanged(opensSymbols);
  // The session publishes on every reader message; the page is drawn again only when what it
  // shows of the neighbouring stores moved (its own model and the strategy store ask by themselves).
  if (services_.feeds && services_.feeds() != shownFeeds_) redraw_.request();
}

// Flushing runs the pending redraw now instead of on the scheduler's next turn.
void StrategyPlanView::renderNow() {
  redraw_.request();
  redraw_.flush();
}

// A widget already inside `into` is left alone; with a null `into` it is always taken out. Only
// box parents are handled, which is where the shared widgets are placed; removing first is needed
// because a widget can have one parent and these move between the page and the disclosure body.
void StrategyPlanView::detach(Gtk::Widget& part, const Gtk::Widget* into) {
  Gtk::Widget* parent = part.get_parent();
  if (parent == nullptr || parent == into) return;
  if (auto* box = dynamic_cast<Gtk::Box*>(parent)) box->remove(part);
}

void StrategyPlanView::render() {
  const double measured = get_width();
  // Before the first allocation the page draws for 900 pixels but records −1, so the real width,
  // once known, triggers another draw.
  const double width = measured > 0 ? measured : 900;
  lastWidth_ = measured > 0 ? measured : -1;
  const bool compact = width < StrategyPlanModel::kCompactWidth;
  const StrategyPageFeeds feeds = services_.feeds ? services_.feeds() : StrategyPageFeeds{};
  // Kept so `update` can tell whether the neighbouring stores moved anything the page shows.
  shownFeeds_ = feeds;
  const StrategyPageBlocks blocks = model_.blocks(feeds, width);
  const int margin = compact ? 16 : 22;
  if (content_.get_margin_top() != margin) content_.set_margin(margin);

  detach(status_, blocks.statusCard ? &content_ : nullptr);
  // The guard sits in the page inside the slot plans, in the disclosure body under "more plans",
  // or nowhere; a body not yet made is a null target, so the guard is simply removed and placed
  // later.
  detach(guard_, blocks.guardInSlotPlans ? &content_ : blocks.morePlansDisclosure ? morePlansBody_ : nullptr);
  detach(plans_, blocks.morePlansDisclosure ? morePlansBody_ : blocks.standardPlans ? &content_ : nullptr);
  // For non-compact widths this is the page width itself (width − 44 + 44); 650 is narrow against
  // 700.
  const bool pickerNarrow = pageContentWidth(width) + 44 < StrategyPlanModel::kNarrowCardWidth;
  // The picker takes its narrowness when made, so a change of width class discards it and
  // `bindGodsWarPicker` makes a new one.
  if (picker_ && (!blocks.godsWarPicker || pickerCompact_ != pickerNarrow)) {
    detach(*picker_, nullptr);
    picker_.reset();
  }
  // The betting panel is taken out but kept, so its model and draft survive until the block
  // returns.
  if (planPanel_ && !(blocks.bettingPanel && services_.baccarat && services_.clock)) detach(*planPanel_, nullptr);

  // The order below is the page's top-to-bottom order; each bind places its blocks in turn.
  gtk::JixBoxOrder order(content_);
  bindHeader(order, blocks, compact);
  order.place(selector_);
  // Compared before `shownGame_` is overwritten, so the centring below sees the switch.
  const bool gameChanged = shownGame_ != model_.selectedGame();
  shownGame_ = model_.selectedGame();
  selector_.bind(model_.selectedGame(), compact, selectorColumnsAt(width), feeds.detectedGame);
  bindNotices(order, blocks, feeds);
  bindPlans(order, blocks, feeds, pageContentWidth(width), pickerNarrow);
  order.place(*openGame_);
  order.place(*footnote_);

  // The counters are compared with the last seen values so each activation or scroll request is
  // acted on once, however many redraws follow.
  const bool activated = model_.activationTick() != seenActivation_;
  seenActivation_ = model_.activationTick();
  const bool requested = model_.scrollRequest() != seenScrollRequest_;
  seenScrollRequest_ = model_.scrollRequest();
  if (activated || requested) {
    scrollWhenLaidOut(activated, requested, kLayoutTries);
  } else if (gameChanged) {
    // The kept tile row stays where the user scrolled it until another game is chosen; a new
    // width centres it through the row's own adjustment.
    centreWhenLaidOut();
  }
}

// Positions exist only once the changed blocks are laid out, a moment later; a loaded machine may
// take longer, so a target not laid out yet is tried again.
void StrategyPlanView::scrollWhenLaidOut(bool activated, bool requested, int triesLeft) {
  // Forty milliseconds later the target is looked up again by name; a target still zero high is
  // retried while tries remain, and on the last try the page scrolls anyway. The status card wins
  // the check when an activation placed it, but both scrolls still run, the requested card last.
  Glib::signal_timeout().connect_once(
      [this, alive = std::weak_ptr<int>(alive_), activated, requested, triesLeft] {
        // The weak pointer expires with the view, so a timeout firing after the page is destroyed
        // does nothing.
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
        // Centring the tile row runs with either scroll, so a new selection is also brought into
        // view.
        selector_.centreSelection();
        if (activated && status_.get_parent() != nullptr) scrollTo("strategy-status");
        if (requested && model_.scrollTarget()) scrollTo(*model_.scrollTarget());
      },
      40);
}

void StrategyPlanView::centreWhenLaidOut() {
  Glib::signal_timeout().connect_once(
      [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) selector_.centreSelection();
      },
      40);
}

void StrategyPlanView::scrollTo(const std::string& name) {
  Gtk::Widget* target = findNamed(content_, name);
  if (!target) return;
  double x = 0;
  double y = 0;
  // Without a common ancestor there is no position to scroll to.
  if (!target->translate_coordinates(content_, 0, 0, x, y)) return;
  // The page's padding lies outside the content box but inside the scrolled area.
  y += content_.get_margin_top();
  auto adjustment = get_vadjustment();
  // Clamped to the scrollable range: target at 1200, margin 22, upper 2000, page 800 gives 1222,
  // limited to 1200.
  adjustment->set_value(std::clamp(y, 0.0, std::max(0.0, adjustment->get_upper() - adjustment->get_page_size())));
}

void StrategyPlanView::openHistory() {
  if (services_.actions.openHistory) services_.actions.openHistory(model_.selectedGame());
}

// The header is rendered again only when its compact form changes; forgetting the form on drop
// makes a re-made header render on return.
void StrategyPlanView::bindHeader(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, bool compact) {
  if (blocks.header) {
    order.keep(header_, []() -> JixModuleHeaderWidget& { return *Gtk::make_managed<JixModuleHeaderWidget>(); });
    if (headerCompact_ != compact) {
      header_->render(
          JixModuleHeader{"打法控制台", "選好方案，開始觀察。", "bolt.shield.fill", JixColourKey::violet, compact});
      headerCompact_ = compact;
    }
  } else {
    order.drop(header_);
    headerCompact_.reset();
  }
  // The row's title and toggle pointers belong to the dropped row; clearing them lets the factory
  // set them again when it is rebuilt.
  if (!blocks.gameRow) {
    order.drop(gameRow_);
    gameRowTitle_ = nullptr;
    settingsToggle_ = nullptr;
    return;
  }
  order.keep(gameRow_, [this]() -> Gtk::Box& {
    Gtk::Box& row = layout::row(8);
    Gtk::Label& title = layout::text("選擇遊戲", Font::captionBold, JixColourKey::secondary, 1);
    title.set_hexpand(true);
    row.append(title);
    gameRowTitle_ = &title;
    return row;
  });
  // The toggle is ordered after the title inside the row.
  gtk::JixBoxOrder row(*gameRow_, *gameRowTitle_);
  if (blocks.settingsToggle) {
    row.keep(settingsToggle_, [this]() -> Gtk::Button& {
      Gtk::Button& toggle = layout::actionButton("設定", "slider.horizontal.3", {JixColourKey::violet, false, true},
                                                 "strategy-settings-toggle", [this] { model_.toggleSettings(); });
      gtk::setAccessibleLabel(toggle, "方案設定");
      return toggle;
    });
  } else {
    row.drop(settingsToggle_);
  }
}

void StrategyPlanView::bindNotices(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks,
                                   const StrategyPageFeeds& feeds) {
  auto& store = services_.store;
  bindContextNotice(order, feeds);
  bindBettingPanel(order, blocks);
  if (blocks.previousGameNotice) {
    order.keep(previousGameNotice_, [this]() -> Gtk::Widget& {
      Gtk::Box& box = layout::panel(content_, JixColourKey::gold, false, 12, 8, "strategy-previous-game-notice");
      box.append(
          layout::symbolText("arrow.triangle.2.circlepath", "已切換遊戲", Font::subheadlineBold, JixColourKey::gold));
      previousGameText_ = &layout::text("", Font::subheadline, JixColourKey::secondary);
      box.append(*previousGameText_);
      Gtk::Button& stop = layout::actionButton("結束先前方案", {}, {JixColourKey::gold, false, true},
                                               "strategy-stop-previous-game", [this] { model_.stopPreviousGame(); });
      stop.set_halign(Gtk::Align::START);
      box.append(stop);
      return cardOf(box);
    });
    // Dereferences the store's game, so this relies on the block being offered only while the
    // store holds a game.
    layout::setText(*previousGameText_,
                    "「" + std::string(title(*store.game())) + "」的方案不會套用在目前遊戲。啟用新方案會取代它。");
  } else {
    order.drop(previousGameNotice_);
  }
  if (blocks.sectionPicker) {
    order.keep(sectionPicker_, [this]() -> StrategySegmented& {
      return *Gtk::make_managed<StrategySegmented>(
          std::vector<std::string>{"圖案訊號", "打法方案"},
          [this](std::size_t i) { model_.setShowSymbolConditions(i == 0); }, "strategy-section");
    });
    // Index 0 is the symbol signals, 1 the plans.
    sectionPicker_->bind(model_.showSymbolConditions() ? 0 : 1);
  } else {
    order.drop(sectionPicker_);
  }
  bindHistoryReadWarning(order, blocks);
  bindActivePlanShortcut(order, blocks);
}

// The notice has three forms: a context card with a return button, a waiting card, or nothing;
// showing one drops the other.
void StrategyPlanView::bindContextNotice(gtk::JixBoxOrder& order, const StrategyPageFeeds& feeds) {
  const auto notice = StrategyGameContextNotice::make(model_.selectedGame(), feeds.detectedGame);
  if (notice.form == StrategyGameContextNotice::Form::context) {
    order.drop(waitingNotice_);
    order.keep(contextNotice_, [this]() -> Gtk::Widget& {
      Gtk::Box& box =
          layout::panel(content_, JixColourKey::accent, false, 12, 8, StrategyGameContextNotice::kContextId);
      Gtk::Box& title = layout::symbolText("gamecontroller.fill", "", Font::subheadlineBold, JixColourKey::accent);
      contextTitle_ = &pageSymbolTextLabel(title);
      box.append(title);
      contextDetail_ = &layout::text("", Font::subheadline, JixColourKey::secondary);
      box.append(*contextDetail_);
      box.append(layout::actionButton("切回目前遊戲", "arrow.uturn.backward", {JixColourKey::accent, false, true},
                                      StrategyGameContextNotice::kReturnId, [this] {
                                        if (contextReturn_) model_.selectGame(*contextReturn_);
                                      }));
      return cardOf(box);
    });
    layout::setText(*contextTitle_, notice.title);
    layout::setText(*contextDetail_, notice.detail);
    // Stored rather than captured in the button, which is built once, so a click returns to the
    // latest target.
    contextReturn_ = notice.returnTo;
  } else if (notice.form == StrategyGameContextNotice::Form::waiting) {
    order.drop(contextNotice_);
    order.keep(waitingNotice_, [this]() -> Gtk::Widget& {
      Gtk::Box& box =
          layout::panel(content_, JixColourKey::accent, false, 12, 8, StrategyGameContextNotice::kWaitingId);
      Gtk::Box& title = layout::symbolText("viewfinder", "", Font::subheadline, JixColourKey::secondary);
      waitingTitle_ = &pageSymbolTextLabel(title);
      box.append(title);
      return cardOf(box);
    });
    layout::setText(*waitingTitle_, notice.title);
  } else {
    order.drop(contextNotice_);
    order.drop(waitingNotice_);
  }
}

// Built once, when the block is present and both the baccarat store and clock are supplied; its
// own coalesced redraw follows the baccarat store, and the flush draws it immediately the first
// time.
void StrategyPlanView::bindBettingPanel(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks) {
  if (!blocks.bettingPanel || !services_.baccarat || !services_.clock) return;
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
  order.place(*planPanel_);
}

void StrategyPlanView::bindHistoryReadWarning(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks) {
  if (!blocks.historyReadWarning) {
    order.drop(historyReadWarning_);
    historyReadSaveWarning_ = nullptr;
    return;
  }
  // The box pointer is kept so the save warning can be ordered inside the card on later renders.
  order.keep(historyReadWarning_, [this]() -> Gtk::Widget& {
    Gtk::Box& box = layout::panel(content_, JixColourKey::gold, false, 12, 8, "strategy-history-read-warning");
    historyReadTitle_ = &layout::symbolText("exclamationmark.circle.fill", "部分打法紀錄暫時無法讀取，原資料已保留。",
                                            Font::subheadline, JixColourKey::gold);
    box.append(*historyReadTitle_);
    Gtk::Button& retry =
        layout::actionButton("重新讀取並重試", {}, {JixColourKey::gold, false, true}, "strategy-retry-history-read",
                             [this] { services_.store.retryHistoryLoad(); });
    retry.set_halign(Gtk::Align::START);
    box.append(retry);
    historyReadBox_ = &box;
    return cardOf(box);
  });
  // The save warning is ordered after the title line inside the card.
  gtk::JixBoxOrder box(*historyReadBox_, *historyReadTitle_);
  if (blocks.historyReadSaveWarning) {
    box.keep(historyReadSaveWarning_, []() -> Gtk::Label& {
      return layout::text("這次紀錄尚未保存，關閉程式可能遺失。", Font::captionBold, JixColourKey::gold);
    });
  } else {
    box.drop(historyReadSaveWarning_);
  }
}

void StrategyPlanView::bindActivePlanShortcut(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks) {
  if (!blocks.activePlanShortcut) {
    order.drop(activePlanShortcut_);
    return;
  }
  order.keep(activePlanShortcut_, [this]() -> Gtk::Button& {
    Gtk::Box& row = layout::row(10);
    row.set_margin(12);
    row.set_size_request(-1, 54);
    row.append(layout::symbol("chart.line.uptrend.xyaxis", JixColourKey::accent));
    Gtk::Box& texts = layout::column(3);
    texts.set_hexpand(true);
    activePlanTitle_ = &layout::text("", Font::subheadlineBold);
    activePlanHeadline_ = &layout::text("", Font::caption, JixColourKey::secondary, 2);
    texts.append(*activePlanTitle_);
    texts.append(*activePlanHeadline_);
    row.append(texts);
    row.append(layout::text("查看進度", Font::subheadlineBold, JixColourKey::accent, 1));
    row.append(layout::symbol("chevron.right", JixColourKey::secondary));
    auto* card = Gtk::make_managed<JixPanelWidget>();
    card->render(JixPanel{JixColourKey::accent, false});
    card->append(row);
    return layout::plainButton(*card, "strategy-active-plan-shortcut", [this] { model_.showPlans(); });
  });
  auto& store = services_.store;
  // Falls back to a plain title when the store has no running kind.
  layout::setText(*activePlanTitle_,
                  "目前方案：" + (store.kind() ? std::string(title(*store.kind())) : std::string("觀察")));
  layout::setText(*activePlanHeadline_, store.result().headline);
}

void StrategyPlanView::bindPlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks,
                                 const StrategyPageFeeds& feeds, double width, bool pickerNarrow) {
  auto& store = services_.store;
  bindSymbolEditor(order, blocks, width);
  bindStatus(order, blocks, feeds);
  if (blocks.recommendationCard) {
    order.keep(recommendation_, [this]() -> StrategyRecommendationCard& {
      return *Gtk::make_managed<StrategyRecommendationCard>(model_, disclosures_, [this] { openHistory(); });
    });
    recommendation_->bind();
  } else {
    order.drop(recommendation_);
  }
  if (blocks.historyNotice) {
    order.keep(historyNotice_, []() -> Gtk::Label& {
      Gtk::Label& notice = layout::text("", Font::caption, JixColourKey::gold);
      notice.set_name("strategy-history-notice");
      return notice;
    });
    // Dereferences the store's notice, so this relies on the block being offered only while a
    // notice exists.
    layout::setText(*historyNotice_, *store.historyNotice());
  } else {
    order.drop(historyNotice_);
  }
  bindSlotPlans(order, blocks);
  bindGodsWarPicker(order, blocks, pickerNarrow);
  if (blocks.pacePicker) {
    order.keep(pacePicker_, [this]() -> StrategyPacePicker& { return *Gtk::make_managed<StrategyPacePicker>(model_); });
    pacePicker_->bind();
  } else {
    order.drop(pacePicker_);
  }
  if (blocks.settingsPanel) {
    order.keep(settingsPanel_,
               [this]() -> StrategySettingsPanel& { return *Gtk::make_managed<StrategySettingsPanel>(model_); });
    settingsPanel_->bind();
  } else {
    order.drop(settingsPanel_);
  }
  if (blocks.roomPreset) {
    order.keep(roomPreset_, [this]() -> Gtk::Button& {
      Gtk::Box& row = layout::row(12);
      row.set_margin(14);
      row.set_size_request(-1, 64);
      auto* emblem = Gtk::make_managed<JixEmblemWidget>();
      emblem->render(JixEmblem{"scope", JixColourKey::accent, 44});
      row.append(*emblem);
      Gtk::Box& texts = layout::column(4);
      texts.set_hexpand(true);
      texts.append(layout::text("30 天選房", Font::headline));
      texts.append(layout::text("個人分享條件：返還率 ≥96.89%\n歷史資料，不代表未來勝率", Font::caption,
                                JixColourKey::secondary));
      row.append(texts);
      row.append(layout::symbol("arrow.up.right"));
      auto* card = Gtk::make_managed<JixPanelWidget>();
      card->render(JixPanel{JixColourKey::accent, false});
      card->append(row);
      return layout::plainButton(*card, "strategy-room-preset", [this] { model_.openRoomPreset(); });
    });
  } else {
    order.drop(roomPreset_);
  }
  bindMorePlans(order, blocks, width);
  bindCollection(order, blocks);
}

// The profile is looked up only when the block is present and a symbol store is supplied.
void StrategyPlanView::bindSymbolEditor(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, double width) {
  const std::string raw(rawValue(model_.selectedGame()));
  const auto profile =
      blocks.symbolEditor && services_.symbolStore ? services_.symbolStore->profile(raw) : std::nullopt;
  const bool narrow = width < StrategyPlanModel::kNarrowCardWidth;
  // The editor takes its profile and width class when it is made; another of either makes it again.
  if (!profile || symbolEditorProfile_ != profile || symbolEditorNarrow_ != narrow) {
    order.drop(symbolEditor_);
    symbolEditorProfile_.reset();
  }
  if (!profile) return;
  order.keep(symbolEditor_, [&]() -> symbols::SlotSymbolPlanPickerView& {
    auto* editor = Gtk::make_managed<symbols::SlotSymbolPlanPickerView>(*services_.symbolStore, *profile, narrow);
    editor->set_name("symbols-" + raw);
    return *editor;
  });
  symbolEditorProfile_ = profile;
  symbolEditorNarrow_ = narrow;
}

void StrategyPlanView::bindStatus(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks,
                                  const StrategyPageFeeds& feeds) {
  // The status card itself was already detached in `render`; only its companion button needs
  // dropping here.
  if (!blocks.statusCard) {
    order.drop(interruptionHistory_);
    return;
  }
  // Renders with the place the model derives from the feeds before the card is placed.
  status_.render(model_.place(feeds));
  order.place(status_);
  if (blocks.interruptionHistory) {
    order.keep(interruptionHistory_, [this]() -> Gtk::Button& {
      return layout::actionButton("查看逐局戰報", "chart.xyaxis.line", {JixColourKey::blue, false, true},
                                  "strategy-interruption-history", [this] { openHistory(); });
    });
  } else {
    order.drop(interruptionHistory_);
  }
}

// Dropping the strip clears the room chip pointer, so a rebuilt strip starts with only its two
// chips.
void StrategyPlanView::bindSlotPlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks) {
  if (!blocks.slotPlans) {
    order.drop(capabilities_);
    capabilitiesRooms_ = nullptr;
    order.drop(ladderCard_);
    order.drop(tailCard_);
    return;
  }
  order.keep(capabilities_, []() -> Gtk::Box& {
    Gtk::Box& strip = layout::row(10);
    strip.set_name("strategy-game-capabilities");
    for (const auto& [symbol, text] :
         {std::pair{"viewfinder", "自動辨識"}, std::pair{"chart.xyaxis.line", "逐局監測"}}) {
      Gtk::Box& item = layout::symbolText(symbol, text, Font::captionBold, JixColourKey::accent);
      item.set_hexpand(false);
      strip.append(item);
    }
    return strip;
  });
  // The room chip is appended once for a Seth game and removed when another game is selected.
  if (sethGame(model_.selectedGame())) {
    if (capabilitiesRooms_ == nullptr) {
      Gtk::Box& item = layout::symbolText("scope", "雲端選房", Font::captionBold, JixColourKey::accent);
      item.set_hexpand(false);
      capabilities_->append(item);
      capabilitiesRooms_ = &item;
    }
  } else if (capabilitiesRooms_ != nullptr) {
    capabilities_->remove(*capabilitiesRooms_);
    capabilitiesRooms_ = nullptr;
  }
  order.keep(ladderCard_, [this]() -> StrategySlotPlanCard& {
    return *Gtk::make_managed<StrategySlotPlanCard>(model_, JixStrategyKind::ladder);
  });
  // The cards get the measured width, −1 before the first measurement.
  ladderCard_->bind(lastWidth_);
  order.keep(tailCard_, [this]() -> StrategySlotPlanCard& {
    return *Gtk::make_managed<StrategySlotPlanCard>(model_, JixStrategyKind::flatTail);
  });
  tailCard_->bind(lastWidth_);
  // Otherwise the guard goes into the more-plans body, or nowhere.
  if (blocks.guardInSlotPlans) {
    order.place(guard_);
    guard_.bind(lastWidth_);
  }
}

void StrategyPlanView::bindGodsWarPicker(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, bool narrow) {
  // When the block is absent `render` has already discarded the picker.
  if (!blocks.godsWarPicker) return;
  if (!picker_) {
    std::optional<JixStrategySource> provider;
    // Looks up the provider reference by id among all sources; with duplicates the last one is
    // used.
    for (const auto& source : model_.allSources())
      if (source.id == "rsg-gods-war") provider = source;
    picker_ = std::make_unique<GodsWarPlanPicker>(
        services_.store, narrow, [this] { model_.activated(); }, provider);
    picker_->set_name("strategy-card-godsWarSignals");
    pickerCompact_ = narrow;
  }
  order.place(*picker_);
}

void StrategyPlanView::bindMorePlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, double width) {
  if (!blocks.morePlansDisclosure) {
    order.drop(morePlans_);
    morePlansDisclosure_ = nullptr;
    morePlansBody_ = nullptr;
    // Without the disclosure, the plan grid sits in the page at full content width.
    if (blocks.standardPlans) {
      order.place(plans_);
      plans_.bind(width);
    }
    return;
  }
  order.keep(morePlans_, [this]() -> Gtk::Widget& {
    Gtk::Box& panel = layout::panel(content_, JixColourKey::violet, false, 16, 0);
    morePlansDisclosure_ =
        &layout::disclosure("更多觀察工具", false, [this](bool open) { model_.setMorePlansExpanded(open); });
    morePlansBody_ = &layout::column(18);
    morePlansBody_->set_margin_top(12);
    morePlansDisclosure_->set_child(*morePlansBody_);
    panel.append(*morePlansDisclosure_);
    return cardOf(panel);
  });
  // Set only when it differs from the model, which records each open or close through the
  // callback.
  if (morePlansDisclosure_->get_expanded() != model_.morePlansExpanded())
    morePlansDisclosure_->set_expanded(model_.morePlansExpanded());
  gtk::JixBoxOrder body(*morePlansBody_);
  body.place(guard_);
  guard_.bind(lastWidth_);
  body.place(plans_);
  // Inside the disclosure panel the grid gets 32 less width than in the page.
  plans_.bind(width - 32);
}

void StrategyPlanView::bindCollection(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks) {
  if (!blocks.collection) {
    order.drop(collection_);
    collectionDisclosure_ = nullptr;
    return;
  }
  order.keep(collection_, [this]() -> Gtk::Widget& {
    Gtk::Box& panel = layout::panel(content_, JixColourKey::gold, false, 16, 0);
    collectionDisclosure_ = &layout::disclosure("收藏：回囤覺醒三段式", false,
                                                [this](bool open) { disclosures_.set(collectionKey_, open); });
    Gtk::Box& body = layout::column(12);
    body.set_margin_top(10);
    body.append(layout::text("低注觀察 → 獎項分段 → 記錄爆獎。各段 50 轉；SUP／BIG 門檻、加值單位與換房條件尚待核對。",
                             Font::subheadline, JixColourKey::secondary));
    auto* simulate = Gtk::make_managed<Gtk::Button>("開啟三段式模擬");
    simulate->set_halign(Gtk::Align::START);
    simulate->set_size_request(-1, 44);
    simulate->signal_clicked().connect([this] {
      if (services_.actions.openSimulation) services_.actions.openSimulation();
    });
    body.append(*simulate);
    body.append(layout::text("範例重播；不當成真實派彩機率。", Font::caption, JixColourKey::secondary));
    collectionDisclosure_->set_child(body);
    panel.append(*collectionDisclosure_);
    return cardOf(panel);
  });
  // Each game remembers its own collection disclosure.
  collectionKey_ = "collection:" + std::string(rawValue(model_.selectedGame()));
  // A game with no stored state shows the disclosure as the store reports it for an unknown key.
  const bool open = disclosures_.isOpen(collectionKey_);
  if (collectionDisclosure_->get_expanded() != open) collectionDisclosure_->set_expanded(open);
}

}  // namespace jix::strategy
