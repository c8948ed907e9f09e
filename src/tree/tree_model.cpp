/*
 * Copies a tree chart's box records into parallel arrays, moves whole branches inside those
 * arrays, and writes the results back to the list. Load comes first: it sizes the arrays and
 * builds the level, child and referrer indexes that the other methods walk. Those indexes hold box
 * numbers, so moving boxes leaves them valid, while a change to a generation or link would make
 * them stale. The branch walks share walkCount_, pathCount_ and touched_ as scratch and must hand
 * the counts back as zeros. Checks on levels and loops belong before a layout, the range check on
 * the moved boxes after it.
 */
#include "tree/tree_model.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "document/records.h"

namespace q {
namespace {

// A link outside 0 to n - 1 becomes -1, so later code needs to test just the sign before using it
// as an index.
int32_t checkedLink(int32_t link, int32_t n) { return link >= 0 && link < n ? link : -1; }

// The father fills the upper half and the mother the lower. Going through uint32_t stops a mother
// of -1 from sign-extending over the father: (5, -1) gives 0x00000005FFFFFFFF.
uint64_t pairKey(int32_t f, int32_t m) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32) | static_cast<uint32_t>(m);
}

// Builds a compressed "box -> related boxes" index in list order.
void buildIndex(int32_t n, const std::vector<int32_t>& from1, const std::vector<int32_t>* from2,
                std::vector<int32_t>& start, std::vector<int32_t>& list) {
  // Counts go one slot up, so the running sum turns them into offsets: the entries of i are
  // list[start[i]] up to, but not including, list[start[i + 1]]. With three boxes and from1 = {-1,
  // 0, 0}, start becomes 0, 2, 2, 2 and list becomes 1, 2.
  start.assign(n + 1, 0);
  for (int32_t j = 0; j < n; ++j) {
    if (from1[j] >= 0) ++start[from1[j] + 1];
    if (from2 && (*from2)[j] >= 0) ++start[(*from2)[j] + 1];
  }
  for (int32_t i = 0; i < n; ++i) start[i + 1] += start[i];
  list.assign(start[n], 0);
  // A separate write cursor per box leaves start intact. Filling with rising j keeps each group in
  // ascending order, which the early break in CentreOverRelatives depends on.
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  for (int32_t j = 0; j < n; ++j) {
    if (from1[j] >= 0) list[fill[from1[j]]++] = j;
    if (from2 && (*from2)[j] >= 0) list[fill[(*from2)[j]]++] = j;
  }
}

}  // namespace

bool TreeModel::Load(ListHandle list, uint16_t chartKind) {
  kind = chartKind;
  damaged = false;
  ListBinding bound(list);
  n = std::max<int32_t>(bound.count(), 0);
  for (auto* v : {&x, &y, &w, &h, &sd, &gen, &seq, &shape, &parent, &spouse, &spouseA, &father,
                  &mother, &natural})
    v->assign(n, 0);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = bound[i];
    if (!p) {
      // The skipped box keeps zeros in all its fields, links included, and those read as links to
      // box 0. The flag makes ValidateTreeForLayout refuse the model before they are followed.
      damaged = true;
      continue;
    }
    BoxRecord b(p);
    x[i] = b.x();
    y[i] = b.y();
    w[i] = b.width();
    h[i] = b.height();
    sd[i] = b.shadowDepth();
    gen[i] = b.generation();
    seq[i] = b.sequence();
    shape[i] = b.lineShape();
    parent[i] = checkedLink(b.parentLink(), n);
    spouse[i] = checkedLink(b.spouseLink(), n);
    spouseA[i] = checkedLink(b.spouseALink(), n);
    father[i] = checkedLink(b.fatherLink(), n);
    mother[i] = checkedLink(b.motherLink(), n);
    TextStyleRef t = b.textStyle();
    int32_t widest = 0;
    for (int k = 0; k < kMaxTextLines; ++k) {
      int32_t v = t.lineWidths(k);
      // The first zero width ends the text, so widths of 40, 65, 0, 90 give 65.
      if (v == 0) break;
      widest = k == 0 ? v : std::max(widest, v);
    }
    natural[i] = widest;
  }

  maxLevel = 0;
  for (int32_t i = 0; i < n; ++i) maxLevel = std::max(maxLevel, gen[i]);
  // Levels outside the table are refused before a layout uses them; the
  // index only covers the table.
  int32_t levelCount = std::min(maxLevel, kLevelTableSize - 1) + 1;
  levels.assign(levelCount, {});
  // A box whose level is outside the table keeps -1 here, and ShiftLaterSubtrees and
  // GapToPreviousOnLevel test for that before they use the position.
  levelPos.assign(n, -1);
  for (int32_t i = 0; i < n; ++i)
    if (gen[i] >= 0 && gen[i] < levelCount) {
      levelPos[i] = static_cast<int32_t>(levels[gen[i]].size());
      levels[gen[i]].push_back(i);
    }
  buildIndex(n, parent, nullptr, childStart, childList);
  buildIndex(n, father, &mother, referrerStart, referrerList);

  childLevelsDiffer = true;
  for (int32_t c = 0; c < n; ++c)
    if (parent[c] >= 0 && gen[parent[c]] == gen[c]) childLevelsDiffer = false;
  branchesDisjoint = true;
  if (ancestorWalk()) {
    for (int32_t i = 0; i < n && branchesDisjoint; ++i) {
      // Two references mean that a box can be reached from two branches, or twice within one, so
      // its moves cannot be put off per branch. A box naming the same father and mother counts
      // twice as well.
      if (referrerStart[i + 1] - referrerStart[i] > 1) branchesDisjoint = false;
      if (father[i] >= 0 && gen[father[i]] <= gen[i]) branchesDisjoint = false;
      if (mother[i] >= 0 && gen[mother[i]] <= gen[i]) branchesDisjoint = false;
    }
  } else {
    for (int32_t j = 0; j < n && branchesDisjoint; ++j) {
      int32_t p = parent[j];
      if (p >= 0 && gen[p] >= gen[j]) branchesDisjoint = false;
      // ShiftDescendants moves j + 1 together with j without following a link to it. The branches
      // therefore stay apart only if that box has the same parent or none, and lies deeper than
      // the parent.
      if (p >= 0 && spouseA[j] == j + 1) {
        int32_t b = j + 1;
        if ((parent[b] != p && parent[b] != -1) || gen[b] <= gen[p]) branchesDisjoint = false;
      }
    }
  }
  walkCount_.assign(n, 0);
  pathCount_.assign(n, 0);
  touched_.clear();
  // The buckets hold box numbers of the previous list, so they are dropped here and rebuilt on the
  // first move that needs them.
  pairBuckets_.clear();
  bucketsBuilt_ = false;
  return true;
}

void TreeModel::PlanRowPasses() {
  eagerBranch.assign(n, 0);
  eagerPositions.assign(levels.size(), {});
  if (branchesDisjoint) return;
  // A row pass may leave the moves of a later branch until it reaches the
  // branch's root when nothing the pass reads before then lies in that
  // branch: the branch holds no box of the root's level and shares no box
  // with another branch of the level.
  std::vector<int32_t> owner(n, -1), queue, touched;
  // Each box of the level roots a breadth-first walk, and owner records which root reached a box
  // first.
  for (size_t L = 0; L < levels.size(); ++L) {
    for (int32_t r : levels[L]) {
      queue.assign(1, r);
      for (size_t head = 0; head < queue.size(); ++head) {
        int32_t c = queue[head];
        auto reach = [&](int32_t j) {
          if (j < 0) return;
          if (gen[j] == static_cast<int32_t>(L)) eagerBranch[r] = 1;
          // A box this root already owns is not queued again, which also ends the walk where links
          // loop.
          if (owner[j] == r) return;
          if (owner[j] != -1) {
            // Both branches are marked, the earlier one too. If roots 2 and 5 both reach box 9,
            // root 2 owns it, and the arrival from 5 marks 2 and 5. The walk need not go on, as
            // the first owner covers what lies beyond.
            eagerBranch[r] = eagerBranch[owner[j]] = 1;
            return;
          }
          owner[j] = r;
          touched.push_back(j);
          queue.push_back(j);
        };
        if (ancestorWalk()) {
          reach(father[c]);
          reach(mother[c]);
        } else {
          for (int32_t k = childStart[c]; k < childStart[c + 1]; ++k) {
            int32_t j = childList[k];
            // The further spouse moved with j must be in j's branch too.
            if (spouseA[j] == j + 1 && parent[j + 1] != parent[j]) eagerBranch[r] = 1;
            reach(j);
          }
        }
      }
    }
    // Resetting just the boxes reached keeps the cost of a level tied to its branches instead of
    // to the whole chart.
    for (int32_t j : touched) owner[j] = -1;
    touched.clear();
    for (size_t k = 0; k < levels[L].size(); ++k)
      if (eagerBranch[levels[L][k]]) eagerPositions[L].push_back(static_cast<int32_t>(k));
  }
}

void TreeModel::Store(ListHandle list) const {
  ListBinding bound(list);
  // The smaller count keeps both the list and the arrays in bounds if their sizes differ.
  int32_t count = std::min(bound.count(), n);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* p = bound[i];
    if (!p) continue;
    BoxRecord b(p);
    b.x() = x[i];
    b.y() = y[i];
    b.width() = w[i];
    b.lineShape() = static_cast<uint16_t>(shape[i]);
    b.shadowDepth() = static_cast<uint16_t>(sd[i]);
  }
}

void TreeModel::buildSiblingBuckets() {
  if (bucketsBuilt_) return;
  for (int32_t i = 0; i < n; ++i)
    if (father[i] >= 0 || mother[i] >= 0) pairBuckets_[pairKey(father[i], mother[i])].push_back(i);
  bucketsBuilt_ = true;
}

void TreeModel::MoveBoxWithSiblings(int32_t i, int32_t dx, int32_t dy, uint32_t times) {
  // A box reached along several paths is moved once by the whole sum: dx 10 with times 3 moves it
  // by 30.
  int32_t mx = static_cast<int32_t>(static_cast<uint32_t>(dx) * times);
  int32_t my = static_cast<int32_t>(static_cast<uint32_t>(dy) * times);
  MoveBy(i, mx, my);
  if (kind != 7 || father[i] < 0 || mother[i] < 0) return;
  buildSiblingBuckets();
  // Every other box with at least one parent whose father is none or i's
  // and whose mother is none or i's.
  for (uint64_t key :
       {pairKey(father[i], mother[i]), pairKey(father[i], -1), pairKey(-1, mother[i])}) {
    auto it = pairBuckets_.find(key);
    if (it == pairBuckets_.end()) continue;
    for (int32_t j : it->second)
      if (j != i) MoveBy(j, mx, my);
  }
}

void TreeModel::ShiftDescendants(int32_t root, bool spouseFlag, int32_t dx, int32_t dy) {
  if (root < 0 || root >= n) return;
  if (!ancestorWalk()) {
    // Each box has one parent, so a walk reaches each box once; the marks
    // only matter where parent links loop, and end the walk there.
    std::vector<int32_t>& queue = touched_;
    queue.clear();
    queue.push_back(root);
    // Marking the root at the start keeps it from being moved as its own descendant when parent
    // links loop.
    walkCount_[root] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
      int32_t c = queue[head];
      for (int32_t k = childStart[c]; k < childStart[c + 1]; ++k) {
        int32_t j = childList[k];
        if (walkCount_[j]) continue;
        walkCount_[j] = 1;
        MoveBy(j, dx, dy);
        // The further spouse is moved but neither marked nor queued, so boxes below it follow only
        // if the walk also reaches them through parent links.
        if (spouseFlag && spouseA[j] == j + 1) MoveBy(j + 1, dx, dy);
        queue.push_back(j);
      }
    }
    for (int32_t j : queue) walkCount_[j] = 0;
    queue.clear();
    return;
  }
  // Ancestors: boxes are not marked, so a box reached along k paths moves k
  // times. Count the paths instead of walking each of them.
  std::vector<int32_t>& reached = touched_;
  reached.clear();
  reached.push_back(root);
  walkCount_[root] = 1;
  // First collect the reached boxes with the number of references between
  // them, then push path counts through in dependency order.
  std::vector<int32_t> pending;
  for (size_t head = 0; head < reached.size(); ++head) {
    int32_t c = reached[head];
    for (int32_t a : {father[c], mother[c]})
      if (a >= 0 && walkCount_[a]++ == 0) reached.push_back(a);
  }
  // walkCount_ now holds the number of references into every reached box
  // other than the root; count paths in dependency order.
  walkCount_[root] = 0;
  pathCount_[root] = 1;
  pending.push_back(root);
  while (!pending.empty()) {
    int32_t c = pending.back();
    pending.pop_back();
    for (int32_t a : {father[c], mother[c]}) {
      if (a < 0) continue;
      pathCount_[a] += pathCount_[c];
      // A box is passed on once its last reference is counted, when its path count is final. If
      // the root's father and mother both have box 3 as father, box 3 waits for both, gets 1 + 1 =
      // 2 and moves by twice the delta.
      if (--walkCount_[a] == 0) pending.push_back(a);
    }
  }
  for (size_t k = 1; k < reached.size(); ++k)
    if (pathCount_[reached[k]]) MoveBoxWithSiblings(reached[k], dx, dy, pathCount_[reached[k]]);
  // The next walk, of either sort, takes these counts to be zero.
  for (int32_t r : reached) walkCount_[r] = pathCount_[r] = 0;
  reached.clear();
}

void TreeModel::ShiftLaterSubtrees(int32_t i, int32_t dx, int32_t dy) {
  if (i < 0 || i >= n || levelPos[i] < 0) return;
  const std::vector<int32_t>& level = levels[gen[i]];
  // The later boxes of the level are not moved themselves, just what hangs below them. A box below
  // two of them is moved once for each.
  for (size_t k = levelPos[i] + 1; k < level.size(); ++k) ShiftDescendants(level[k], true, dx, dy);
}

int TreeModel::CentreOverRelatives(int32_t i, int32_t scanCount, int32_t& cx, int32_t& cy) const {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int count = 0;
  auto add = [&](int32_t j) {
    int64_t r = static_cast<int64_t>(x[j]) + w[j], b = static_cast<int64_t>(y[j]) + h[j];
    // The first relative sets the rectangle outright; starting from the zeros would stretch it to
    // the origin.
    if (count++ == 0) {
      left = x[j], top = y[j], right = r, bottom = b;
    } else {
      left = std::min<int64_t>(left, x[j]);
      top = std::min<int64_t>(top, y[j]);
      right = std::max(right, r);
      bottom = std::max(bottom, b);
    }
  };
  // Kind 7 takes the child branch here, although ancestorWalk counts it among the kinds that
  // follow fathers and mothers.
  if (kind == 3 || kind == 4) {
    if (father[i] >= 0) add(father[i]);
    if (mother[i] >= 0) add(mother[i]);
  } else {
    for (int32_t k = childStart[i]; k < childStart[i + 1]; ++k) {
      int32_t j = childList[k];
      // Children are in ascending order, so the first one at or past scanCount ends the scan.
      if (j >= scanCount) break;
      if (spouse[j] == -1) add(j);
    }
  }
  if (count == 0) {
    cx = cy = 0;
    return 0;
  }
  // Relatives at x 10 with width 20 and x 50 with width 30 span 10 to 80, so cx is 10 + 70 / 2 =
  // 45.
  cx = static_cast<int32_t>(left + (right - left) / 2);
  cy = static_cast<int32_t>(top + (bottom - top) / 2);
  return count;
}

bool TreeModel::GapToPreviousOnLevel(int32_t i, int32_t level, int32_t& gapX, int32_t& gapY) const {
  int32_t prev = -1;
  if (i >= 0 && i < n && gen[i] == level && levelPos[i] >= 0) {
    if (levelPos[i] > 0) prev = levels[level][levelPos[i] - 1];
  } else if (level >= 0 && level < static_cast<int32_t>(levels.size())) {
    const std::vector<int32_t>& l = levels[level];
    // A box that is not on this level is compared with the last one before it in list order; the
    // search works because levels are filled in ascending order. For level {2, 5, 9} and box 7,
    // prev is 5.
    auto it = std::lower_bound(l.begin(), l.end(), i);
    if (it != l.begin()) prev = *(it - 1);
  }
  if (prev < 0) return false;
  // The previous box's shadow and 3 more points count as part of it: x 100 after a box at 40 with
  // width 30 and shadow 4 leaves 100 - 77 = 23. A negative gap means the two overlap along that
  // axis.
  gapX = static_cast<int32_t>(static_cast<int64_t>(x[i]) -
                              (static_cast<int64_t>(x[prev]) + w[prev] + sd[prev] + 3));
  gapY = static_cast<int32_t>(static_cast<int64_t>(y[i]) -
                              (static_cast<int64_t>(y[prev]) + h[prev] + sd[prev] + 3));
  return true;
}

bool LayoutWithinRange(const TreeModel& m) {
  // A wrapped position can look perfectly ordinary, so the flag has to decide before the
  // coordinates are looked at.
  if (m.overflow) return false;
  if (m.n == 0) return true;
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (int32_t i = 0; i < m.n; ++i) {
    const int64_t shadow = std::max(m.sd[i], 0);
    left = std::min<int64_t>(left, m.x[i]);
    top = std::min<int64_t>(top, m.y[i]);
    right = std::max<int64_t>(right, int64_t{m.x[i]} + std::max(m.w[i], 0) + shadow);
    bottom = std::max<int64_t>(bottom, int64_t{m.y[i]} + std::max(m.h[i], 0) + shadow);
  }
  auto within = [](int64_t v) { return v >= -kMaxLayoutExtent && v <= kMaxLayoutExtent; };
  // The span needs its own test: edges at -600,000,000 and 600,000,000 each pass, but lie
  // 1,200,000,000 apart.
  return within(left) && within(top) && within(right) && within(bottom) &&
         right - left <= kMaxLayoutExtent && bottom - top <= kMaxLayoutExtent;
}

bool SlotsFit(const TreeModel& m) {
  int64_t slot = 0;
  for (int32_t i = 0; i < m.n; ++i) slot = std::max<int64_t>(slot, int64_t{m.h[i]} + m.sd[i]);
  long double S = static_cast<long double>(slot + 2);
  const long double limit = static_cast<long double>(INT32_MAX);
  for (int32_t i = 0; i < m.n; ++i) {
    int32_t up = m.maxLevel - m.gen[i];  // the slot doubles for each level nearer the source
    // Beyond 62 the shift below would leave the positive range of 64 bits.
    if (up > 62) return false;
    long double s = S * static_cast<long double>(int64_t{1} << up);
    // Whole slots before the box, plus half the spare room to centre it. With S 50, two levels up
    // and sequence 3, s is 200 and y is 200 * 2 + 150 / 2 = 475.
    long double y = s * (static_cast<long double>(m.seq[i]) - 1) + (s - S) / 2;
    if (y > limit || y < -limit) return false;
  }
  return true;
}

std::string ValidateTreeForLayout(const TreeModel& m, int levelLimit) {
  if (m.damaged) return "Part of this chart is damaged, so it cannot be laid out.";
  for (int32_t i = 0; i < m.n; ++i) {
    if (m.gen[i] < 0)
      return "A box of this chart has a generation number below zero, so the chart cannot be "
             "laid out. It was left as it was.";
    if (m.gen[i] >= levelLimit)
      return "This chart has more generations than this layout can show (at most " +
             std::to_string(levelLimit) + "). It was left as it was.";
  }
  // Links walked by the layouts must not lead back to where they started.
  std::vector<uint8_t> state(m.n, 0);  // 0 new, 1 on the current path, 2 done
  // An explicit stack of box and next link to try, so a long chain of generations cannot exhaust
  // the call stack.
  std::vector<std::pair<int32_t, int>> stack;
  for (int32_t s = 0; s < m.n; ++s) {
    if (state[s]) continue;
    stack.push_back({s, 0});
    state[s] = 1;
    while (!stack.empty()) {
      auto& [c, k] = stack.back();
      int32_t next = -1;
      if (m.ancestorWalk()) {
        if (k == 0) next = m.father[c];
        if (k == 1) next = m.mother[c];
      } else if (k == 0) {
        next = m.parent[c];
      }
      if (k >= 2 || (!m.ancestorWalk() && k >= 1)) {
        state[c] = 2;
        stack.pop_back();
        continue;
      }
      // This must precede the push below, which may reallocate the stack and leave c and k
      // dangling.
      ++k;
      // A finished box is known to lead into no loop, so an ancestor shared by two lines is
      // accepted and not walked again.
      if (next < 0 || state[next] == 2) continue;
      if (state[next] == 1)
        return "The family links of this chart go round in a circle, so it cannot be laid "
               "out. It was left as it was.";
      state[next] = 1;
      stack.push_back({next, 0});
    }
  }
  return {};
}

}  // namespace q
