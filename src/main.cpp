/*
 * Hands the command line to runApplication and returns its exit code.
 */
#include "workspace/application.hpp"

int main(int argc, char* argv[]) { return jix::runApplication(argc, argv); }
