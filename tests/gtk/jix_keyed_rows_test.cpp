// Keyed rows follow their keys: a row stays the same widget for as long as its key is listed,
// wherever the key moves, and the box lays its rows out in the list's order between the parts
// placed around them.
#include "gtk/jix_keyed_rows.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <gtest/gtest.h>

namespace jix::gtk {
namespace {

// One listed item: the key decides which row widget it gets, and the text is what that row's label
// must show. Tests add a version suffix to the text so a rebound row shows the newer text.
struct Item {
  std::string key;
  std::string text;
};

// Wraps a vertical box that holds a fixed header label, the keyed rows and a fixed footer label,
// and counts how many row widgets were made.
class Rows {
 public:
  Rows() {
    header_.set_name("header");
    footer_.set_name("footer");
  }

  void show(const std::vector<Item>& items) {
    // Header, rows and footer are all placed through one order object, in that sequence, which the
    // tests expect to read back from the box as header, then rows, then footer.
    JixBoxOrder order(box_);
    order.place(header_);
    rows_.show(
        order, items, [](const Item& item) { return item.key; },
        [this](const Item& item) -> Gtk::Label& {
          ++made_;
          // The label is created as a managed widget, so the box it is put into owns it.
          auto* label = Gtk::make_managed<Gtk::Label>(item.text);
          // The widget name carries the key, so shown() and widgets() can tell which key a row
          // belongs to.
          label->set_name(item.key);
          return *label;
        },
        [](Gtk::Label& label, const Item& item) { label.set_text(item.text); });
    order.place(footer_);
  }

  void drop() {
    JixBoxOrder order(box_, header_);
    rows_.drop(order);
  }

  // The box's children as "name=text", in order.
  [[nodiscard]] std::vector<std::string> shown() {
    std::vector<std::string> lines;
    for (Gtk::Widget* child = box_.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
      const auto* label = dynamic_cast<Gtk::Label*>(child);
      // Any child that is not a label still gets a line, with an empty text.
      lines.push_back(child->get_name().raw() + "=" + (label ? label->get_text().raw() : ""));
    }
    return lines;
  }

  // The row widget of each listed key.
  [[nodiscard]] std::multimap<std::string, Gtk::Widget*> widgets() {
    // A multimap is used because a key listed twice has two rows.
    std::multimap<std::string, Gtk::Widget*> found;
    for (Gtk::Widget* child = box_.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
      // The header and footer are skipped by address, so only row widgets are collected.
      if (child != &header_ && child != &footer_) found.emplace(child->get_name().raw(), child);
    }
    return found;
  }

  // Tests reset this between shows, so it counts only the rows made by the second show.
  int made_ = 0;

 private:
  Gtk::Box box_{Gtk::Orientation::VERTICAL, 0};
  Gtk::Label header_{"top"};
  Gtk::Label footer_{"end"};
  JixKeyedRows<std::string, Gtk::Label> rows_;
};

// For example, keys {"a","b"} with version "2" give texts "a2" and "b2".
std::vector<Item> items(const std::vector<std::string>& keys, const std::string& version) {
  std::vector<Item> list;
  for (const auto& key : keys) list.push_back({key, key + version});
  return list;
}

TEST(JixKeyedRowsTest, EachKeyKeepsItsRowWhereverItMoves) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    int made;
  };
  const std::vector<Case> cases{
      {"the same keys", {"a", "b", "c"}, {"a", "b", "c"}, 0},
      {"a new key on top, the last one gone", {"a", "b", "c"}, {"n", "a", "b"}, 1},
      {"a key from the middle gone", {"a", "b", "c"}, {"a", "c"}, 0},
      {"the order reversed", {"a", "b", "c"}, {"c", "b", "a"}, 0},
      {"every key new", {"a", "b"}, {"x", "y", "z"}, 3},
      {"from none", {}, {"a", "b"}, 2},
      {"to none", {"a", "b"}, {}, 0},
      {"a key listed twice", {"a"}, {"a", "a"}, 1},
  };
  for (const Case& c : cases) {
    Rows rows;
    rows.show(items(c.before, "1"));
    const auto before = rows.widgets();
    // Only the rows made by the second show count toward the case's expected number.
    rows.made_ = 0;
    rows.show(items(c.after, "2"));

    // For example, after {"a","c"} the box should read header=top, a=a2, c=c2, footer=end.
    std::vector<std::string> expected{"header=top"};
    for (const auto& key : c.after) expected.push_back(key + "=" + key + "2");
    expected.emplace_back("footer=end");
    EXPECT_EQ(rows.shown(), expected) << c.name;
    EXPECT_EQ(rows.made_, c.made) << c.name;
    const auto after = rows.widgets();
    // For every key that was listed before and is still listed, one of its current widgets must be
    // the very same pointer. For a key now listed twice, the kept widget may be either one.
    for (const auto& [key, widget] : before) {
      if (after.count(key) == 0) continue;
      const auto [first, last] = after.equal_range(key);
      bool kept = false;
      for (auto it = first; it != last; ++it) kept = kept || it->second == widget;
      EXPECT_TRUE(kept) << c.name << ": the row of " << key << " is the one shown before";
    }
  }
}

TEST(JixKeyedRowsTest, DroppingTakesEveryRowOutAndTheNextListMakesThemAgain) {
  Rows rows;
  rows.show(items({"a", "b"}, "1"));
  rows.drop();
  EXPECT_EQ(rows.shown(), (std::vector<std::string>{"header=top", "footer=end"}));
  rows.made_ = 0;
  rows.show(items({"a", "b"}, "2"));
  // Dropped rows are not reused: both keys get freshly made widgets.
  EXPECT_EQ(rows.made_, 2);
  EXPECT_EQ(rows.shown(), (std::vector<std::string>{"header=top", "a=a2", "b=b2", "footer=end"}));
}

}  // namespace
}  // namespace jix::gtk
