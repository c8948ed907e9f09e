// One small picture of every stored DIB form the program accepts, each 2 x 2
// pixels showing four known colours, for checking that every drawing path
// reads every form alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace q::test {

struct DibKind {
  std::string name;
  std::vector<uint8_t> bytes;
  // 0xRRGGBB of the top-left, top-right, bottom-left and bottom-right pixel.
  uint32_t colors[4];
};

std::vector<DibKind> DibKinds();

}  // namespace q::test
