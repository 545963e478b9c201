/*
 * Sets up a SlotSymbolStore over a fake clock, a temporary folder and fault-injecting system
 * calls. It gives tests packet builders and a receive helper that supplies the origin, frame URL,
 * nonce and time the store checks. Every builder starts from the single envelope made in packet
 * and adds its kind-specific fields. receive derives the origin and the frame from the packet's
 * game, so a packet's game also decides where it appears to come from.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"
#include "symbols/store/slot_symbol_store.hpp"
#include "symbols/symbol_fixtures.hpp"

namespace jix::symbols::test {

// Every packet carries this nonce and receive hands the same value to the store, so the two agree
// unless a test changes one of them.
inline const std::string kNonce(48, 'a');
inline const std::string kKey = "0123456789abcdef01234567";
inline const std::string kAtgOrigin = "https://atg-game.example";
// This origin fits the frame host pattern given to the store in makeStore.
inline const std::string kRsgOrigin = "https://rsg-web07.rsg.example";
inline constexpr const char* kGods = "GodsofWarThorVSSeth";

// A store over a fake clock and a temporary data folder, knowing three games: the ATG game "seth",
// the RSG game "thor" and the two-mode game; all 5 × 3.
class SlotSymbolStoreTest : public ::testing::Test {
 protected:
  SlotSymbolStoreTest() { makeStore(); }

  void makeStore() {
    // The old store is destroyed before the next one is built, so two stores never exist at once
    // over the same data folder.
    store_.reset();
    // calls_ is where tests set a fault, such as a failing rename, which the store's file writes
    // then meet.
    store_ = std::make_unique<SlotSymbolStore>(
        clock_, std::vector<JixSymbolProfile>{atgProfile("seth"), rsgProfile("thor"), godsOfWarProfile()},
        JixSymbolFrameHosts{kAtgOrigin, platform::text::Pattern("https://rsg-web[0-9]{2}\\.rsg\\.example")},
        SlotSymbolStore::Location{symbolsFolder().string(), std::nullopt, resources().string()}, calls_);
  }

  std::filesystem::path symbolsFolder() const { return data_.path() / "symbols"; }
  std::filesystem::path resources() const { return data_.path() / "resources"; }
  SlotSymbolStore& store() { return *store_; }
  std::int64_t now() const { return clock_.nowMs(); }

  static std::string frameOf(const std::string& game) {
    // Only seth is framed on the first host. Every other game, known or not, gets the second host
    // with its own name as the dir value.
    if (game == "seth") return "https://atg-game.example/egames/seth/index.html?gn=seth";
    return "https://rsg-web07.rsg.example/Web/SlotGame5?dir=" + game;
  }

  platform::json::Value packet(const std::string& kind, const std::string& game = "seth",
                               std::optional<std::int64_t> checkedAt = std::nullopt) const {
    // checkedAt defaults to the current fake time, which the store compares against the now it is
    // given.
    return {{"channel", "jix:slot-symbols"},
            {"protocolVersion", 1},
            {"nonce", kNonce},
            {"frameID", "reader1"},
            {"game", game},
            {"version", "v1"},
            {"kind", kind},
            {"checkedAt", checkedAt.value_or(now())}};
  }
  platform::json::Value waiting(const std::string& game = "seth", const std::string& stage = "") const {
    auto body = packet("board", game);
    body["state"] = "waiting";
    // An empty stage leaves the field out rather than sending an empty string.
    if (!stage.empty()) body["stage"] = stage;
    return body;
  }
  platform::json::Value ready(const JixSymbolBoard& shown, const std::string& game = "seth") const {
    auto body = packet("board", game);
    body["state"] = "ready";
    body["board"] = shown.toJson();
    return body;
  }
  // The free-game prices of the game with two modes, as its panel shows them in `state`.
  platform::json::Value quote(const char* state, std::int64_t freePrice = 100) const {
    auto body = packet("quote", kGods);
    body["state"] = state;
    // A hidden panel sends no quote object.
    if (std::string(state) != "hidden") {
      body["quote"] = {{"mode", "thor"},
                       {"options",
                        {{{"feature", "free"}, {"displayedPriceCents", freePrice}, {"selected", false}},
                         {{"feature", "super"}, {"displayedPriceCents", 900}, {"selected", false}}}}};
    }
    return body;
  }
  platform::json::Value godsWaiting() const { return waiting(kGods); }
  platform::json::Value art(const std::string& symbol, const std::string& variant, const std::string& png,
                            const std::string& game = "seth") const {
    auto body = packet("art", game);
    body["symbol"] = symbol;
    body["variant"] = variant;
    body["png"] = png;
    return body;
  }
  std::filesystem::path captured(const std::string& game, const std::string& variant, const std::string& id) const {
    return symbolsFolder() / "icons" / game / variant / (id + ".png");
  }
  // A new board settled now showing `eyes` eyes (and lamps elsewhere).
  JixSymbolBoard eyes(int count, const std::string& id = "spin-1") const {
    // The board has exactly count cells, each holding the value 4.
    return board(std::vector<std::int64_t>(static_cast<std::size_t>(count), 4), id, now());
  }

  SlotSymbolIntakeResult receive(const platform::json::Value& body,
                                 const std::optional<std::string>& verifiedRoom = std::nullopt) {
    // A packet without a string game falls back to the second origin and a frame with an empty dir
    // value.
    const std::string game = body.contains("game") && body["game"].is_string() ? body["game"].get<std::string>() : "";
    const std::string origin = game == "seth" ? kAtgOrigin : kRsgOrigin;
    return store().receive(body, origin, platform::Url::parse(frameOf(game)), kNonce, now(), verifiedRoom);
  }

  // Signs in and saves an enabled rule "at least `count` eyes" for `game`.
  void watchEyes(int count = 3, const std::string& game = "seth") {
    store().switchMember(kKey, now());
    ASSERT_TRUE(store().set(rule({{"eye", count}}), game, now()));
  }

  platform::FakeClock clock_;
  jix::test::TempDir data_;
  jix::test::FaultyCalls calls_;
  // store_ is declared last, so it is destroyed before the clock, folder and calls it was given.
  std::unique_ptr<SlotSymbolStore> store_;
};

}  // namespace jix::symbols::test
