#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <gtkmm/widget.h>
#include <sigc++/connection.h>

namespace jix {

// A measuring container for texts that come in several forms, widest first: it shows the first
// form whose natural width fits the width it is given, or the last form when none fits. The forms
// are measured by GTK at every allocation, so the choice follows the real font and text instead of
// a guessed width. It asks for the first form's natural width and, at the least, for the
// narrowest form's minimum.
class JixFirstFittingForm : public Gtk::Widget {
 public:
  JixFirstFittingForm();
  ~JixFirstFittingForm() override;
  JixFirstFittingForm(const JixFirstFittingForm&) = delete;
  JixFirstFittingForm& operator=(const JixFirstFittingForm&) = delete;

  // Adds the next form; the container holds it until it goes away or the forms are cleared.
  void addForm(Gtk::Widget& form);
  void clearForms();
  // The form shown since the last allocation (the first one before any).
  [[nodiscard]] std::size_t chosen() const { return chosen_; }

  // The index of the first natural width at most `width`; the last index when none is.
  [[nodiscard]] static std::size_t choose(std::span<const int> naturalWidths, int width);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  [[nodiscard]] std::size_t formFor(int width) const;
  void show(std::size_t index);

  std::vector<Gtk::Widget*> forms_;
  std::size_t chosen_ = 0;
  sigc::connection disposing_;
};

}  // namespace jix
