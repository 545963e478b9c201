#pragma once

#include <cstddef>
#include <optional>

#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_historical_rate_gauge_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "radar/pages/cloud_radar_page_controller.hpp"
#include "radar/pages/cloud_radar_parts_widget.hpp"

namespace jix::radar {

// One room's card on the cloud radar page. It lives as long as its room stays on the page and
// binds each new state of the room in place, touching only the parts whose figures changed.
class CloudRadarRoomCard : public JixPanelWidget {
 public:
  explicit CloudRadarRoomCard(CloudRadarPageController& controller);
  void render(const CloudRadarRoomCardState& card);

  // The card's place on the page, by which the grid orders its cards.
  std::size_t position = 0;

 private:
  CloudRadarPageController& controller_;
  std::optional<CloudRadarRoomCardState> shown_;
  Gtk::Box* inside_ = nullptr;
  Gtk::Widget* header_ = nullptr;
  Gtk::Label* numberText_ = nullptr;
  JixActionButton* choose_ = nullptr;
  parts::RecencyBadge* recency_ = nullptr;
  JixFittedLabel* rateText_ = nullptr;
  Gtk::Label* returnCaption_ = nullptr;
  JixFittedLabel* betText_ = nullptr;
  Gtk::Widget* figures_ = nullptr;
  Gtk::Box* other_ = nullptr;
  Gtk::Label* otherTitle_ = nullptr;
  JixFittedLabel* otherText_ = nullptr;
  JixHistoricalRateGaugeWidget gauge_;
  Gtk::Box* reasons_ = nullptr;
  parts::ReasonList* reasonList_ = nullptr;
  Gtk::Label* dataTime_ = nullptr;
  parts::IconLabel mark_;
  // The return rate's count under way, which a newer rate replaces.
  guint counting_ = 0;
};

}  // namespace jix::radar
