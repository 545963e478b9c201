// Keyed children follow their keys: a child stays the same object for as long as its key is
// listed, wherever the key moves; the children of keys that went are let go only after the new
// ones are made, and a repeated key keeps its children in their order.
#include "gtk/jix_keyed_children.hpp"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace jix::gtk {
namespace {

// A child that knows the order it was made in, so a log line names which one acted.
struct Child {
  std::string key;
  int serial = 0;
  [[nodiscard]] std::string name() const { return key + "#" + std::to_string(serial); }
};

class Children {
 public:
  void show(const std::vector<std::string>& keys) {
    children_.show(
        keys, [](const std::string& key) { return key; },
        [this](const std::string& key) -> Child& {
          made_.push_back({key, static_cast<int>(made_.size()) + 1});
          log_.push_back("make " + made_.back().name());
          return made_.back();
        },
        [this](Child& child, const std::string&) { log_.push_back("bind " + child.name()); },
        [this](Child& child) { log_.push_back("drop " + child.name()); });
  }

  void drop() {
    children_.drop([this](Child& child) { log_.push_back("drop " + child.name()); });
  }

  void forget() { children_.forget(); }

  // The children in their order, by name.
  [[nodiscard]] std::vector<std::string> shown() const {
    std::vector<std::string> names;
    for (const Child* child : children_.children()) names.push_back(child->name());
    return names;
  }

  // What the last calls did, in order, then forgets it.
  std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

 private:
  JixKeyedChildren<std::string, Child> children_;
  std::deque<Child> made_;
  std::vector<std::string> log_;
};

TEST(JixKeyedChildrenTest, MatchesEachKeyToItsChildAndLetsTheGoneOnesGoLast) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<std::string> log;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {"the same keys", {"a", "b", "c"}, {"a", "b", "c"}, {"bind a#1", "bind b#2", "bind c#3"}, {"a#1", "b#2", "c#3"}},
      {"a new key on top, the last one gone",
       {"a", "b", "c"},
       {"n", "a", "b"},
       {"make n#4", "bind a#1", "bind b#2", "drop c#3"},
       {"n#4", "a#1", "b#2"}},
      {"a key from the middle gone", {"a", "b", "c"}, {"a", "c"}, {"bind a#1", "bind c#3", "drop b#2"}, {"a#1", "c#3"}},
      {"the last key moved to the top",
       {"a", "b", "c"},
       {"c", "a", "b"},
       {"bind c#3", "bind a#1", "bind b#2"},
       {"c#3", "a#1", "b#2"}},
      {"every key new, in the order they stood",
       {"b", "a"},
       {"x", "y"},
       {"make x#3", "make y#4", "drop b#1", "drop a#2"},
       {"x#3", "y#4"}},
      {"from none", {}, {"a", "b"}, {"make a#1", "make b#2"}, {"a#1", "b#2"}},
      {"to none", {"a", "b"}, {}, {"drop a#1", "drop b#2"}, {}},
      {"a key listed twice", {"a"}, {"a", "a"}, {"bind a#1", "make a#2"}, {"a#1", "a#2"}},
      {"a key listed twice keeps both children, in their order",
       {"a", "b", "a"},
       {"b", "a", "a"},
       {"bind b#2", "bind a#1", "bind a#3"},
       {"b#2", "a#1", "a#3"}},
      {"a key listed once of twice keeps the first child", {"a", "a"}, {"a"}, {"bind a#1", "drop a#2"}, {"a#1"}},
  };
  for (const Case& c : cases) {
    Children children;
    children.show(c.before);
    children.takeLog();
    children.show(c.after);
    EXPECT_EQ(children.takeLog(), c.log) << c.name;
    EXPECT_EQ(children.shown(), c.shown) << c.name;
  }
}

TEST(JixKeyedChildrenTest, DroppingLetsEveryChildGoAndTheNextListMakesThemAgain) {
  Children children;
  children.show({"a", "b"});
  children.takeLog();
  children.drop();
  EXPECT_EQ(children.takeLog(), (std::vector<std::string>{"drop a#1", "drop b#2"}));
  EXPECT_TRUE(children.shown().empty());
  children.show({"a"});
  EXPECT_EQ(children.takeLog(), (std::vector<std::string>{"make a#3"}));

  // Forgotten children are neither dropped nor bound again: their container took them along.
  children.forget();
  children.show({"a"});
  EXPECT_EQ(children.takeLog(), (std::vector<std::string>{"make a#4"}));
}

}  // namespace
}  // namespace jix::gtk
