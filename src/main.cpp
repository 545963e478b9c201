#include "gtk/application.hpp"

int main(int argc, char* argv[]) {
  return jix::gtk::runApplication(argc, argv);
}
