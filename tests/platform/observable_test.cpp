/*
 * Tests for Signal, Connection, Published and ChangeBatch. A Signal calls its slots in the order
 * they were connected. connect returns a Connection that removes its slot when it is destroyed or
 * move-assigned over, and it may outlive the signal. Parameterised cases fix what a slot sees when
 * it disconnects, connects or re-emits during an emission. Published::set reports whether the
 * value changed. ChangeBatch defers markChanged until the outermost batch closes, and CounterStore
 * shows the nested-mutation pattern that stores use.
 */
#include "platform/observable.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jix::platform {
namespace {

TEST(Signal, CallsSlotsInConnectionOrderWithTheArguments) {
  Signal<int, const std::string&> signal;
  std::vector<std::string> calls;
  // The returned connections are kept in variables, because a discarded one would be destroyed at
  // once and take its slot with it.
  auto first = signal.connect([&](int n, const std::string& s) { calls.push_back("1:" + std::to_string(n) + s); });
  auto second = signal.connect([&](int n, const std::string& s) { calls.push_back("2:" + std::to_string(n) + s); });
  signal.emit(7, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"1:7x", "2:7x"}));
}

TEST(Signal, ConnectionDisconnectsWhenItGoesOutOfScope) {
  Signal<> signal;
  int calls = 0;
  {
    auto connection = signal.connect([&] { ++calls; });
    signal.emit();
    EXPECT_TRUE(connection.connected());
  }
  signal.emit();
  EXPECT_EQ(calls, 1);
  // A slot count of zero shows the slot is removed from the signal, not merely skipped.
  EXPECT_EQ(signal.slotCount(), 0u);
}

TEST(Signal, MoveAssigningAConnectionDropsTheSlotItHeld) {
  Signal<> signal;
  std::vector<std::string> calls;
  auto connection = signal.connect([&] { calls.push_back("old"); });
  // Assigning over the old Connection disconnects its slot, so only the new slot runs.
  connection = signal.connect([&] { calls.push_back("new"); });
  signal.emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

TEST(Signal, ConnectionMayOutliveTheSignal) {
  Connection connection;
  {
    Signal<> signal;
    connection = signal.connect([] {});
  }
  EXPECT_FALSE(connection.connected());
  // With the signal gone, disconnect on a stale connection must be a harmless no-op.
  connection.disconnect();
}

// What slots do to the signal while it is emitting, and who runs in that emission and the next.
struct ReentrancyCase {
  const char* name;
  // Called by slot "a" (connected first) during the first emission.
  void (*duringEmission)(Signal<>& signal, std::vector<std::string>& calls, std::optional<Connection>& a,
                         std::optional<Connection>& b, std::optional<Connection>& added);
  std::vector<std::string> firstEmission;
  std::vector<std::string> secondEmission;
};

// This lets gtest print the case name rather than raw bytes.
void PrintTo(const ReentrancyCase& row, std::ostream* out) { *out << row.name; }

class SignalReentrancy : public ::testing::TestWithParam<ReentrancyCase> {};

TEST_P(SignalReentrancy, ChangesMadeDuringEmissionTakeEffectAsDocumented) {
  const auto& row = GetParam();
  Signal<> signal;
  std::vector<std::string> calls;
  std::optional<Connection> a;
  std::optional<Connection> b;
  std::optional<Connection> added;
  bool inFirstEmission = true;
  a = signal.connect([&] {
    calls.push_back("a");
    // std::exchange makes the hook run only on the first call to a, so the nested emit in
    // SlotEmitsAgain does not recurse forever.
    if (std::exchange(inFirstEmission, false)) row.duringEmission(signal, calls, a, b, added);
  });
  b = signal.connect([&] { calls.push_back("b"); });

  signal.emit();
  EXPECT_EQ(calls, row.firstEmission);
  calls.clear();
  signal.emit();
  EXPECT_EQ(calls, row.secondEmission);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalReentrancy,
    ::testing::Values(
        ReentrancyCase{
            "SlotDisconnectsItself", [](auto&, auto&, auto& a, auto&, auto&) { a.reset(); }, {"a", "b"}, {"b"}},
        ReentrancyCase{
            "SlotDisconnectsALaterSlot", [](auto&, auto&, auto&, auto& b, auto&) { b->disconnect(); }, {"a"}, {"a"}},
        ReentrancyCase{"SlotConnectsANewSlot",
                       [](Signal<>& signal, std::vector<std::string>& calls, auto&, auto&, auto& added) {
                         // A slot connected during an emission does not run until the next
                         // emission, where it runs after the existing slots.
                         added = signal.connect([&calls] { calls.push_back("added"); });
                       },
                       {"a", "b"},
                       {"a", "b", "added"}},
        ReentrancyCase{"SlotEmitsAgain",
                       [](Signal<>& signal, auto&, auto&, auto&, auto&) { signal.emit(); },
                       {"a", "a", "b", "b"},
                       {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, SlotThatDestroysTheSignalStopsTheEmission) {
  auto signal = std::make_unique<Signal<>>();
  std::vector<std::string> calls;
  auto a = signal->connect([&] {
    calls.push_back("a");
    // Destroying the Signal while emit is running on it must end the emission: b never runs, and
    // its connection reports disconnected.
    signal.reset();
  });
  auto b = signal->connect([&] { calls.push_back("b"); });
  signal->emit();
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(b.connected());
}

TEST(Published, SetReportsWhetherTheValueChanged) {
  Published<std::string> name("x");
  EXPECT_FALSE(name.set("x"));
  EXPECT_TRUE(name.set("y"));
  EXPECT_EQ(name.get(), "y");
}

// A store in miniature: mutating methods that call one another.
class CounterStore {
 public:
  Signal<> changed;

  void setCount(int count) {
    // The batch guard defers emission, and setBoth opens an outer batch, so the inner one here
    // does not emit on its own.
    auto batch = changes_.batch();
    // The store relies on assign marking a change only when the value differs; the
    // NothingIsEmitted test expects no emission for a repeated 3.
    changes_.assign(count_, count);
  }

  void setBoth(int count, std::string label) {
    auto batch = changes_.batch();
    setCount(count);
    if (label_.set(std::move(label))) changes_.markChanged();
  }

  int count() const { return count_.get(); }

 private:
  Published<int> count_;
  Published<std::string> label_;
  // This is declared after the signal it refers to, so changed is already constructed when
  // changes_ binds to it.
  ChangeBatch changes_{changed};
};

TEST(ChangeBatch, NestedMutationsEmitOnceWhenTheOutermostBatchCloses) {
  CounterStore store;
  int emissions = 0;
  int countSeen = -1;
  auto connection = store.changed.connect([&] {
    ++emissions;
    // Seeing 3 here shows the single emission fires after every nested mutation has finished.
    countSeen = store.count();
  });
  store.setBoth(3, "three");
  EXPECT_EQ(emissions, 1);
  EXPECT_EQ(countSeen, 3);
}

TEST(ChangeBatch, NothingIsEmittedWhenNothingChanged) {
  CounterStore store;
  store.setBoth(3, "three");
  int emissions = 0;
  auto connection = store.changed.connect([&] { ++emissions; });
  store.setBoth(3, "three");
  store.setCount(3);
  EXPECT_EQ(emissions, 0);
}

TEST(ChangeBatch, MarkOutsideABatchEmitsAtOnce) {
  Signal<> changed;
  ChangeBatch changes(changed);
  int emissions = 0;
  auto connection = changed.connect([&] { ++emissions; });
  changes.markChanged();
  EXPECT_EQ(emissions, 1);
}

TEST(ChangeBatch, SlotThatMutatesAgainGetsItsOwnNotification) {
  CounterStore store;
  std::vector<int> seen;
  auto connection = store.changed.connect([&] {
    seen.push_back(store.count());
    // The slot's own setCount(2) opens and closes a batch and emits again, giving {1, 2}; the
    // count check ends the chain.
    if (store.count() == 1) store.setCount(2);
  });
  store.setCount(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace jix::platform
