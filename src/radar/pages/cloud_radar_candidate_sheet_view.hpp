#pragma once

#include <functional>
#include <optional>

#include <gtkmm/window.h>

#include "radar/pages/cloud_radar_candidate_model.hpp"

namespace jix::radar {

// The sheet in which the user confirms a switch candidate: the machine, its explanation and data
// age, whether the game can synchronize, what blocks a confirmation, and the four actions. Its
// content is rebuilt only when its state changed.
class CloudRadarCandidateSheet : public Gtk::Window {
 public:
  struct Actions {
    std::function<void()> recheck;
    std::function<void()> cancel;
    std::function<void()> confirm;
    std::function<void()> goToGame;
    // The window was closed by the system's own means.
    std::function<void()> dismiss;
  };

  explicit CloudRadarCandidateSheet(Actions actions);
  void render(const CloudRadarCandidateState& state);

 private:
  Gtk::Widget& content(const CloudRadarCandidateState& state);

  Actions actions_;
  std::optional<CloudRadarCandidateState> shown_;
};

}  // namespace jix::radar
