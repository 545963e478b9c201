#pragma once

#include <string_view>

#include <gtkmm/label.h>
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

namespace jix {

// One line of plain text that, when its natural width does not fit the width it is given, first
// shrinks its font down to a minimum scale and only then ends in an ellipsis. The width is
// measured by GTK at every allocation, with the real font, so the shrink follows the text instead
// of a guessed length. The text is drawn by an ordinary label, scaled as a whole: assistive
// technology reads the label, and style classes and names belong on `label()`.
class JixFittedLabel : public Gtk::Widget {
 public:
  // `minimumScale` is the smallest share of the font size the text may shrink to, for example
  // 0.75; it is held between 0.1 and 1.
  explicit JixFittedLabel(double minimumScale, std::string_view text = {});
  ~JixFittedLabel() override;
  JixFittedLabel(const JixFittedLabel&) = delete;
  JixFittedLabel& operator=(const JixFittedLabel&) = delete;

  // Plain text: markup in it is shown as it is.
  void setText(std::string_view text);
  [[nodiscard]] Gtk::Label& label() { return label_; }

  struct Fit {
    double scale = 1;
    bool ellipsized = false;
    friend bool operator==(const Fit&, const Fit&) = default;
  };
  // How a text of natural width `natural` is drawn in `width`: whole when it fits; else shrunk
  // to exactly the width, but never below `minimumScale`, and ellipsized when even that is too wide.
  [[nodiscard]] static Fit fit(int natural, int width, double minimumScale);
  // The fit chosen at the last allocation.
  [[nodiscard]] Fit fitted() const { return fitted_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  double minimumScale_;
  Gtk::Label label_;
  Fit fitted_;
  sigc::connection disposing_;
};

}  // namespace jix
