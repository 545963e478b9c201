#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cairomm/context.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "gtk/jix_first_fitting_arrangement.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "radar/pages/cloud_radar_status_model.hpp"
#include "radar/pages/jix_room_explanation.hpp"

// Small widgets the cloud radar page and its confirmation sheet share, each made managed from its
// state for a container to take. The classes among them are bound to a new state in place, for
// the parts a page keeps from one render to the next.
namespace jix::radar::parts {

// The style class of a text colour.
[[nodiscard]] std::string toneClass(RadarTone tone);
// The colour of a tone, for painted parts.
[[nodiscard]] JixColour toneColour(RadarTone tone);
// Sets the cairo source to a text colour, for painted parts.
void paintTone(const Cairo::RefPtr<Cairo::Context>& cairo, RadarTone tone);
// A left-aligned label. Page texts (room numbers, notices, headlines) are plain text: a label
// never parses markup.
Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes = {}, bool wrap = true);
// Sets up a label held elsewhere the way `label` makes one; its text is set apart.
void setUpLabel(Gtk::Label& label, const std::vector<std::string>& classes = {}, bool wrap = true);
// Shows `text`, leaving a label that already shows it alone.
void setText(Gtk::Label& label, std::string_view text);
// One line that shrinks to `minimumScale` of its size before it ends in an ellipsis. The style
// classes and the name (an accessibility id, when not empty) go on the label that shows the text.
JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes = {},
                            std::string_view name = {});
struct BesideOrUnderSpacing {
  int besideSpacing = 8;
  int underSpacing = 10;
  int gap = 0;  // the least room between the two when side by side
};
// The first of two arrangements of `lead` and `trail` that fits the width: `trail` beside `lead`
// at its natural width, or under it at the full width.
JixFirstFittingArrangement& besideOrUnder(Gtk::Widget& lead, Gtk::Widget& trail, BesideOrUnderSpacing spacing);
// Counts a shown figure from the value shown before to the new one, frame by frame, unless the
// user asked for less motion or there is nothing to count between. Answers the count's tick
// callback on `widget`, or 0 when nothing counts.
guint countUp(Gtk::Widget& widget, std::optional<double> from, std::optional<double> to,
              std::function<void(double)> show);
// A platform symbol, hidden from assistive technology.
Gtk::Image& symbol(std::string_view name, const std::vector<std::string>& classes = {});
// A label with a leading symbol, both in the same style classes.
class IconLabel : public Gtk::Box {
 public:
  IconLabel();
  void render(std::string_view icon, std::string_view text, const std::vector<std::string>& classes);

 private:
  Gtk::Image symbol_;
  Gtk::Label words_;
  std::optional<std::string> icon_;
};
IconLabel& iconLabel(std::string_view icon, std::string_view text, const std::vector<std::string>& classes);
// A flexible space.
Gtk::Widget& spacer();
Gtk::Box& column(int spacing);
Gtk::Box& row(int spacing);
// A card with `content`, padded by `margin`, inside.
JixPanelWidget& panel(JixColourKey tint, bool highlighted, int margin, int spacing, Gtk::Box*& content);
// A text button in the product's look, at least 44 points high, whose spoken name is its title.
JixActionButton& actionButton(std::string_view title, std::optional<std::string_view> icon,
                              const JixActionButtonStyle& style, std::function<void()> action);
// Removes every child of `box`.
void clear(Gtk::Box& box);
// A part of a box and whether the current state shows it.
struct BoxPart {
  Gtk::Widget& widget;
  bool shown = true;
};
// Lays `box` out as `parts` name its children, in order: a shown part is put in its place, one
// that is not leaves the box (a part held by value stays for the next time it shows). Parts
// already where they belong are not touched.
void arrange(Gtk::Box& box, std::initializer_list<BoxPart> parts);
// Takes `widget` out of the box that holds it, if any.
void detach(Gtk::Widget& widget);
// A capsule track with a leading fill, flat or in the colour's gradient.
Gtk::DrawingArea& bar(double fraction, bool orange, int height, bool gradient);
// The bar without a known end: a runner sweeping to and fro, at rest where motion is unwelcome.
Gtk::DrawingArea& indeterminateBar();

// How recent a room's figures are: a symbol and title in the tone of their age, and a note.
class RecencyBadge : public Gtk::Box {
 public:
  RecencyBadge();
  void render(const CloudRadarRecencyBadgeState& state);

 private:
  IconLabel line_;
  Gtk::Label note_;
  std::optional<CloudRadarRecencyBadgeState> shown_;
};
RecencyBadge& recencyBadge(const CloudRadarRecencyBadgeState& state);

// Why a room meets the filter or not: a title and one line per reason.
class ReasonList : public Gtk::Box {
 public:
  ReasonList();
  void render(const JixRoomExplanation& explanation);

 private:
  Gtk::Label title_;
  std::vector<IconLabel*> reasons_;
  std::optional<JixRoomExplanation> shown_;
};
ReasonList& reasonList(const JixRoomExplanation& explanation);

}  // namespace jix::radar::parts
