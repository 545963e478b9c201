#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Observation of store state on the main thread. Stores publish their state and emit one
// `changed` per mutation batch; views connect and redraw. None of this is thread-safe: signals,
// connections and batches belong to the main thread.
namespace jix::platform {

namespace detail {

class SlotBase {
 public:
  virtual ~SlotBase() = default;
  virtual void disconnect() noexcept = 0;
  [[nodiscard]] bool connected() const noexcept { return connected_; }

 protected:
  bool connected_ = true;
};

}  // namespace detail

// The link between a signal and one slot. Disconnects on destruction, so an observer that holds
// its connections as members disconnects itself when it goes away. Move-only. Outliving the
// signal is fine: the connection then does nothing.
class Connection {
 public:
  Connection() noexcept = default;
  explicit Connection(std::weak_ptr<detail::SlotBase> slot) noexcept : slot_(std::move(slot)) {}
  ~Connection() { disconnect(); }

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&&) noexcept = default;
  // Drops the slot this connection held before taking the other one.
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }

  void disconnect() noexcept {
    if (auto slot = std::exchange(slot_, {}).lock()) slot->disconnect();
  }

  [[nodiscard]] bool connected() const noexcept {
    const auto slot = slot_.lock();
    return slot && slot->connected();
  }

 private:
  std::weak_ptr<detail::SlotBase> slot_;
};

// A list of slots called in connection order. Emission is safe against changes made by the slots
// themselves: a slot connected during an emission first runs on the next one, and a slot
// disconnected during an emission (itself or another) is not called after that point.
template <typename... Args>
class Signal {
 public:
  using Function = std::function<void(Args...)>;

  Signal() = default;
  ~Signal() { orphanSlots(); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  Signal(Signal&&) noexcept = default;
  Signal& operator=(Signal&& other) noexcept {
    if (this != &other) {
      orphanSlots();
      state_ = std::move(other.state_);
    }
    return *this;
  }

  [[nodiscard]] Connection connect(Function function) {
    if (!state_) state_ = std::make_shared<State>();
    auto slot = std::make_shared<Slot>(std::move(function), state_);
    state_->slots.push_back(slot);
    return Connection(std::weak_ptr<detail::SlotBase>(slot));
  }

  void emit(Args... args) const {
    if (!state_ || state_->slots.empty()) return;
    // A snapshot: slots connected now are not in it, and the shared pointers keep a slot that
    // disconnects itself alive until its call returns.
    const auto slots = state_->slots;
    for (const auto& slot : slots) {
      if (slot->connected()) slot->function(args...);
    }
  }

  [[nodiscard]] std::size_t slotCount() const { return state_ ? state_->slots.size() : 0; }

 private:
  struct State;

  // A signal destroyed during its own emission (its owner went away in a slot) must not call the
  // slots left in that emission: they may well refer to the owner.
  void orphanSlots() noexcept {
    if (!state_) return;
    for (const auto& slot : state_->slots) slot->orphan();
  }

  class Slot final : public detail::SlotBase {
   public:
    Slot(Function f, const std::shared_ptr<State>& state) : function(std::move(f)), state_(state) {}

    void disconnect() noexcept override {
      if (!connected_) return;
      connected_ = false;
      if (auto state = state_.lock()) {
        auto& slots = state->slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [this](const auto& slot) { return slot.get() == this; }),
                    slots.end());
      }
    }

    void orphan() noexcept { connected_ = false; }

    Function function;

   private:
    std::weak_ptr<State> state_;
  };

  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
  };

  std::shared_ptr<State> state_;
};

// A value a store publishes. set() reports whether the value changed; the store, not the field,
// decides when to notify (once per mutation batch, see ChangeBatch).
template <typename T>
class Published {
 public:
  Published() = default;
  explicit Published(T value) : value_(std::move(value)) {}

  [[nodiscard]] const T& get() const noexcept { return value_; }

  bool set(T value) {
    if (value_ == value) return false;
    value_ = std::move(value);
    return true;
  }

 private:
  T value_{};
};

// Coalesces the notifications of one store operation. A store method opens a batch, marks what it
// changes, and `changed` is emitted once when the outermost batch closes, and only if something
// was marked; so a method that calls other mutating methods still notifies once:
//
//   void BaccaratStore::follow(TableId id) {
//     auto batch = changes_.batch();
//     if (followed_.set(id)) changes_.markChanged();
//     resetForecast();  // opens its own batch; nothing is emitted until follow() returns
//   }
class ChangeBatch {
 public:
  class [[nodiscard]] Guard {
   public:
    explicit Guard(ChangeBatch& owner) noexcept : owner_(owner) { ++owner_.depth_; }
    ~Guard() { owner_.close(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    ChangeBatch& owner_;
  };

  explicit ChangeBatch(Signal<>& changed) noexcept : changed_(changed) {}
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;

  // Returned by value through guaranteed copy elision: `auto batch = changes_.batch();`.
  [[nodiscard]] Guard batch() noexcept { return Guard(*this); }

  // Outside any batch, emits at once.
  void markChanged() {
    marked_ = true;
    if (depth_ == 0) flush();
  }

  // Sets a published field and marks the batch when the value changed. Returns whether it did.
  template <typename T, typename U>
  bool assign(Published<T>& field, U&& value) {
    const bool changed = field.set(T(std::forward<U>(value)));
    if (changed) markChanged();
    return changed;
  }

  [[nodiscard]] bool open() const noexcept { return depth_ > 0; }

 private:
  void close() {
    if (--depth_ == 0) flush();
  }

  // The mark is cleared before emitting, so that a slot which mutates the store again gets its
  // own notification instead of being swallowed.
  void flush() {
    if (!marked_) return;
    marked_ = false;
    changed_.emit();
  }

  Signal<>& changed_;
  std::size_t depth_ = 0;
  bool marked_ = false;
};

}  // namespace jix::platform
