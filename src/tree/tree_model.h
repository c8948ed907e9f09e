// A working copy of a tree chart's boxes for the layouts: the fields they
// read and write in plain arrays, links checked against the list, and the
// indexes (boxes per level, children per box) that keep every pass linear.
// Loaded from the bound box list, written back when the run ends.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/record_list.h"

namespace q {

constexpr int kLevelTableSize = 120;

struct TreeModel {
  uint16_t kind = 0;
  int32_t n = 0;
  std::vector<int32_t> x, y, w, h, sd, gen, seq, shape;
  // -1 or the index of an existing box; dangling links read as -1.
  std::vector<int32_t> parent, spouse, spouseA, father, mother;
  std::vector<int32_t> natural;  // widest text line
  int32_t maxLevel = 0;          // 0 for an empty chart
  bool damaged = false;          // a box record was missing

  // Indexes, built by Load.
  std::vector<std::vector<int32_t>> levels;          // boxes of each level in list order
  std::vector<int32_t> levelPos;                     // position of a box in its level
  std::vector<int32_t> childStart, childList;        // parentLink children, list order
  std::vector<int32_t> referrerStart, referrerList;  // boxes naming a box as a parent
  // Whether later-subtree moves may wait until each subtree is reached
  // (branches do not share boxes and lie strictly deeper than their roots).
  bool branchesDisjoint = false;
  // When that does not hold for the whole chart, the branches that must be
  // moved at once, as the box that roots them in its level's row pass
  // (filled by PlanRowPasses), and their positions in each level.
  std::vector<uint8_t> eagerBranch;
  std::vector<std::vector<int32_t>> eagerPositions;
  void PlanRowPasses();
  bool childLevelsDiffer = false;  // no parentLink child shares its parent's level

  // Whether branch walks of this kind follow fatherLink/motherLink.
  bool ancestorWalk() const { return kind == 3 || kind == 4 || kind == 7; }

  // Reads every box of `list` (which must not be bound). Levels are not
  // checked here; see ValidateTreeForLayout.
  bool Load(ListHandle list, uint16_t chartKind);
  // Writes x, y, width, lineShape and shadowDepth back.
  void Store(ListHandle list) const;

  void MoveBy(int32_t i, int32_t dx, int32_t dy) {
    x[i] = static_cast<int32_t>(static_cast<uint32_t>(x[i]) + static_cast<uint32_t>(dx));
    y[i] = static_cast<int32_t>(static_cast<uint32_t>(y[i]) + static_cast<uint32_t>(dy));
  }
  template <class F>
  void ForEachChild(int32_t i, F f) const {
    for (int32_t k = childStart[i]; k < childStart[i + 1]; ++k) f(childList[k]);
  }

  // The branch walk: moves every box below root (children, or ancestors in
  // the pedigree kinds) by delta; root itself stays.
  void ShiftDescendants(int32_t root, bool spouseFlag, int32_t dx, int32_t dy);
  // ShiftDescendants (with the spouse flag) of every later box of i's level.
  void ShiftLaterSubtrees(int32_t i, int32_t dx, int32_t dy);
  // Number of relatives and the centre of their common rectangle.
  int CentreOverRelatives(int32_t i, int32_t scanCount, int32_t& cx, int32_t& cy) const;
  bool GapToPreviousOnLevel(int32_t i, int32_t level, int32_t& gapX, int32_t& gapY) const;
  // The box moved with the sibling rule of Pedigree with Siblings charts.
  void MoveBoxWithSiblings(int32_t i, int32_t dx, int32_t dy, uint32_t times = 1);

 private:
  void buildSiblingBuckets();
  std::vector<uint32_t> walkCount_, pathCount_;
  std::vector<int32_t> touched_;
  std::unordered_map<uint64_t, std::vector<int32_t>> pairBuckets_;
  bool bucketsBuilt_ = false;
};

// Whether the slot layout's positions fit the chart's coordinates.
bool SlotsFit(const TreeModel& m);

// Why a chart cannot be laid out, or "" when it can. `levelLimit` is 120, or
// 100 for the hourglass left-to-right layout.
std::string ValidateTreeForLayout(const TreeModel& m, int levelLimit = kLevelTableSize);

}  // namespace q
