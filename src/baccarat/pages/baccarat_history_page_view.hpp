#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <giomm/liststore.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/listview.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>

#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/pages/baccarat_history_page_model.hpp"
#include "kit/jix_button_styles_widget.hpp"

namespace jix::baccarat {

namespace widgets {
class GuideHistory;
}

// Page 2 of the baccarat panel. The rows sit in a recycling list: up to 4,096 records cost a
// screenful of row widgets, each bound to its record when it scrolls into sight.
class BaccaratHistoryPage : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> retry;
    std::function<void()> showMore;
    std::function<void(const std::string&)> toggleRow;
  };

  explicit BaccaratHistoryPage(Actions actions);
  // `records` are the store's, `expandedID` the panel's expanded row.
  void render(const BaccaratHistoryPageState& state, const std::vector<T9BaccaratRound>& records,
              const std::optional<std::string>& expandedID);

  // The number of rows the list holds, for tests.
  [[nodiscard]] unsigned rowCount() const { return rows_->get_n_items(); }

 private:
  void bindRow(const Glib::RefPtr<Gtk::ListItem>& item);

  Actions actions_;
  Gtk::Box guide_{Gtk::Orientation::VERTICAL, 0};
  // Made by the first render, bound to the guide's state by each later one.
  widgets::GuideHistory* guideHistory_ = nullptr;
  std::optional<BaccaratGuideHistoryState> shownGuide_;
  Gtk::Box heading_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label count_;
  Gtk::Box notice_{Gtk::Orientation::VERTICAL, 8};
  Gtk::Label noticeText_;
  Gtk::Box& saveWarning_;
  JixActionButton retry_;
  Gtk::Box& review_;
  Gtk::Label countLine_;
  Gtk::ScrolledWindow scroller_;
  Glib::RefPtr<Gtk::StringList> rows_;
  Gtk::ListView list_;
  JixActionButton more_;
  Gtk::Box moreContent_{Gtk::Orientation::HORIZONTAL, 6};
  Gtk::Label moreTitle_;
  Gtk::Image moreIcon_;
  Gtk::Label empty_;

  // What the bound rows read: the shown records and the expanded id.
  std::vector<T9BaccaratRound> shownRecords_;
  std::optional<std::string> expandedID_;
};

}  // namespace jix::baccarat
