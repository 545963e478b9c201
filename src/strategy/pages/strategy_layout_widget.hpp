#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_button_styles.hpp"
#include "platform/jix_theme.hpp"
#include "strategy/store/jix_strategy_source.hpp"

// Small builders the strategy pages lay their blocks out with. Each builder makes a managed widget
// and returns it; a page that keeps its widgets across redraws binds new values to them with the
// `set…` functions beside the builders, which touch a widget only when its value changed.
namespace jix::strategy::layout {

// Text styles of the pages, from the default theme's type scale.
enum class Font { body, headline, subheadline, subheadlineBold, caption, captionBold, title3 };

// A label aligned to the leading edge, wrapping unless `lines` is 1.
Gtk::Label& text(std::string_view value, Font font = Font::body, std::optional<JixColourKey> tint = std::nullopt,
                 int lines = 0);
// A label in a fixed point size and weight (bold unless told), for the pages' large figures.
Gtk::Label& figure(std::string_view value, int points, std::optional<JixColourKey> tint = std::nullopt,
                   bool bold = true);
// The same label now showing `value`, as `text` and `figure` made it.
void setText(Gtk::Label& label, std::string_view value);
void setFigure(Gtk::Label& label, std::string_view value, int points, bool bold = true);
// The tint a builder gave `widget`, replaced by `tint` (or none).
void setTint(Gtk::Widget& widget, std::optional<JixColourKey> tint);
// A figure like `figure` on one line that shrinks down to `minimumScale` of its size before it
// ends in an ellipsis; names and style classes go on its `label()`.
JixFittedLabel& fittedFigure(std::string_view value, int points, double minimumScale,
                             std::optional<JixColourKey> tint = std::nullopt);
// A symbol beside a text.
Gtk::Box& symbolText(std::string_view symbol, std::string_view value, Font font,
                     std::optional<JixColourKey> tint = std::nullopt);
Gtk::Widget& symbol(std::string_view name, std::optional<JixColourKey> tint = std::nullopt, int pixels = 16);
// A `symbol` now showing `name` in `tint`.
void setSymbol(Gtk::Widget& symbol, std::string_view name, std::optional<JixColourKey> tint = std::nullopt);

Gtk::Box& column(int spacing);
Gtk::Box& row(int spacing);
Gtk::Widget& spacer();
// A card on the standard panel; the returned box is its padded content.
Gtk::Box& panel(Gtk::Box& parent, JixColourKey tint, bool highlighted, int padding, int spacing,
                std::string_view id = {});

// An action button whose label is a text with an optional leading and trailing symbol.
Gtk::Button& actionButton(std::string_view title, std::string_view leading, const JixActionButtonStyle& style,
                          std::string_view id, std::function<void()> action, bool enabled = true,
                          std::string_view trailing = {});
// An `actionButton` now titled `title` in `style`.
void setActionButton(Gtk::Button& button, std::string_view title, const JixActionButtonStyle& style);
// A plain, flat button around a child.
Gtk::Button& plainButton(Gtk::Widget& child, std::string_view id, std::function<void()> action);

// A disclosure group; `toggled` hears the new state.
Gtk::Expander& disclosure(std::string_view title, bool expanded, std::function<void(bool)> toggled,
                          std::string_view id = {});
// A reference title that opens its https link in the user's browser, or plain text without one.
Gtk::Widget& sourceLink(const JixStrategySource& source, Font font);
// The key a page keeps a reference's widgets by: all it shows, so that a reference shown again as
// it was keeps its widgets, and one that reads otherwise gets new ones.
using SourceKey = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;
inline SourceKey sourceKey(const JixStrategySource& source) {
  return {source.id, source.title, source.note, source.url};
}
// A thin progress bar of `fraction` (0…1) in a tint.
Gtk::Widget& bar(double fraction, JixColourKey tint, int height = 6);
// A `bar` now filled to `fraction` in `tint`.
void setBar(Gtk::Widget& bar, double fraction, JixColourKey tint);

}  // namespace jix::strategy::layout
