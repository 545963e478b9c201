#pragma once

#include <gtkmm/button.h>

#include "kit/jix_button_styles.hpp"

namespace jix {

// A text button in the product's look. The style may change between renders.
class JixActionButton : public Gtk::Button {
 public:
  explicit JixActionButton(const JixActionButtonStyle& style = {});
  void setStyle(const JixActionButtonStyle& style);

 private:
  void updateOpacity();

  JixActionButtonStyle style_;
};

// A square button showing one symbol.
class JixIconButton : public Gtk::Button {
 public:
  explicit JixIconButton(std::string_view symbol, const JixIconButtonStyle& style = {});
  void setStyle(const JixIconButtonStyle& style);
};

}  // namespace jix
