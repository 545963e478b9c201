#pragma once

#include <string>
#include <vector>

namespace jix::test {

// The isolated worlds of every engine port the real-engine tests make. The web context takes them
// from the first port of the process only, so all tests of one binary must declare the same ones,
// whichever test happens to run first.
inline const std::vector<std::string> kEngineTestWorlds{"jix-probe"};

}  // namespace jix::test
