#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/observable.hpp"
#include "radar/pages/cloud_radar_candidate_model.hpp"
#include "radar/pages/cloud_radar_page_inputs.hpp"
#include "radar/pages/cloud_radar_page_model.hpp"

namespace jix::radar {

// The cloud radar store operations the page calls; the session's store answers them through
// CloudRadarStoreCommands.
class CloudRadarPageCommands {
 public:
  virtual ~CloudRadarPageCommands() = default;

  virtual void setGame(std::string value) = 0;
  virtual void setPeriod(std::string value) = 0;
  virtual void setSort(std::string value) = 0;
  virtual void setMinimumReturn(std::string value) = 0;
  virtual void setMaximumReturn(std::string value) = 0;
  virtual void setMinimumVolume(std::string value) = 0;
  virtual void filtersChanged(bool gameChanged) = 0;
  virtual void turnPage(std::int64_t delta) = 0;
  virtual void readAllRooms() = 0;
  virtual void followCurrentRoom(const std::optional<std::string>& number, const std::optional<std::string>& game) = 0;
  virtual void refreshFollowedRoom() = 0;
  virtual void clearFollowedRoom() = 0;
  virtual void choose(const std::string& number) = 0;
  virtual std::optional<std::string> recheckCandidate(const std::string& number, std::string_view game) = 0;
  virtual std::optional<JixRoomSwitchApproval> approve(const std::string& number, std::string_view game,
                                                       std::string_view revision) = 0;
  virtual void cancel() = 0;
};

class CloudRadarStoreCommands final : public CloudRadarPageCommands {
 public:
  explicit CloudRadarStoreCommands(CloudRadarStore& store) : store_(store) {}

  void setGame(std::string value) override { store_.setGame(std::move(value)); }
  void setPeriod(std::string value) override { store_.setPeriod(std::move(value)); }
  void setSort(std::string value) override { store_.setSort(std::move(value)); }
  void setMinimumReturn(std::string value) override { store_.setMinimumReturn(std::move(value)); }
  void setMaximumReturn(std::string value) override { store_.setMaximumReturn(std::move(value)); }
  void setMinimumVolume(std::string value) override { store_.setMinimumVolume(std::move(value)); }
  void filtersChanged(bool gameChanged) override { store_.filtersChanged(gameChanged); }
  void turnPage(std::int64_t delta) override { store_.turnPage(delta); }
  void readAllRooms() override { store_.readAllRooms(); }
  void followCurrentRoom(const std::optional<std::string>& number, const std::optional<std::string>& game) override {
    store_.followCurrentRoom(number, game);
  }
  void refreshFollowedRoom() override { store_.refreshFollowedRoom(); }
  void clearFollowedRoom() override { store_.clearFollowedRoom(); }
  void choose(const std::string& number) override { store_.choose(number); }
  std::optional<std::string> recheckCandidate(const std::string& number, std::string_view game) override {
    return store_.recheckCandidate(number, game);
  }
  std::optional<JixRoomSwitchApproval> approve(const std::string& number, std::string_view game,
                                               std::string_view revision) override {
    return store_.approve(number, game, revision);
  }
  void cancel() override { store_.cancel(); }

 private:
  CloudRadarStore& store_;
};

// The page's presentation state and every reaction of the page: the hooks that keep the store in
// step with what the user sees, and one method per user action. No GTK: the view binds it.
class CloudRadarPageController {
 public:
  struct Actions {
    std::function<void()> openGame;
    std::function<void(const JixRoomSwitchApproval&)> switchRoom;
    std::function<void()> backToGameRadar;  // none when the page offers no way back
  };

  // `read` answers the current inputs; it is asked again after every store operation.
  CloudRadarPageController(CloudRadarPageCommands& commands, std::function<CloudRadarPageInputs()> read,
                           Actions actions);

  // Emitted once after each change of the presentation state.
  platform::Signal<> changed;

  [[nodiscard]] const CloudRadarPresentation& presentation() const { return presentation_; }
  [[nodiscard]] CloudRadarPageState state(bool compact) const;
  [[nodiscard]] CloudRadarCandidateState candidate() const;

  // Hooks: the page appears or disappears; something it reads may have changed.
  void appear();
  void disappear();
  void observe();

  // Heading, pickers and filters.
  void selectGame(const std::string& game);
  void selectPeriod(const std::string& period);
  void selectSort(const std::string& sort);
  void chooseFreshSort();
  void editFilter(CloudRadarFilterField field, const std::string& text);
  void focusFilter(std::optional<CloudRadarFilterField> field);
  void toggleFilters();
  void clearFilters();
  void turnPage(std::int64_t delta);
  // Summary, strip and cards.
  void readAllRooms();
  void refreshFollowedRoom();
  void openGame();
  void backToGameRadar();
  void choose(const std::string& number);
  // The candidate sheet.
  void recheck();
  void confirm();
  void cancelCandidate();
  void goToGame();
  // The sheet went away by the system's own means (its window was closed).
  void dismissSheet();

 private:
  // What the hooks compare between evaluations.
  struct Watched {
    std::string game;
    bool hasRequestedRooms = false;
    std::optional<std::string> currentGame;
    std::optional<std::string> room;
    bool connected = false;
    std::string period, sort, minimum, maximum, volume;
    std::optional<std::string> revision;
    std::optional<std::string> selected;
    bool canSelectRooms = false;
  };
  [[nodiscard]] static Watched watch(const CloudRadarPageInputs& inputs);

  void follow();
  void clearFocus();
  void closeSheet();
  template <typename Change>
  void present(Change change);

  CloudRadarPageCommands& commands_;
  std::function<CloudRadarPageInputs()> read_;
  Actions actions_;
  CloudRadarPresentation presentation_;
  std::optional<Watched> watched_;
};

}  // namespace jix::radar
