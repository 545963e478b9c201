/*
 * Holds the Gods-of-War picker's presentation state: a draft of settings that the custom form
 * edits, whether that form is open, and the preset tiles derived from the store's running plan and
 * settings. Every setter changes the draft and emits changed. Only tapping a non-custom preset or
 * starting the custom form calls the store's start, and onActivate runs only when start returns
 * true. appear seeds the draft from a running plan's settings, so it is meant to be called when
 * the card shows.
 */
#include "strategy/pages/gods_war_plan_picker_model.hpp"

#include <algorithm>
#include <utility>

namespace jix::strategy {

GodsWarPlanPickerModel::GodsWarPlanPickerModel(JixStrategyStore& store, std::function<void()> onActivate)
    : store_(store), onActivate_(std::move(onActivate)) {}

bool GodsWarPlanPickerModel::running() const {
  // Both game and kind must match: another kind of plan on the same game counts as not running.
  return store_.game() == JixStrategyGame::godsWar && store_.kind() == JixStrategyKind::godsWarSignals;
}

bool GodsWarPlanPickerModel::valid() const {
  // Besides the draft's own checks, the zero limit must fit in the window while the zero signal is
  // on. For example, window 30 with zero limit 40 is invalid. With the zero signal off, the two
  // limits are not compared.
  return draft_.valid() && (!draft_.godsWar.zeroEnabled || draft_.roundLimit >= draft_.zeroLimit);
}

JixColourKey GodsWarPlanPickerModel::tint(JixGodsWarPreset preset) {
  switch (preset) {
    case JixGodsWarPreset::thorWatch: return JixColourKey::blue;
    case JixGodsWarPreset::sethWatch: return JixColourKey::gold;
    default: return JixColourKey::violet;
  }
}

std::vector<GodsWarPresetTile> GodsWarPlanPickerModel::tiles() const {
  std::vector<GodsWarPresetTile> result;
  // The four presets come in a fixed order; the view pairs its buttons with these tiles by index,
  // so this order must not change between calls.
  for (const auto preset : {JixGodsWarPreset::thorWatch, JixGodsWarPreset::sethWatch, JixGodsWarPreset::freeGames,
                            JixGodsWarPreset::custom}) {
    GodsWarPresetTile tile;
    tile.preset = preset;
    tile.id = "gods-plan-" + std::string(rawValue(preset));
    tile.title = title(preset);
    // A tile is selected only while this plan runs and the store's preset is this one, so while
    // any other plan runs no tile is selected.
    tile.selected = running() && store_.settings().godsWar.preset == preset;
    tile.subtitle = tile.selected ? "已啟用 · 自動偵測" : std::string(subtitle(preset));
    tile.icon = icon(preset);
    tile.trailingSymbol = tile.selected                        ? "checkmark.circle.fill"
                          : preset == JixGodsWarPreset::custom ? "slider.horizontal.3"
                                                               : "play.circle.fill";
    if (preset == JixGodsWarPreset::thorWatch || preset == JixGodsWarPreset::sethWatch)
      tile.thresholds = "連空 8 局 · 回收 20×";
    tile.tint = tint(preset);
    result.push_back(std::move(tile));
  }
  return result;
}

void GodsWarPlanPickerModel::appear() {
  // With no plan of this kind running, the draft and the form's open state stay as they were.
  if (!running()) return;
  draft_ = store_.settings();
  showCustom_ = store_.settings().godsWar.preset == JixGodsWarPreset::custom;
  notify();
}

void GodsWarPlanPickerModel::tapPreset(JixGodsWarPreset preset) {
  if (preset == JixGodsWarPreset::custom) {
    // The custom tile only opens or closes the form; nothing starts until startCustom.
    showCustom_ = !showCustom_;
    notify();
    return;
  }
  showCustom_ = false;
  // The preset's settings replace the whole draft, so any custom edits are dropped.
  draft_ = settings(preset);
  notify();
  // The draft change is announced before starting, so it renders whether or not start succeeds.
  if (store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, draft_) && onActivate_) onActivate_();
}

void GodsWarPlanPickerModel::startCustom() {
  if (!valid()) return;
  JixStrategySettings custom = draft_;
  custom.godsWar.preset = JixGodsWarPreset::custom;
  if (store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, custom) && onActivate_) onActivate_();
}

void GodsWarPlanPickerModel::setMode(JixGodsWarMode mode) {
  draft_.godsWar.mode = mode;
  notify();
}

void GodsWarPlanPickerModel::setWindow(int rounds) {
  // Narrowing the window leaves the zero limit where it is; the form then says it is invalid.
  draft_.roundLimit = rounds;
  notify();
}

void GodsWarPlanPickerModel::setZeroEnabled(bool value) {
  draft_.godsWar.zeroEnabled = value;
  notify();
}

void GodsWarPlanPickerModel::setZeroLimit(int value) {
  // For example, with a window of 50, a value of 80 becomes 50 and 0 becomes 1. A window of 0
  // still allows 1, because the upper bound is never below 1.
  draft_.zeroLimit = std::clamp(value, 1, std::max(1, draft_.roundLimit));
  notify();
}

void GodsWarPlanPickerModel::setReturnEnabled(bool value) {
  draft_.godsWar.returnEnabled = value;
  notify();
}

void GodsWarPlanPickerModel::setMultiple(double value) {
  draft_.payoutMultiple = value;
  notify();
}

void GodsWarPlanPickerModel::setFreeEnabled(bool value) {
  draft_.godsWar.freeEnabled = value;
  notify();
}

}  // namespace jix::strategy
