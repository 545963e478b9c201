/*
 * Lays out three child widgets, a rate, a caption and a volume, either side by side or with the
 * rate stacked above a shared line, and reports height-for-width sizes to match. The helpers at
 * the top wrap GTK measuring. height and size_allocate_vfunc both compare besideNatural with the
 * width, so measuring and allocation choose the same arrangement. In the stacked arrangement, line
 * gives the caption and volume a shared height and baseline, with the volume narrowed by
 * volumeWidth when room is short. The stacked flag is recorded only during allocation.
 */
#include "radar/pages/cloud_radar_figures_widget.hpp"

#include <algorithm>

namespace jix::radar {
namespace {

// Gaps in pixels: beside the rate, between caption and volume in the column, between the rate and
// the stacked line, and between caption and volume on that line.
constexpr int kBesideSpacing = 12;
constexpr int kColumnSpacing = 5;
constexpr int kStackSpacing = 12;
constexpr int kLineSpacing = 8;

struct Size {
  int minimum = 0;
  int natural = 0;
  int baseline = -1;
};

// Asks the child for its size along one orientation, for a size on the other axis or -1 for none;
// keeps the natural baseline and drops the minimum one.
Size measured(const Gtk::Widget& child, Gtk::Orientation orientation, int forSize = -1) {
  Size size;
  int minimumBaseline = -1;
  child.measure(orientation, forSize, size.minimum, size.natural, minimumBaseline, size.baseline);
  // Natural is raised to at least minimum, so that a later clamp between minimum and natural never
  // gets a lower bound above its upper one.
  size.natural = std::max(size.natural, size.minimum);
  return size;
}

int widest(const Gtk::Widget& child) { return measured(child, Gtk::Orientation::HORIZONTAL).natural; }
int tallest(const Gtk::Widget& child, int width) { return measured(child, Gtk::Orientation::VERTICAL, width).natural; }

}  // namespace

CloudRadarFiguresWidget::CloudRadarFiguresWidget(Gtk::Widget& rate, Gtk::Widget& caption, Gtk::Widget& volume)
    : rate_(&rate), caption_(&caption), volume_(&volume) {
  for (Gtk::Widget* child : {rate_, caption_, volume_}) child->set_parent(*this);
  // On the stacked line the caption and the volume share their first baseline.
  caption_->set_valign(Gtk::Align::BASELINE);
  volume_->set_valign(Gtk::Align::BASELINE);
}

// Width wanted side by side; for example rate 100, caption 60 and volume 80 give 100 + 12 + 80 =
// 192.
int CloudRadarFiguresWidget::besideNatural() const {
  return widest(*rate_) + kBesideSpacing + std::max(widest(*caption_), widest(*volume_));
}

// What is left after the caption and the line gap, held between the volume's minimum and natural
// widths: width 150 with caption 60 leaves 82, so a volume of minimum 40 and natural 80 gets 80;
// width 100 leaves 32 and it gets 40.
int CloudRadarFiguresWidget::volumeWidth(int width) const {
  const int room = width - widest(*caption_) - kLineSpacing;
  return std::clamp(room, measured(*volume_, Gtk::Orientation::HORIZONTAL).minimum, widest(*volume_));
}

CloudRadarFiguresWidget::Line CloudRadarFiguresWidget::line(int width) const {
  const Size caption = measured(*caption_, Gtk::Orientation::VERTICAL, widest(*caption_));
  const Size volume = measured(*volume_, Gtk::Orientation::VERTICAL, volumeWidth(width));
  // Unless both parts have a baseline, the line is as tall as the taller part and carries no
  // baseline.
  if (caption.baseline < 0 || volume.baseline < 0) return {std::max(caption.natural, volume.natural), -1};
  // Tallest part above the baseline plus tallest part below it: caption 20 high with baseline 15
  // and volume 30 high with baseline 22 give ascent 22, descent max(5, 8) = 8, height 30.
  const int ascent = std::max(caption.baseline, volume.baseline);
  const int descent = std::max(caption.natural - caption.baseline, volume.natural - volume.baseline);
  return {ascent + descent, ascent};
}

int CloudRadarFiguresWidget::height(int width) const {
  // A width of -1 means none is known and is measured side by side; otherwise side by side applies
  // exactly when the natural side-by-side width fits, the same test size_allocate_vfunc uses.
  if (width < 0 || besideNatural() <= width) {
    const int rateWidth =
        width < 0 ? widest(*rate_) : width - kBesideSpacing - std::max(widest(*caption_), widest(*volume_));
    const int column = tallest(*caption_, widest(*caption_)) + kColumnSpacing + tallest(*volume_, widest(*volume_));
    return std::max(tallest(*rate_, rateWidth), column);
  }
  return tallest(*rate_, width) + kStackSpacing + line(width).height;
}

Gtk::SizeRequestMode CloudRadarFiguresWidget::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void CloudRadarFiguresWidget::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                            int& minimumBaseline, int& naturalBaseline) const {
  minimumBaseline = -1;
  naturalBaseline = -1;
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    // At the least the stacked block; by preference everything side by side.
    const int line = measured(*caption_, orientation).minimum + kLineSpacing + measured(*volume_, orientation).minimum;
    minimum = std::max(measured(*rate_, orientation).minimum, line);
    // The max keeps natural from falling below minimum when the stacked line's minimum is wider
    // than the side-by-side natural width.
    natural = std::max(besideNatural(), minimum);
    return;
  }
  // Vertically minimum equals natural, and the widget reports no baseline of its own.
  minimum = natural = height(forSize);
}

void CloudRadarFiguresWidget::size_allocate_vfunc(int width, int height, int) {
  stacked_ = besideNatural() > width;
  const int captionWidth = widest(*caption_);
  const int captionHeight = tallest(*caption_, captionWidth);
  if (!stacked_) {
    const int volumeWidth = widest(*volume_);
    const int volumeHeight = tallest(*volume_, volumeWidth);
    const int rateWidth = width - kBesideSpacing - std::max(captionWidth, volumeWidth);
    const int rateHeight = std::min(height, tallest(*rate_, rateWidth));
    // The rate sits at the bottom-left with its height capped by the allocation, so it shares the
    // bottom line with the volume.
    rate_->size_allocate(Gtk::Allocation(0, height - rateHeight, rateWidth, rateHeight), -1);
    // The caption and volume column is right-aligned and pushed to the bottom; when it is taller
    // than the allocation, its top is held at 0.
    const int top = std::max(0, height - captionHeight - kColumnSpacing - volumeHeight);
    caption_->size_allocate(Gtk::Allocation(width - captionWidth, top, captionWidth, captionHeight), -1);
    volume_->size_allocate(
        Gtk::Allocation(width - volumeWidth, top + captionHeight + kColumnSpacing, volumeWidth, volumeHeight), -1);
    return;
  }
  const int rateHeight = tallest(*rate_, width);
  rate_->size_allocate(Gtk::Allocation(0, 0, width, rateHeight), -1);
  const Line shared = line(width);
  const int y = rateHeight + kStackSpacing;
  const int volumeWidth = this->volumeWidth(width);
  // Both parts get the same height and baseline so their first lines align; the caption keeps its
  // natural width at the leading edge, and the volume ends at the trailing edge.
  caption_->size_allocate(Gtk::Allocation(0, y, captionWidth, shared.height), shared.baseline);
  volume_->size_allocate(Gtk::Allocation(width - volumeWidth, y, volumeWidth, shared.height), shared.baseline);
}

}  // namespace jix::radar
