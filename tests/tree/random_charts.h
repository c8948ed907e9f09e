// Random tree charts of every kind for checking the layouts against the
// straightforward versions and for the benchmarks.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "tree/tree_fixture.h"

namespace q::test {

struct RandomChartOptions {
  int people = 30;
  int maxLevel = 6;
  bool irregular = false;  // odd levels, shared ancestors, shuffled order
  // Boxes listed level by level in the order of their parents, spouses
  // sharing their partner's parent link: the charts the layouts keep apart.
  bool tidy = false;
};

std::vector<BoxSpec> RandomChart(uint16_t kind, std::mt19937& rng, const RandomChartOptions& o);

}  // namespace q::test
