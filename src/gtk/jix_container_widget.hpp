#pragma once

#include <gtkmm/widget.h>
#include <sigc++/connection.h>

namespace jix {

// A custom widget that lays out children of its own. GTK disposes of a managed one before its C++
// side goes, and one held by value goes the other way round; either way its children leave it
// before it is finalized, which GTK otherwise reports and which would keep them alive.
class JixContainerWidget : public Gtk::Widget {
 public:
  ~JixContainerWidget() override;
  JixContainerWidget(const JixContainerWidget&) = delete;
  JixContainerWidget& operator=(const JixContainerWidget&) = delete;

 protected:
  JixContainerWidget();

 private:
  void releaseChildren();

  sigc::connection disposing_;
};

}  // namespace jix
