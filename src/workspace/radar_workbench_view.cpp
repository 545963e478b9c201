#include "workspace/radar_workbench_view.hpp"

#include "baccarat/store/jix_t9_feature_gate.hpp"
#include "gtk/widget_support.hpp"

namespace jix {

RadarWorkbench::RadarWorkbench(baccarat::BaccaratStore& store, platform::Defaults& defaults, platform::Clock& clock,
                               platform::Scheduler& scheduler, std::function<void()> openGame)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      model_(store, defaults, clock,
             {.layout = {.showsRadarHeading = false, .compactTables = false, .narrowDock = false},
              .didStartStageSwitch = std::move(openGame),
              .pageRequested = {},
              .video = baccarat::JixT9FeatureGate::video()}) {
  set_name(kId);
  add_css_class("jix-page");
  add_css_class("jix-radar-workbench");
  set_hexpand(true);
  set_vexpand(true);

  auto* heading = Gtk::make_managed<Gtk::Label>("百家樂多桌雷達");
  heading->add_css_class("title");
  heading->set_xalign(0);
  append(*heading);
  for (std::size_t index = 0; index < kPageTitles.size(); ++index) {
    auto* button = Gtk::make_managed<JixActionButton>();
    button->set_label(kPageTitles[index]);
    button->set_name("radar-workbench-page-" + std::to_string(index));
    button->signal_clicked().connect([this, page = static_cast<int>(index)] { select(page); });
    buttons_[index] = button;
    selector_.append(*button);
  }
  append(selector_);
  panel_ = std::make_unique<baccarat::BaccaratDockContent>(model_, scheduler, page_);
  append(*panel_);
  renderSelector();
}

RadarWorkbench::~RadarWorkbench() {
  if (panel_) remove(*panel_);
}

void RadarWorkbench::select(int page) {
  page_ = page;
  panel_->setPage(page);
  renderSelector();
}

void RadarWorkbench::renderSelector() {
  for (std::size_t index = 0; index < buttons_.size(); ++index) {
    const bool chosen = static_cast<int>(index) == page_;
    buttons_[index]->setStyle(
        {.tint = chosen ? JixColourKey::accent : JixColourKey::grey, .prominent = chosen, .compact = true});
    gtk::setAccessibleValue(*buttons_[index], chosen ? "已選擇" : "");
  }
}

}  // namespace jix
