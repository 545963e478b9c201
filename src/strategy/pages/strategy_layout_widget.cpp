/*
 * Supplies the strategy pages' widget factories and their matching setters. Each factory creates a
 * managed GTK widget, styles it through CSS classes or Pango markup, and returns a reference for
 * the caller to append. Each setter changes a kept widget only where its shown value differs, so a
 * render can call it every time. Tints are CSS classes: jix-secondary for the secondary key and
 * the theme's class for any other, and setTint swaps them. Bars are drawn by a private drawing
 * area that keeps its own fraction and tint.
 */
#include "strategy/pages/strategy_layout_widget.hpp"

#include <algorithm>

#include <glibmm/markup.h>
#include <gtk/gtk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/root.h>
#include <gtkmm/window.h>

#include "gtk/widget_support.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"

namespace jix::strategy::layout {
namespace {

// Maps each font to a GTK style class; body and subheadline add none and keep the default text
// style.
void applyFont(Gtk::Widget& widget, Font font) {
  switch (font) {
    case Font::body: break;
    case Font::headline: widget.add_css_class("heading"); break;
    case Font::subheadline: break;
    case Font::subheadlineBold: widget.add_css_class("heading"); break;
    case Font::caption: widget.add_css_class("caption"); break;
    case Font::captionBold: widget.add_css_class("caption-heading"); break;
    case Font::title3: widget.add_css_class("title-3"); break;
  }
}

// The secondary key gets its own class, and every other key uses the theme's tint class.
std::string tintClassOf(JixColourKey tint) {
  return tint == JixColourKey::secondary ? std::string("jix-secondary") : JixTheme::tintClass(tint);
}

void applyTint(Gtk::Widget& widget, std::optional<JixColourKey> tint) {
  if (tint) widget.add_css_class(tintClassOf(*tint));
}

// The value is escaped before it enters the span, so markup characters show as text. tnum gives
// digits equal width, so a changing figure does not shift. For example, 17 points without bold
// gives font_size='17pt' weight='600'.
Glib::ustring figureMarkup(std::string_view value, int points, bool bold) {
  return "<span font_size='" + std::to_string(points) + "pt' weight='" + (bold ? "bold" : "600") +
         "' font_features='tnum'>" + Glib::Markup::escape_text(gtk::toUstring(value)) + "</span>";
}

// A bar that keeps its fraction and tint as members, so a kept bar is refilled by a redraw
// instead of being replaced.
class StrategyKitBar : public Gtk::DrawingArea {
 public:
  StrategyKitBar(double fraction, JixColourKey tint) {
    set(fraction, tint);
    // Draws a rounded track at 18% of the secondary colour, then the fill over width × value. For
    // example, width 200 and value 0.25 give a 50-point fill; a radius of h/2 rounds both ends.
    set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int h) {
      gtk::roundedRectanglePath(cairo, 0, 0, width, h, h / 2.0);
      gtk::setSourceColour(cairo, JixColourKey::secondary, 0.18);
      cairo->fill();
      // A zero fraction draws only the track.
      if (value_ <= 0) return;
      gtk::roundedRectanglePath(cairo, 0, 0, width * value_, h, h / 2.0);
      gtk::setSourceColour(cairo, tint_);
      cairo->fill();
    });
  }

  void set(double fraction, JixColourKey tint) {
    // Fractions outside 0..1 are clamped; for example, 1.4 draws full.
    const double value = std::clamp(fraction, 0.0, 1.0);
    if (value == value_ && tint == tint_) return;
    value_ = value;
    tint_ = tint;
    queue_draw();
  }

 private:
  // -1 lies below any clamped value, so the constructor's first set always stores and queues a
  // draw.
  double value_ = -1;
  JixColourKey tint_ = JixColourKey::accent;
};

}  // namespace

Gtk::Label& text(std::string_view value, Font font, std::optional<JixColourKey> tint, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(value));
  label->set_xalign(0);
  label->set_halign(Gtk::Align::FILL);
  // One line ellipsizes at the end. Any other count wraps; above one it caps at that many lines
  // with an ellipsis, and zero or less wraps without a limit.
  if (lines == 1) {
    label->set_ellipsize(Pango::EllipsizeMode::END);
  } else {
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    if (lines > 1) {
      label->set_lines(lines);
      label->set_ellipsize(Pango::EllipsizeMode::END);
    }
  }
  applyFont(*label, font);
  applyTint(*label, tint);
  return *label;
}

Gtk::Label& figure(std::string_view value, int points, std::optional<JixColourKey> tint, bool bold) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  // The markup comes from figureMarkup, so setFigure can compare against the same string later.
  label->set_markup(figureMarkup(value, points, bold));
  label->set_xalign(0);
  label->set_ellipsize(Pango::EllipsizeMode::END);
  applyTint(*label, tint);
  return *label;
}

void setText(Gtk::Label& label, std::string_view value) {
  if (label.get_text().raw() != value) label.set_text(gtk::toUstring(value));
}

void setFigure(Gtk::Label& label, std::string_view value, int points, bool bold) {
  const Glib::ustring markup = figureMarkup(value, points, bold);
  // get_label holds the markup last set, so an unchanged figure is not parsed again.
  if (label.get_label() != markup) label.set_markup(markup);
}

void setTint(Gtk::Widget& widget, std::optional<JixColourKey> tint) {
  const std::string wanted = tint ? tintClassOf(*tint) : std::string();
  // Every tint class other than the wanted one is removed, then the wanted one is added if
  // missing; an empty tint removes all of them.
  for (const Glib::ustring& shown : widget.get_css_classes()) {
    const bool isTint = shown.raw() == "jix-secondary" || shown.raw().starts_with("jix-tint-");
    if (isTint && shown.raw() != wanted) widget.remove_css_class(shown);
  }
  if (!wanted.empty() && !widget.has_css_class(wanted)) widget.add_css_class(wanted);
}

JixFittedLabel& fittedFigure(std::string_view value, int points, double minimumScale,
                             std::optional<JixColourKey> tint) {
  auto* fitted = Gtk::make_managed<JixFittedLabel>(minimumScale, value);
  // The fitted label shows plain text, so the figure's size, weight and fixed-width digits are
  // attributes of the whole text instead of markup.
  Pango::AttrList attributes;
  // Pango sizes count PANGO_SCALE units per point, so 17 points becomes 17 × PANGO_SCALE.
  auto size = Pango::Attribute::create_attr_size(points * PANGO_SCALE);
  attributes.insert(size);
  auto weight = Pango::Attribute::create_attr_weight(Pango::Weight::BOLD);
  attributes.insert(weight);
  auto digits = Pango::Attribute::create_attr_font_features("tnum");
  attributes.insert(digits);
  fitted->label().set_attributes(attributes);
  applyTint(fitted->label(), tint);
  return *fitted;
}

Gtk::Widget& symbol(std::string_view name, std::optional<JixColourKey> tint, int pixels) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, name);
  image->set_pixel_size(pixels);
  applyTint(*image, tint);
  // The symbol is hidden from assistive technology; the label or button beside it carries the
  // name.
  gtk::hideFromAccessibility(*image);
  return *image;
}

void setSymbol(Gtk::Widget& symbol, std::string_view name, std::optional<JixColourKey> tint) {
  // Only an image has its symbol changed, but any widget has its tint updated.
  if (auto* image = dynamic_cast<Gtk::Image*>(&symbol)) gtk::setSymbol(*image, name);
  setTint(symbol, tint);
}

Gtk::Box& symbolText(std::string_view name, std::string_view value, Font font, std::optional<JixColourKey> tint) {
  Gtk::Box& box = row(6);
  box.append(symbol(name, tint));
  Gtk::Label& label = text(value, font, tint);
  label.set_hexpand(true);
  box.append(label);
  return box;
}

Gtk::Box& column(int spacing) { return *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, spacing); }

Gtk::Box& row(int spacing) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
  return *box;
}

Gtk::Widget& spacer() {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_hexpand(true);
  return *box;
}

// Returns the inner column, not the panel; callers reach the panel as the column's parent.
Gtk::Box& panel(Gtk::Box& parent, JixColourKey tint, bool highlighted, int padding, int spacing, std::string_view id) {
  auto* card = Gtk::make_managed<JixPanelWidget>();
  card->render(JixPanel{tint, highlighted});
  if (!id.empty()) card->set_name(gtk::toUstring(id));
  Gtk::Box& content = column(spacing);
  content.set_margin(padding);
  card->append(content);
  parent.append(*card);
  return content;
}

Gtk::Button& actionButton(std::string_view title, std::string_view leading, const JixActionButtonStyle& style,
                          std::string_view id, std::function<void()> action, bool enabled, std::string_view trailing) {
  auto* button = Gtk::make_managed<JixActionButton>(style);
  Gtk::Box& content = row(8);
  content.set_halign(Gtk::Align::FILL);
  if (!leading.empty()) content.append(symbol(leading));
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(title));
  label->set_ellipsize(Pango::EllipsizeMode::END);
  label->set_hexpand(true);
  // With no trailing symbol the title is centred. With one, the title is left-aligned so the
  // symbol sits at the far end.
  label->set_xalign(trailing.empty() ? 0.5F : 0.0F);
  content.append(*label);
  if (!trailing.empty()) content.append(symbol(trailing));
  button->set_child(content);
  if (!id.empty()) button->set_name(gtk::toUstring(id));
  gtk::setAccessibleLabel(*button, title);
  // The label fills the button, but the button takes only the width its row gives it.
  button->set_hexpand(false);
  button->set_sensitive(enabled);
  button->signal_clicked().connect(std::move(action));
  return *button;
}

void setActionButton(Gtk::Button& button, std::string_view title, const JixActionButtonStyle& style) {
  // Walks the content row's children; each label whose text differs takes the title, and the
  // button's accessible label follows it.
  for (Gtk::Widget* part = button.get_child() ? button.get_child()->get_first_child() : nullptr; part != nullptr;
       part = part->get_next_sibling()) {
    auto* label = dynamic_cast<Gtk::Label*>(part);
    if (label == nullptr || label->get_text().raw() == title) continue;
    label->set_text(gtk::toUstring(title));
    gtk::setAccessibleLabel(button, title);
  }
  // The style is applied only to a JixActionButton; any other button keeps its look.
  if (auto* action = dynamic_cast<JixActionButton*>(&button)) action->setStyle(style);
}

Gtk::Button& plainButton(Gtk::Widget& child, std::string_view id, std::function<void()> action) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add_css_class("flat");
  button->set_child(child);
  if (!id.empty()) button->set_name(gtk::toUstring(id));
  button->signal_clicked().connect(std::move(action));
  return *button;
}

Gtk::Expander& disclosure(std::string_view title, bool expanded, std::function<void(bool)> toggled,
                          std::string_view id) {
  auto* expander = Gtk::make_managed<Gtk::Expander>();
  Gtk::Label& label = text(title, Font::subheadlineBold);
  expander->set_label_widget(label);
  expander->set_expanded(expanded);
  if (!id.empty()) expander->set_name(gtk::toUstring(id));
  // The callback runs on every change of expanded, whether from a click or from set_expanded.
  if (toggled) {
    expander->property_expanded().signal_changed().connect([expander, toggled] { toggled(expander->get_expanded()); });
  }
  return *expander;
}

Gtk::Widget& sourceLink(const JixStrategySource& source, Font font) {
  // A source without a URL shows as plain text with no button.
  if (!source.url) return text(source.title, font);
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(source.title));
  label->set_xalign(0);
  label->set_wrap(true);
  applyFont(*label, font);
  label->add_css_class(JixTheme::tintClass(JixColourKey::accent));
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add_css_class("flat");
  button->set_halign(Gtk::Align::START);
  button->set_child(*label);
  gtk::setAccessibleLabel(*button, source.title);
  // The links were checked as https addresses when the configuration was read; the browser the
  // user chose opens them, never this process.
  button->signal_clicked().connect([button, url = *source.url] {
    // The window is looked up at click time; outside a window the URI is shown with no parent.
    auto* window = dynamic_cast<Gtk::Window*>(button->get_root());
    gtk_show_uri(window ? window->gobj() : nullptr, url.c_str(), GDK_CURRENT_TIME);
  });
  return *button;
}

Gtk::Widget& bar(double fraction, JixColourKey tint, int height) {
  auto* area = Gtk::make_managed<StrategyKitBar>(fraction, tint);
  // The bar's height is fixed while its width expands with its row.
  area->set_content_height(height);
  area->set_hexpand(true);
  gtk::hideFromAccessibility(*area);
  return *area;
}

void setBar(Gtk::Widget& bar, double fraction, JixColourKey tint) {
  // A widget that bar did not create is left unchanged.
  if (auto* kept = dynamic_cast<StrategyKitBar*>(&bar)) kept->set(fraction, tint);
}

}  // namespace jix::strategy::layout
