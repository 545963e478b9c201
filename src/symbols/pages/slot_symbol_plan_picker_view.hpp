#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/observable.hpp"
#include "symbols/pages/slot_symbol_art_view.hpp"
#include "symbols/pages/slot_symbol_plan_picker_model.hpp"

namespace jix::symbols {

// The symbol rule editor card: the game's symbols to tick, their counts, the count and
// combination choices, and the buttons that save or pause the rule. It binds the editor model
// and calls one of its commands per user action.
class SlotSymbolPlanPickerView : public JixPanelWidget {
 public:
  SlotSymbolPlanPickerView(SlotSymbolStore& store, JixSymbolProfile profile, bool compact);
  void refresh();
  [[nodiscard]] SlotSymbolPlanPickerModel& model() { return model_; }

 private:
  // A label with a leading symbol, as the platform's labels have.
  struct IconLabel {
    Gtk::Box box{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image icon;
    Gtk::Label text;
  };
  // A row of linked toggle buttons standing for a segmented picker.
  struct Segments {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 6};
    Gtk::Label title;
    Gtk::Box buttons{Gtk::Orientation::HORIZONTAL};
    std::vector<std::unique_ptr<Gtk::ToggleButton>> segments;
  };
  struct Card {
    Gtk::Box frame{Gtk::Orientation::VERTICAL, 8};
    Gtk::Button tick;
    Gtk::Box tickContent{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box checkRow{Gtk::Orientation::HORIZONTAL};
    Gtk::Image check;
    SlotSymbolArtView art;
    // One line under the picture: a long name shrinks before it is cut.
    JixFittedLabel title{0.8};
    Gtk::Box steps{Gtk::Orientation::HORIZONTAL, 2};
    Gtk::Button minus;
    Gtk::Image minusIcon;
    Gtk::Label count;
    Gtk::Button plus;
    Gtk::Image plusIcon;
    Gtk::Label live;
  };

  static void setUpIconLabel(IconLabel& label, std::string_view symbol, std::string_view id);
  void setUpSegments(Segments& segments, std::string_view title, std::string_view id,
                     const std::vector<std::string>& labels, std::function<void(int)> choose);
  void renderSegments(Segments& segments, int active);
  void renderActivation(JixActionButton& button, Gtk::Box& content, Gtk::Image& icon, Gtk::Label& label,
                        const SlotSymbolPlanPickerState& state);
  void act(const std::function<void()>& command);

  SlotSymbolStore& store_;
  SlotSymbolPlanPickerModel model_;
  bool rendering_ = false;
  int gridColumns_ = 0;

  Gtk::Box content_{Gtk::Orientation::VERTICAL};
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 12};
  JixEmblemWidget emblem_;
  Gtk::Box titles_{Gtk::Orientation::VERTICAL, 4};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Box headerSpacer_;
  JixActionButton pause_;
  IconLabel readerStatus_;
  IconLabel liveSummary_;
  Gtk::Box settings_{Gtk::Orientation::VERTICAL, 8};
  IconLabel settingsError_;
  JixActionButton retryPause_;
  Segments mode_;
  JixActionButton preset_;
  JixActionButton start_;
  Gtk::Box startContent_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image startIcon_;
  Gtk::Label startLabel_;
  IconLabel pending_;
  Gtk::Label explanation_;
  Gtk::Grid grid_;
  std::vector<std::unique_ptr<Card>> cards_;
  Gtk::Box conditions_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Box conditionRow_{Gtk::Orientation::HORIZONTAL};
  Gtk::Label conditionCount_;
  Gtk::Box conditionSpacer_;
  Gtk::Button clear_;
  Segments amount_;
  Segments match_;
  Gtk::Expander options_;
  Gtk::Box optionsContent_{Gtk::Orientation::VERTICAL, 14};
  Gtk::Box includeFreeRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label includeFreeLabel_;
  Gtk::Switch includeFree_;
  Gtk::Label optionsNote_;
  JixActionButton startBottom_;
  Gtk::Box startBottomContent_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Image startBottomIcon_;
  Gtk::Label startBottomLabel_;
  JixActionButton pauseBottom_;
  Gtk::Label settingsErrorBottom_;
  JixActionButton retryPauseBottom_;
  Gtk::Label countRule_;
  IconLabel latest_;
  platform::Connection connection_;
};

}  // namespace jix::symbols
