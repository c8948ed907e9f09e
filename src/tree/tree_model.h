// A working copy of a tree chart's boxes for the layouts: the fields they
// read and write in plain arrays, links checked against the list, and the
// indexes (boxes per level, children per box) that keep every pass linear.
// Loaded from the bound box list, written back when the run ends.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/record_list.h"

namespace q {

constexpr int kLevelTableSize = 120;

// The largest chart a layout may produce, in points along either axis; a
// layout reaching beyond it (or out of the 32-bit coordinates) is refused.
// Within it the sum of any two chart coordinates still fits 32 bits, and a
// waterfall of a million people (some 5 * 10^7 points tall) still fits.
constexpr int64_t kMaxLayoutExtent = 1'000'000'000;

// Adds two offsets of a layout run. A sum past 64 bits wraps instead of being
// undefined, and marks the run as out of range.
inline int64_t AddOffset(int64_t a, int64_t b, bool& overflow) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) {
    overflow = true;
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
  }
  return r;
}

// A position moved by an offset, wrapped to 32 bits as the chart keeps it;
// `overflow` is set when the true position does not fit.
inline int32_t MovedPosition(int32_t pos, int64_t d, bool& overflow) {
  int64_t r = AddOffset(pos, d, overflow);
  if (r < INT32_MIN || r > INT32_MAX) overflow = true;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
}

struct TreeModel {
  uint16_t kind = 0;
  int32_t n = 0;
  std::vector<int32_t> x, y, w, h, sd, gen, seq, shape;
  // -1 or the index of an existing box; dangling links read as -1.
  std::vector<int32_t> parent, spouse, spouseA, father, mother;
  std::vector<int32_t> natural;  // widest text line
  int32_t maxLevel = 0;          // 0 for an empty chart
  bool damaged = false;          // a box record was missing
  // Some position or offset of the run left the range it is kept in; the
  // result is not stored.
  bool overflow = false;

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
    x[i] = MovedPosition(x[i], dx, overflow);
    y[i] = MovedPosition(y[i], dy, overflow);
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

// Whether a laid-out model may be stored: nothing overflowed, and every box
// (with its shadow) lies within kMaxLayoutExtent of the origin and the boxes
// span at most kMaxLayoutExtent along each axis.
bool LayoutWithinRange(const TreeModel& m);

// Why a chart cannot be laid out, or "" when it can. `levelLimit` is 120, or
// 100 for the hourglass left-to-right layout.
std::string ValidateTreeForLayout(const TreeModel& m, int levelLimit = kLevelTableSize);

}  // namespace q
