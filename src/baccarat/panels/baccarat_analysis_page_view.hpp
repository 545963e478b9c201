#pragma once

#include <optional>

#include <gtkmm/box.h>

#include "baccarat/panels/baccarat_analysis_page_model.hpp"

namespace jix::baccarat {

// Page 3 of the baccarat panel: the shoe model's forecast or the reference odds, the record of
// the followed shoe and the cards observed. It has no controls.
class BaccaratAnalysisPage : public Gtk::Box {
 public:
  BaccaratAnalysisPage();
  void render(const BaccaratAnalysisPageState& state);

 private:
  std::optional<BaccaratAnalysisPageState> shown_;
};

}  // namespace jix::baccarat
