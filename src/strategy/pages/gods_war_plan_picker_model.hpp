#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/jix_theme.hpp"
#include "platform/observable.hpp"
#include "strategy/store/jix_gods_war_evaluator.hpp"
#include "strategy/store/jix_strategy_store.hpp"

namespace jix::strategy {

// One preset tile of the Gods-of-War picker.
struct GodsWarPresetTile {
  JixGodsWarPreset preset = JixGodsWarPreset::custom;
  std::string id;  // "gods-plan-thorWatch"
  std::string title;
  std::string subtitle;
  std::string icon;
  std::string trailingSymbol;
  std::optional<std::string> thresholds;  // "連空 8 局 · 回收 20×"
  JixColourKey tint = JixColourKey::violet;
  bool selected = false;

  friend bool operator==(const GodsWarPresetTile&, const GodsWarPresetTile&) = default;
};

// The Gods-of-War plan's card: four preset tiles that start the plan at one click and a custom
// form. Keeps only presentation state; starts through the store.
class GodsWarPlanPickerModel {
 public:
  static constexpr const char* kId = "gods-signal-plans";
  static constexpr const char* kInvalidText = "至少開啟一項訊號；連空門檻需在觀察視窗內。";
  static constexpr std::array<int, 3> kWindows{30, 50, 100};
  static constexpr std::array<double, 5> kMultiples{5, 10, 20, 50, 100};

  platform::Signal<> changed;

  GodsWarPlanPickerModel(JixStrategyStore& store, std::function<void()> onActivate);

  [[nodiscard]] bool running() const;
  [[nodiscard]] bool showCustom() const { return showCustom_; }
  [[nodiscard]] const JixStrategySettings& draft() const { return draft_; }
  [[nodiscard]] bool valid() const;
  [[nodiscard]] std::vector<GodsWarPresetTile> tiles() const;
  [[nodiscard]] static int columns(bool compact) { return compact ? 2 : 4; }
  [[nodiscard]] static JixColourKey tint(JixGodsWarPreset preset);

  void appear();
  void tapPreset(JixGodsWarPreset preset);
  void startCustom();
  void setMode(JixGodsWarMode mode);
  void setWindow(int rounds);
  void setZeroEnabled(bool value);
  // Limited to 1 … the chosen window, as the stepper allows.
  void setZeroLimit(int value);
  void setReturnEnabled(bool value);
  void setMultiple(double value);
  void setFreeEnabled(bool value);

 private:
  void notify() { changed.emit(); }

  JixStrategyStore& store_;
  std::function<void()> onActivate_;
  bool showCustom_ = false;
  JixStrategySettings draft_ = settings(JixGodsWarPreset::custom);
};

}  // namespace jix::strategy
