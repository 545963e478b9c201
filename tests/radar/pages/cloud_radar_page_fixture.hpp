/*
 * Builds radar page inputs in known states, plus a command double for page controller tests.
 * readyInputs fills the store reading as it stands after a completed read. playing then lines up
 * the browser and the reader on the store's game. RecordingCommands stands in for the store: each
 * command appends a "name|arguments" string to calls, and each setter also writes the matching
 * store field, so a test can drive the controller and then check both the call log and the changed
 * inputs. The double keeps a reference to the inputs, so the inputs must outlive it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "radar/pages/cloud_radar_page_controller.hpp"
#include "radar/radar_fixtures.hpp"

// A radar page's inputs in a chosen state, and store commands that record each call and change
// the reading the way the store would.
namespace jix::radar::test {

// A connected radar showing a captured page of `count` rooms that may all be chosen.
inline CloudRadarPageInputs readyInputs(int count = 3, std::int64_t matched = -1) {
  CloudRadarPageInputs inputs;
  auto& store = inputs.store;
  store.title = "戰神賽特";
  store.page = capturedPage(count, matched);
  store.hasRequestedRooms = true;
  store.selectionReady = true;
  store.canSelectRooms = true;
  store.roomReadComplete = true;
  store.displayState = CloudRadarDisplayState::ready;
  store.statusText = "已讀取雲端資料";
  // Every room can be chosen, and every room reports an age of 60 seconds, below the 300-second
  // mark at which the recency badge turns orange.
  store.canSelectRoom = [](std::string_view) { return true; };
  store.recency = [](std::int64_t) { return std::optional<CloudRadarRecency>(CloudRadarRecency{60}); };
  return inputs;
}

// The game window shows the radar's game and the reader, connected, sees machine `room`, idle.
inline void playing(CloudRadarPageInputs& inputs, const std::string& room = "42") {
  // Browser, reader and store all name the same game. The model tests break one of these links at
  // a time to hide the current room.
  inputs.browser.currentGame = inputs.store.game;
  inputs.browser.gameTitle = "戰神賽特";
  inputs.browser.websiteOpen = true;
  inputs.browser.hasGameWindow = true;
  inputs.companion.game = inputs.store.game;
  inputs.companion.connected = true;
  inputs.companion.state = "ready";
  slots::ReaderCurrent current;
  // The number is stored as given; the model drops leading zeros, so "000042" is read as machine
  // 42.
  current.room = room;
  current.spinStatus = "idle";
  current.autoActive = false;
  inputs.companion.current = current;
}

// Only the number is set; the game keeps its default.
inline JixRoomSwitchApproval approvalFor(std::string number) {
  JixRoomSwitchApproval approval;
  approval.number = std::move(number);
  return approval;
}

class RecordingCommands final : public CloudRadarPageCommands {
 public:
  explicit RecordingCommands(CloudRadarPageInputs& inputs) : inputs_(inputs) {}

  // Each setter both records the call and writes the store field, so the next model state reflects
  // the new value, as it would with the real store.
  void setGame(std::string value) override { record("setGame|" + value), inputs_.store.game = value; }
  void setPeriod(std::string value) override { record("setPeriod|" + value), inputs_.store.period = value; }
  void setSort(std::string value) override { record("setSort|" + value), inputs_.store.sort = value; }
  void setMinimumReturn(std::string value) override {
    record("setMinimumReturn|" + value), inputs_.store.minimumReturn = value;
  }
  void setMaximumReturn(std::string value) override {
    record("setMaximumReturn|" + value), inputs_.store.maximumReturn = value;
  }
  void setMinimumVolume(std::string value) override {
    record("setMinimumVolume|" + value), inputs_.store.minimumVolume = value;
  }
  void filtersChanged(bool gameChanged) override { record(gameChanged ? "filtersChanged|game" : "filtersChanged"); }
  void turnPage(std::int64_t delta) override { record("turnPage|" + std::to_string(delta)); }
  void readAllRooms() override { record("readAllRooms"); }
  void followCurrentRoom(const std::optional<std::string>& number, const std::optional<std::string>& game) override {
    record("follow|" + number.value_or("none") + "|" + game.value_or("none"));
  }
  void refreshFollowedRoom() override { record("refreshFollowedRoom"); }
  void clearFollowedRoom() override { record("clearFollowedRoom"); }
  void choose(const std::string& number) override {
    record("choose|" + number);
    // With acceptChoice false, the call is still logged but selected keeps its old value, which
    // lets a test model a refused choice.
    if (acceptChoice) inputs_.store.selected = number;
  }
  std::optional<std::string> recheckCandidate(const std::string& number, std::string_view game) override {
    record("recheck|" + number + "|" + std::string(game));
    return recheckAnswer;
  }
  std::optional<JixRoomSwitchApproval> approve(const std::string& number, std::string_view game,
                                               std::string_view revision) override {
    // Only the first four characters of the revision are logged, which keeps expected strings
    // short; a shorter revision is logged whole.
    record("approve|" + number + "|" + std::string(game) + "|" + std::string(revision.substr(0, 4)));
    return approveAnswer;
  }
  void cancel() override {
    record("cancel");
    inputs_.store.selected.reset();
  }

  std::vector<std::string> calls;
  bool acceptChoice = true;
  std::optional<std::string> recheckAnswer;
  std::optional<JixRoomSwitchApproval> approveAnswer;

 private:
  void record(std::string call) { calls.push_back(std::move(call)); }

  CloudRadarPageInputs& inputs_;
};

}  // namespace jix::radar::test
