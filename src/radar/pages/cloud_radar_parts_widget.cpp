/*
 * Gives the radar page its GTK building blocks: factories that create managed labels, rows,
 * columns, panels, buttons, symbols and bars, tone-to-CSS-class and tone-to-colour mapping, and a
 * count-up animation driven by the frame clock. Widgets come from `Gtk::make_managed`, so the
 * container they are appended to takes ownership. `IconLabel`, `RecencyBadge` and `ReasonList` can
 * be rendered again and again; the last two keep the last state they showed and return early when
 * it repeats. `arrange`, `detach` and `clear` move children in and out of boxes, and `arrange`
 * places shown parts in list order.
 */
#include "radar/pages/cloud_radar_parts_widget.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gdkmm/frameclock.h>
#include <glib.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "radar/pages/cloud_radar_page_model.hpp"
#include "radar/pages/cloud_radar_progress_model.hpp"

namespace jix::radar::parts {
namespace {

// The system orange of warnings, which the theme's colour keys do not name.
constexpr JixColour kOrange{1, 0.624, 0.039, 1};

}  // namespace

guint countUp(Gtk::Widget& widget, std::optional<double> from, std::optional<double> to,
              std::function<void(double)> show) {
  // When either value is missing, they are equal or animations are off, `show` is never called and
  // 0 is returned. Otherwise `from` is shown at once and the tick callback's id is returned.
  if (!from || !to || *from == *to || !gtk::animationsEnabled(widget)) return 0;
  show(*from);
  // The start time is shared with the callback; −1 marks "no frame yet", so the first frame sets
  // it and the count begins at the first drawn frame, not at the call.
  auto start = std::make_shared<gint64>(-1);
  return widget.add_tick_callback(
      [from = *from, to = *to, start, show = std::move(show)](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        const gint64 now = clock->get_frame_time();
        if (*start < 0) *start = now;
        const double elapsed = static_cast<double>(now - *start) / 1e6;
        show(CloudRadarCountingNumber::at(from, to, elapsed));
        // The frame at or past 0.25 s shows `to` exactly, because `at` returns `to` there, and
        // then returns false, which ends the callback.
        return elapsed < CloudRadarCountingNumber::kSeconds;
      });
}

std::string toneClass(RadarTone tone) {
  switch (tone) {
    case RadarTone::primary: return "jix-tint-primary";
    case RadarTone::secondary: return "jix-secondary";
    case RadarTone::soft: return "jix-radar-soft";
    case RadarTone::accent: return "jix-tint-accent";
    case RadarTone::orange: return "jix-tint-orange";
    case RadarTone::gold: return "jix-tint-gold";
    case RadarTone::blue: return "jix-tint-blue";
    case RadarTone::grey: return "jix-tint-grey";
  }
  // Reached only by a value outside the listed tones.
  return "jix-secondary";
}

JixColour toneColour(RadarTone tone) {
  switch (tone) {
    case RadarTone::blue: return JixTheme::colour(JixColourKey::blue);
    case RadarTone::grey: return JixTheme::colour(JixColourKey::grey);
    case RadarTone::orange: return kOrange;
    case RadarTone::gold: return JixTheme::colour(JixColourKey::gold);
    case RadarTone::primary: return JixTheme::colour(JixColourKey::primary);
    case RadarTone::secondary:
    case RadarTone::soft: return JixTheme::colour(JixColourKey::secondary);
    // Accent and any value outside the enum both fall through to the theme's accent colour.
    case RadarTone::accent: break;
  }
  return JixTheme::colour(JixColourKey::accent);
}

void paintTone(const Cairo::RefPtr<Cairo::Context>& cairo, RadarTone tone) {
  const JixColour colour = toneColour(tone);
  cairo->set_source_rgba(colour.red, colour.green, colour.blue, colour.opacity);
}

Gtk::Label& label(std::string_view text, const std::vector<std::string>& classes, bool wrap) {
  auto* result = Gtk::make_managed<Gtk::Label>();
  setUpLabel(*result, classes, wrap);
  result->set_text(gtk::toUstring(text));
  return *result;
}

void setUpLabel(Gtk::Label& label, const std::vector<std::string>& classes, bool wrap) {
  // Markup is off, so text is shown literally; xalign 0 aligns it to the left.
  label.set_use_markup(false);
  label.set_xalign(0);
  label.set_wrap(wrap);
  // WORD_CHAR breaks inside a word only when that word alone is too wide for the line.
  if (wrap) label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  for (const auto& name : classes) label.add_css_class(name);
}

void setText(Gtk::Label& label, std::string_view text) {
  // The raw bytes are compared, so unchanged text is not set again.
  if (label.get_text().raw() != text) label.set_text(gtk::toUstring(text));
}

JixFittedLabel& fittedLabel(std::string_view text, double minimumScale, const std::vector<std::string>& classes,
                            std::string_view name) {
  auto* result = Gtk::make_managed<JixFittedLabel>(minimumScale, text);
  for (const auto& c : classes) result->label().add_css_class(c);
  if (!name.empty()) result->label().set_name(std::string(name));
  return *result;
}

JixFirstFittingArrangement& besideOrUnder(Gtk::Widget& lead, Gtk::Widget& trail, BesideOrUnderSpacing spacing) {
  // The horizontal arrangement comes first, spaced by besideSpacing plus gap; the vertical one
  // comes second, spaced by underSpacing.
  auto* arrangement =
      Gtk::make_managed<JixFirstFittingArrangement>(std::vector<JixFirstFittingArrangement::Arrangement>{
          {Gtk::Orientation::HORIZONTAL, spacing.besideSpacing + spacing.gap},
          {Gtk::Orientation::VERTICAL, spacing.underSpacing}});
  // Beside, the lead takes the room the trail leaves and the trail sits centred on the row; under,
  // both span the full width.
  lead.set_hexpand(true);
  trail.set_hexpand(false);
  trail.set_valign(Gtk::Align::CENTER);
  arrangement->append(lead);
  arrangement->append(trail);
  arrangement->set_hexpand(true);
  return *arrangement;
}

Gtk::Image& symbol(std::string_view name, const std::vector<std::string>& classes) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, name);
  for (const auto& c : classes) image->add_css_class(c);
  // The symbol is decorative, so it is hidden from assistive technology; nearby text carries the
  // meaning.
  gtk::hideFromAccessibility(*image);
  return *image;
}

IconLabel::IconLabel() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6) {
  gtk::hideFromAccessibility(symbol_);
  append(symbol_);
  setUpLabel(words_);
  words_.set_hexpand(true);
  append(words_);
}

void IconLabel::render(std::string_view icon, std::string_view text, const std::vector<std::string>& classes) {
  // The icon name is cached so the symbol is set only when it changes; the classes are reapplied
  // on each render.
  if (icon_ != icon) {
    icon_ = std::string(icon);
    gtk::setSymbol(symbol_, icon);
  }
  gtk::setCssClasses(symbol_, classes);
  setText(words_, text);
  gtk::setCssClasses(words_, classes);
}

IconLabel& iconLabel(std::string_view icon, std::string_view text, const std::vector<std::string>& classes) {
  auto* row = Gtk::make_managed<IconLabel>();
  row->render(icon, text, classes);
  return *row;
}

Gtk::Widget& spacer() {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_hexpand(true);
  return *box;
}

Gtk::Box& column(int spacing) { return *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, spacing); }
Gtk::Box& row(int spacing) { return *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing); }

JixPanelWidget& panel(JixColourKey tint, bool highlighted, int margin, int spacing, Gtk::Box*& content) {
  auto* card = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::VERTICAL, 0);
  card->render({.tint = tint, .highlighted = highlighted});
  // The caller receives the inner column through `content` and must append to it, not to the card,
  // so the margin applies.
  content = &column(spacing);
  content->set_margin(margin);
  card->append(*content);
  return *card;
}

JixActionButton& actionButton(std::string_view title, std::optional<std::string_view> icon,
                              const JixActionButtonStyle& style, std::function<void()> action) {
  auto* button = Gtk::make_managed<JixActionButton>(style);
  if (icon) {
    auto& inside = row(6);
    inside.set_halign(Gtk::Align::CENTER);
    inside.append(symbol(*icon));
    inside.append(label(title, {}, false));
    button->set_child(inside);
  } else {
    button->set_label(gtk::toUstring(title));
  }
  // A fixed 44-pixel height is used; the accessible label is the title even when the button shows
  // an icon.
  button->set_size_request(-1, 44);
  gtk::setAccessibleLabel(*button, title);
  button->signal_clicked().connect(std::move(action));
  return *button;
}

void clear(Gtk::Box& box) {
  while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

void arrange(Gtk::Box& box, std::initializer_list<BoxPart> parts) {
  // Parts that go leave first, so that the order below only moves what stays.
  for (const BoxPart& part : parts) {
    if (!part.shown && part.widget.get_parent() == &box) box.remove(part.widget);
  }
  gtk::JixBoxOrder order(box);
  for (const BoxPart& part : parts) {
    // `JixBoxOrder` places each shown part in the listed order, after the first pass has removed
    // the hidden ones.
    if (part.shown) order.place(part.widget);
  }
}

void detach(Gtk::Widget& widget) {
  // Only a `Gtk::Box` parent is handled; a widget under any other parent stays where it is.
  if (auto* parent = dynamic_cast<Gtk::Box*>(widget.get_parent())) parent->remove(widget);
}

Gtk::DrawingArea& bar(double fraction, bool orange, int height, bool gradient) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_content_height(height);
  area->set_hexpand(true);
  // The fraction is captured when the bar is made, so a later value needs a new bar. It is
  // clamped: width 200 and 0.4 fill 80, 1.3 fills all 200, and −0.2 draws only the track.
  area->set_draw_func([fraction, orange, gradient](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int h) {
    // A radius of half the height gives pill ends; the translucent white track always spans the
    // full width.
    gtk::roundedRectanglePath(cairo, 0, 0, width, h, h / 2.0);
    cairo->set_source_rgba(1, 1, 1, 0.12);
    cairo->fill();
    const double fill = width * std::clamp(fraction, 0.0, 1.0);
    if (fill <= 0) return;
    gtk::roundedRectanglePath(cairo, 0, 0, fill, h, h / 2.0);
    if (gradient) {
      gtk::setSourceGradient(cairo, toneColour(orange ? RadarTone::orange : RadarTone::accent), 0, h);
    } else {
      paintTone(cairo, orange ? RadarTone::orange : RadarTone::accent);
    }
    cairo->fill();
  });
  gtk::hideFromAccessibility(*area);
  return *area;
}

Gtk::DrawingArea& indeterminateBar() {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_content_height(static_cast<int>(CloudRadarIndeterminateBar::kHeight));
  area->set_hexpand(true);
  // A start of 0 means the bar has not been mapped with animations on, so the runner is drawn at
  // its still position.
  auto start = std::make_shared<gint64>(0);
  area->set_draw_func([start](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int h) {
    gtk::roundedRectanglePath(cairo, 0, 0, width, h, h / 2.0);
    cairo->set_source_rgba(1, 1, 1, 0.12);
    cairo->fill();
    const bool moving = *start != 0;
    const double seconds = moving ? static_cast<double>(g_get_monotonic_time() - *start) / 1e6 : 0;
    const double x = CloudRadarIndeterminateBar::runnerX(width, seconds, moving);
    gtk::roundedRectanglePath(cairo, x, 0, width * CloudRadarIndeterminateBar::kRunnerShare, h, h / 2.0);
    gtk::setSourceGradient(cairo, toneColour(RadarTone::accent), 0, h);
    cairo->fill();
  });
  // On map the start time is recorded and a tick callback redraws every frame; it returns true, so
  // it never stops on its own.
  area->signal_map().connect([area, start] {
    if (!gtk::animationsEnabled(*area)) return;
    *start = g_get_monotonic_time();
    area->add_tick_callback([area](const Glib::RefPtr<Gdk::FrameClock>&) {
      area->queue_draw();
      return true;
    });
  });
  gtk::setAccessibleLabel(*area, CloudRadarReadProgressState::kIndeterminateLabel);
  return *area;
}

RecencyBadge::RecencyBadge() : Gtk::Box(Gtk::Orientation::VERTICAL, 4) {
  set_hexpand(true);
  append(line_);
  setUpLabel(note_, {"jix-radar-size-13", "jix-tint-orange"});
}

void RecencyBadge::render(const CloudRadarRecencyBadgeState& state) {
  // A state equal to the last one shown changes nothing.
  if (shown_ == state) return;
  set_name(state.id);
  line_.render(state.symbol, state.title,
               {"bold", "jix-radar-size-" + std::to_string(state.size), toneClass(state.tone)});
  if (state.note) setText(note_, *state.note);
  // The note is removed when absent and placed after the line when present.
  arrange(*this, {{line_}, {note_, state.note.has_value()}});
  // The accessible label is rewritten only on the first render or when the title or note changes.
  if (!shown_ || shown_->title != state.title || shown_->note != state.note) {
    gtk::setAccessibleLabel(*this, state.note ? state.title + " " + *state.note : state.title);
  }
  shown_ = state;
}

RecencyBadge& recencyBadge(const CloudRadarRecencyBadgeState& state) {
  auto* badge = Gtk::make_managed<RecencyBadge>();
  badge->render(state);
  return *badge;
}

ReasonList::ReasonList() : Gtk::Box(Gtk::Orientation::VERTICAL, 5) {
  setUpLabel(title_, {"jix-radar-size-12", "bold", "jix-secondary"});
  append(title_);
}

void ReasonList::render(const JixRoomExplanation& explanation) {
  if (shown_ == explanation) return;
  setText(title_, explanation.title);
  // An eligible room lists its reasons with a checkmark in accent; otherwise each reason gets a
  // clock in secondary.
  const std::string_view icon = explanation.eligible ? "checkmark.circle.fill" : "clock";
  const std::vector<std::string> classes{"jix-radar-size-13", "jix-radar-medium",
                                         explanation.eligible ? "jix-tint-accent" : "jix-secondary"};
  // The reason rows follow the title: rows kept in `reasons_` are re-rendered in place, and the
  // factory makes rows only for reasons beyond those.
  gtk::JixBoxOrder(*this, title_)
      .rows(
          reasons_, explanation.reasons,
          [&](const std::string& reason) -> IconLabel& { return iconLabel(icon, reason, classes); },
          [&](IconLabel& row, const std::string& reason) { row.render(icon, reason, classes); });
  shown_ = explanation;
}

ReasonList& reasonList(const JixRoomExplanation& explanation) {
  auto* list = Gtk::make_managed<ReasonList>();
  list->render(explanation);
  return *list;
}

}  // namespace jix::radar::parts
