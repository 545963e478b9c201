/*
 * Lays out one set of children in whichever arrangement fits. A row sums the children's widths
 * plus gaps, and a stack takes its widest child. JixFirstFittingForm::choose then picks the first
 * arrangement whose natural width fits. Heights are measured for the width each child would
 * receive, and allocation repeats the choice, stores it in chosen_ and places the children. Every
 * pass rereads the visible children from GTK's list.
 */
#include "gtk/jix_first_fitting_arrangement.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "gtk/jix_first_fitting_form.hpp"

namespace jix {
namespace {

// Natural is raised to at least the minimum, so the room a child gives up, natural minus minimum,
// is never negative in rowWidths.
std::pair<int, int> measured(const Gtk::Widget& child, Gtk::Orientation orientation, int forSize) {
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  child.measure(orientation, forSize, minimum, natural, ignored, ignored);
  return {minimum, std::max(natural, minimum)};
}

// The children to lay out, in the order they were added. They are read from GTK's own list, not
// kept aside: a child held by value beside the container may go away first, and GTK then takes
// it off the list.
template <typename WidgetType>
std::vector<WidgetType*> shownChildren(WidgetType* first) {
  std::vector<WidgetType*> shown;
  for (WidgetType* child = first; child != nullptr; child = child->get_next_sibling()) {
    if (child->get_visible()) shown.push_back(child);
  }
  return shown;
}

}  // namespace

JixFirstFittingArrangement::JixFirstFittingArrangement(std::vector<Arrangement> arrangements)
    : arrangements_(std::move(arrangements)) {
  // With no arrangements given, one default horizontal row without spacing is used, so front() and
  // index 0 exist.
  if (arrangements_.empty()) arrangements_.push_back({});
}

void JixFirstFittingArrangement::append(Gtk::Widget& child) {
  child.set_parent(*this);
  queue_resize();
}

JixFirstFittingArrangement::Widths JixFirstFittingArrangement::widths(const Arrangement& arrangement) const {
  const auto children = shownChildren(get_first_child());
  Widths result;
  for (const Gtk::Widget* child : children) {
    const auto [minimum, natural] = measured(*child, Gtk::Orientation::HORIZONTAL, -1);
    if (arrangement.orientation == Gtk::Orientation::HORIZONTAL) {
      result.minimum += minimum;
      result.natural += natural;
    } else {
      result.minimum = std::max(result.minimum, minimum);
      result.natural = std::max(result.natural, natural);
    }
  }
  // A row adds spacing between each neighbouring pair, so three children with spacing 6 add 12. A
  // stack gets no gaps.
  if (arrangement.orientation == Gtk::Orientation::HORIZONTAL && children.size() > 1) {
    const int gaps = arrangement.spacing * static_cast<int>(children.size() - 1);
    result.minimum += gaps;
    result.natural += gaps;
  }
  return result;
}

// Every arrangement's natural width is measured again on each call, in the order given, so a
// change in font or text is followed.
std::size_t JixFirstFittingArrangement::arrangementFor(int width) const {
  std::vector<int> naturals;
  naturals.reserve(arrangements_.size());
  for (const Arrangement& arrangement : arrangements_) naturals.push_back(widths(arrangement).natural);
  return JixFirstFittingForm::choose(naturals, width);
}

std::vector<int> JixFirstFittingArrangement::rowWidths(const Arrangement& row, int width) const {
  const auto children = shownChildren(get_first_child());
  std::vector<int> minimums;
  std::vector<int> result;
  int minimumSum = 0;
  int naturalSum = 0;
  int expanding = 0;
  for (const Gtk::Widget* child : children) {
    const auto [minimum, natural] = measured(*child, Gtk::Orientation::HORIZONTAL, -1);
    minimums.push_back(minimum);
    result.push_back(natural);
    minimumSum += minimum;
    naturalSum += natural;
    if (child->get_hexpand()) ++expanding;
  }
  const int gaps = children.empty() ? 0 : row.spacing * static_cast<int>(children.size() - 1);
  // Never less than the sum of minimums. A row too narrow for them still gives each child its
  // minimum and overflows.
  const int available = std::max(width - gaps, minimumSum);
  if (naturalSum > available) {
    // Short of room: each child gives up the same share of what it would like above its minimum.
    const double share = static_cast<double>(available - minimumSum) / (naturalSum - minimumSum);
    // The divisor is positive because naturalSum exceeds available, which is at least minimumSum.
    // For example, with minimums 10 and 20, naturals 30 and 60 and 50 available, the share is
    // 20/60, so the widths become 16 and 33, and truncation leaves a pixel over.
    for (std::size_t index = 0; index < result.size(); ++index) {
      result[index] = minimums[index] + static_cast<int>((result[index] - minimums[index]) * share);
    }
    return result;
  }
  // Room to spare goes to the children that expand, in equal parts.
  int extra = available - naturalSum;
  for (std::size_t index = 0; index < result.size() && expanding > 0; ++index) {
    if (!children[index]->get_hexpand()) continue;
    // Dividing by the expanders still left hands out the remainder, so 10 extra pixels over three
    // expanders give 3, 3 and 4.
    const int part = extra / expanding--;
    result[index] += part;
    extra -= part;
  }
  return result;
}

int JixFirstFittingArrangement::height(const Arrangement& arrangement, int width, bool natural) const {
  const auto children = shownChildren(get_first_child());
  int result = 0;
  if (arrangement.orientation == Gtk::Orientation::HORIZONTAL) {
    // Each child is measured at the exact column width it will be allocated, so wrapping text
    // reports its real height. The row is as tall as its tallest child.
    const std::vector<int> columns = rowWidths(arrangement, width);
    for (std::size_t index = 0; index < children.size(); ++index) {
      const auto [minimum, preferred] = measured(*children[index], Gtk::Orientation::VERTICAL, columns[index]);
      result = std::max(result, natural ? preferred : minimum);
    }
    return result;
  }
  for (const Gtk::Widget* child : children) {
    // A stacked child gets the full width, or its own minimum when that is wider, just as
    // size_allocate_vfunc gives it.
    const int childWidth = std::max(width, measured(*child, Gtk::Orientation::HORIZONTAL, -1).first);
    const auto [minimum, preferred] = measured(*child, Gtk::Orientation::VERTICAL, childWidth);
    result += natural ? preferred : minimum;
  }
  if (children.size() > 1) result += arrangement.spacing * static_cast<int>(children.size() - 1);
  return result;
}

Gtk::SizeRequestMode JixFirstFittingArrangement::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void JixFirstFittingArrangement::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                               int& minimumBaseline, int& naturalBaseline) const {
  minimumBaseline = -1;
  naturalBaseline = -1;
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    // At the least the narrowest arrangement; by preference the first.
    minimum = std::numeric_limits<int>::max();
    // Starting from the largest int, each arrangement's minimum can only lower the result.
    for (const Arrangement& arrangement : arrangements_) minimum = std::min(minimum, widths(arrangement).minimum);
    natural = std::max(widths(arrangements_.front()).natural, minimum);
    return;
  }
  // The height of the arrangement that this width would use.
  const Arrangement& arrangement = arrangements_[forSize < 0 ? 0 : arrangementFor(forSize)];
  // With no width given (forSize -1), the first arrangement is measured at its own natural width.
  const int width = forSize < 0 ? widths(arrangement).natural : forSize;
  minimum = height(arrangement, width, false);
  natural = height(arrangement, width, true);
}

void JixFirstFittingArrangement::size_allocate_vfunc(int width, int height, int) {
  // The choice is made again from the final width, so it matches the height measure_vfunc reported
  // for that same width.
  chosen_ = arrangementFor(width);
  const Arrangement& arrangement = arrangements_[chosen_];
  const auto children = shownChildren(get_first_child());
  if (arrangement.orientation == Gtk::Orientation::HORIZONTAL) {
    const std::vector<int> columns = rowWidths(arrangement, width);
    int x = 0;
    for (std::size_t index = 0; index < children.size(); ++index) {
      // Each child lines itself up in the row's height by its own vertical alignment.
      children[index]->size_allocate(Gtk::Allocation(x, 0, columns[index], height), -1);
      x += columns[index] + arrangement.spacing;
    }
    return;
  }
  int y = 0;
  for (Gtk::Widget* child : children) {
    const int childWidth = std::max(width, measured(*child, Gtk::Orientation::HORIZONTAL, -1).first);
    // A stacked child is as tall as its natural height for its width, not a share of the
    // container's height.
    const int childHeight = measured(*child, Gtk::Orientation::VERTICAL, childWidth).second;
    child->size_allocate(Gtk::Allocation(0, y, childWidth, childHeight), -1);
    y += childHeight + arrangement.spacing;
  }
}

}  // namespace jix
