/*
 * Places a chart's boxes level by level, in rows or columns, in two arrangements: the hourglass
 * centres each box on its children, the sibling layout centres each group of siblings on its
 * parents. Both first pack every level tightly, then push boxes forward, keeping most moves as
 * offsets per level until settle() writes them into the positions. Children normally lie one level
 * below their parents and level 0 is the lowest, so the hourglass pass climbs while the sibling
 * pass descends. The document entry points load and validate the model, run a layout, check its
 * range, store it and route the lines.
 */
#include "tree/hourglass_layout.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>

#include "document/chart_doc.h"
#include "foundation/progress.h"
#include "tree/line_routing.h"
#include "tree/tree_layout.h"
#include "tree/tree_model.h"

namespace q {
namespace {

// A value of the layout kept in 32 bits as the chart keeps it; one that does
// not fit marks the run as out of range.
int32_t narrow(int64_t v, bool& overflow) {
  // The flag is only set here, not cleared, so one bad value stays recorded while the layout
  // carries on with the truncated number.
  if (v < INT32_MIN || v > INT32_MAX) overflow = true;
  return static_cast<int32_t>(v);
}

// Packs two box numbers into one key. The inner cast to uint32_t matters for a missing parent: (2,
// -1) gives 0x00000002FFFFFFFF, while widening -1 directly would fill the upper half too and lose
// the 2.
uint64_t pairKey(int32_t f, int32_t m) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32) | static_cast<uint32_t>(m);
}

// Offsets owed to the boxes of each level from some position of the level
// on. Moving "this box and every later box of its level" is one update, and
// a box's position is its stored one plus what its level owes it.
class LevelShifts {
 public:
  // Keeps a pointer to the model's flag rather than a reference, so that the object stays
  // assignable (Axis::settle replaces it) and the const at() can still report an overflow.
  explicit LevelShifts(TreeModel& m) : overflow_(&m.overflow) {
    tree_.resize(m.levels.size());
    // One Fenwick tree per level, 1-based, so slot 0 is unused and position p lives in slot p + 1.
    for (size_t L = 0; L < m.levels.size(); ++L) tree_[L].assign(m.levels[L].size() + 1, 0);
  }
  void addFrom(int32_t L, int32_t pos, int64_t d) {
    std::vector<int64_t>& t = tree_[L];
    // k & (0 - k) is the lowest set bit. In a level of 5 boxes, addFrom(L, 2, 10) adds 10 to slots
    // 3 and 4; at(L, 4) then sums slots 5 and 4 to 10, and at(L, 1) reads slot 2 and gets 0. A pos
    // just past the last box changes nothing.
    for (size_t k = pos + 1; k < t.size(); k += k & (0 - k)) t[k] = AddOffset(t[k], d, *overflow_);
  }
  void addRange(int32_t L, int32_t from, int32_t to, int64_t d) {
    addFrom(L, from, d);
    // The tree has one slot more than the level has boxes, hence the - 1. A range that reaches the
    // last box needs no cancelling entry.
    if (to + 1 < static_cast<int32_t>(tree_[L].size()) - 1) addFrom(L, to + 1, -d);
  }
  int64_t at(int32_t L, int32_t pos) const {
    int64_t s = 0;
    // Sums the slots that cover positions 0 to pos. For pos -1 the loop does not run and the
    // result is 0.
    for (size_t k = pos + 1; k > 0; k -= k & (0 - k)) s = AddOffset(s, tree_[L][k], *overflow_);
    return s;
  }

 private:
  std::vector<std::vector<int64_t>> tree_;
  bool* overflow_;
};

// One axis of the boxes (x with widths, or y with heights) with the level
// offsets folded in.
struct Axis {
  // Holds references into the model, so the model must outlive the axis and its box arrays must
  // not be replaced meanwhile. While offsets are owed, the stored pos is not the real position:
  // read through at(), end() or centre().
  TreeModel& m;
  std::vector<int32_t>& pos;
  const std::vector<int32_t>& size;
  LevelShifts shifts;
  Axis(TreeModel& model, bool alongY)
      : m(model),
        pos(alongY ? model.y : model.x),
        size(alongY ? model.h : model.w),
        shifts(model) {}
  int64_t at(int32_t i) const {
    return AddOffset(pos[i], shifts.at(m.gen[i], m.levelPos[i]), m.overflow);
  }
  int64_t end(int32_t i) const { return AddOffset(at(i), size[i], m.overflow); }
  int64_t centre(int32_t i) const { return AddOffset(at(i), size[i] / 2, m.overflow); }
  // Changes the stored position of this one box and leaves what its level owes it alone, so it can
  // be mixed freely with level offsets.
  void move(int32_t i, int64_t d) { pos[i] = MovedPosition(pos[i], d, m.overflow); }
  void laterOnLevel(int32_t i, int64_t d) { shifts.addFrom(m.gen[i], m.levelPos[i], d); }
  // Writes the owed offsets into the positions.
  void settle() {
    for (int32_t i = 0; i < m.n; ++i)
      if (int64_t d = shifts.at(m.gen[i], m.levelPos[i])) move(i, d);
    // Starts again from zero offsets; otherwise at() would count the amounts just written a second
    // time.
    shifts = LevelShifts(m);
  }
};

int32_t tallest(const TreeModel& m) {
  int32_t hmax = 0;
  for (int32_t i = 0; i < m.n; ++i) hmax = std::max(hmax, m.h[i]);
  return hmax;
}

// The room each level needs across the levels: its largest box width or height, with that box's sd
// added before comparing.
std::vector<int64_t> crossSizes(const TreeModel& m, bool widths) {
  std::vector<int64_t> c(m.levels.size(), 0);
  for (int32_t i = 0; i < m.n; ++i)
    c[m.gen[i]] = std::max<int64_t>(c[m.gen[i]], int64_t{widths ? m.w[i] : m.h[i]} + m.sd[i]);
  return c;
}

// --- hourglass --------------------------------------------------------------

// The children of c and everything after them on the deeper levels, moved
// together (the root stays).
class ChildGroupShift {
 public:
  explicit ChildGroupShift(TreeModel& m) : m_(m) {
    // Where every child lies one level below its parent, the marked boxes of
    // each level are that level from some position on. Note the last
    // position of each level whose box has children elsewhere.
    oddChildren_.assign(m.n, 0);
    // A parent with even one child not exactly one level below it counts as odd, and the shortcut
    // in run() cannot be used across it.
    for (int32_t c = 0; c < m.n; ++c)
      if (m.parent[c] >= 0 && m.gen[c] != m.gen[m.parent[c]] - 1) oddChildren_[m.parent[c]] = 1;
    lastOdd_.assign(m.levels.size(), -1);
    suffixFirstChild_.resize(m.levels.size());
    for (size_t L = 0; L < m.levels.size(); ++L) {
      const std::vector<int32_t>& l = m.levels[L];
      std::vector<int32_t>& s = suffixFirstChild_[L];
      s.assign(l.size() + 1, INT32_MAX);
      for (size_t k = l.size(); k-- > 0;) {
        int32_t b = l[k];
        int32_t first =
            m.childStart[b] < m.childStart[b + 1] ? m.childList[m.childStart[b]] : INT32_MAX;
        // Smallest box number among the first children of the boxes from k on. Levels are searched
        // by box number in walk(), so they are in ascending order and the smallest number is also
        // the earliest position.
        s[k] = std::min(s[k + 1], first);
        // The scan runs backwards, so the first hit is the last odd position; later hits must not
        // replace it.
        if (oddChildren_[b] && lastOdd_[L] < 0) lastOdd_[L] = static_cast<int32_t>(k);
      }
    }
    oddPositions_.resize(m.levels.size());
    restFirstChild_.resize(m.levels.size());
    restFrom_.resize(m.levels.size());
    for (size_t L = 0; L < m.levels.size(); ++L) {
      const std::vector<int32_t>& l = m.levels[L];
      // The level's size means that no rest is marked. walk() puts this value back before it
      // returns, so the arrays can be reused without refilling them.
      restFrom_[L] = static_cast<int32_t>(l.size());
      std::vector<int32_t>& r = restFirstChild_[L];
      r.assign(l.size() + 1, INT32_MAX);
      for (size_t k = l.size(); k-- > 0;) {
        int32_t b = l[k];
        bool children = m.childStart[b] < m.childStart[b + 1];
        r[k] = r[k + 1];
        // Odd boxes are left out of the minimum, since their children may be on other levels;
        // walk() visits them one by one. The positions are collected backwards and reversed below
        // because walk() searches them in ascending order.
        if (oddChildren_[b])
          oddPositions_[L].push_back(static_cast<int32_t>(k));
        else if (children)
          r[k] = std::min(r[k], m.levelPos[m.childList[m.childStart[b]]]);
      }
      std::reverse(oddPositions_[L].begin(), oddPositions_[L].end());
    }
    marked_.assign(m.n, 0);
  }

  // Tries the cheap case first: if no odd box is involved, the boxes to move form one suffix per
  // level, and each level takes a single offset. For example, a first child at position 3 of level
  // 1, and position 5 on level 0 as the earliest child of the boxes from there on, give two
  // updates whatever the level sizes.
  void run(Axis& a, int32_t root, int64_t d) {
    if (d == 0) return;
    if (m_.childStart[root] == m_.childStart[root + 1]) return;
    if (!oddChildren_[root]) {
      chain_.clear();
      bool suffixes = true;
      for (int32_t child = m_.childList[m_.childStart[root]];;) {
        int32_t L = m_.gen[child], p = m_.levelPos[child];
        chain_.push_back({L, p});
        // The suffix from p on contains an odd box, so its children cannot be described by one
        // position on the next level.
        if (p <= lastOdd_[L]) {
          suffixes = false;
          break;
        }
        int32_t next = suffixFirstChild_[L][p];
        if (next == INT32_MAX) break;
        child = next;
      }
      // Offsets are applied only once the whole chain has passed. Applying them while descending
      // would move boxes twice when the chain breaks off and walk() takes over.
      if (suffixes) {
        for (auto [L, p] : chain_) a.shifts.addFrom(L, p, d);
        return;
      }
    }
    walk(a, root, d);
  }

 private:
  // Any shape: every box the walk from root reaches moves once. The walk
  // marks, on each level, some single boxes and possibly the whole rest of
  // the level from some position on; the rest is kept as that position and
  // moved as one level offset, and of its boxes only those with children on
  // other levels are visited one by one.
  void walk(Axis& a, int32_t root, int64_t d) {
    boxes_.assign(1, root);
    rests_.clear();
    touched_.clear();
    marked_boxes_.clear();
    while (!boxes_.empty() || !rests_.empty()) {
      if (!rests_.empty()) {
        Rest r = rests_.back();
        rests_.pop_back();
        int32_t first = restFirstChild_[r.L][r.from];
        // The boxes of a rest that are not odd have their children exactly one level down, so the
        // earliest of those children starts the rest there. The minimum may include boxes already
        // covered, which does no harm because markRest ignores a position that is not earlier.
        if (first != INT32_MAX) markRest(r.L - 1, first);
        const std::vector<int32_t>& odd = oddPositions_[r.L];
        for (auto it = std::lower_bound(odd.begin(), odd.end(), r.from);
             it != odd.end() && *it < r.to; ++it)
          boxes_.push_back(m_.levels[r.L][*it]);
        continue;
      }
      int32_t c = boxes_.back();
      boxes_.pop_back();
      int32_t from = m_.childStart[c], to = m_.childStart[c + 1];
      for (int32_t k = from; k < to; ++k) {
        int32_t j = m_.childList[k];
        // A box without a position in its level cannot be part of a run.
        if (m_.levelPos[j] < 0) continue;
        int32_t L = m_.gen[j];
        const std::vector<int32_t>& level = m_.levels[L];
        auto begin = level.begin() + m_.levelPos[j];
        // The run of child k goes from the child itself up to the next child's place in the same
        // level, so boxes lying between two siblings move as well. The binary search relies on
        // ascending box numbers. A run that reaches the end of the level is kept as a rest
        // instead.
        int32_t stop =
            k + 1 < to
                ? static_cast<int32_t>(std::lower_bound(begin, level.end(), m_.childList[k + 1]) -
                                       level.begin())
                : static_cast<int32_t>(level.size());
        if (stop == static_cast<int32_t>(level.size())) {
          markRest(L, m_.levelPos[j]);
          continue;
        }
        // Boxes from restFrom_ on are already covered by the rest, so the run is cut off there.
        for (int32_t q = m_.levelPos[j]; q < std::min(stop, restFrom_[L]); ++q) {
          int32_t b = level[q];
          if (marked_[b] || b == root) continue;
          marked_[b] = 1;
          marked_boxes_.push_back(b);
          boxes_.push_back(b);
        }
      }
    }
    for (int32_t b : marked_boxes_) {
      // A box marked singly may have fallen into a rest that grew later. It is then moved by the
      // level offset below, and moving it here too would count d twice.
      if (m_.levelPos[b] < restFrom_[m_.gen[b]]) a.move(b, d);
      marked_[b] = 0;
    }
    for (int32_t L : touched_) {
      int32_t p = restFrom_[L];
      // The root must stay where it is even if it lies inside a rest, so the offset is split
      // around it. With a rest from 2 and the root at 5, positions 2 to 4 and 6 onwards move.
      if (m_.gen[root] == L && m_.levelPos[root] >= p) {
        if (m_.levelPos[root] > p) a.shifts.addRange(L, p, m_.levelPos[root] - 1, d);
        a.shifts.addFrom(L, m_.levelPos[root] + 1, d);
      } else {
        a.shifts.addFrom(L, p, d);
      }
      restFrom_[L] = static_cast<int32_t>(m_.levels[L].size());
    }
  }

  // The rest of level L from position p on is marked.
  void markRest(int32_t L, int32_t p) {
    int32_t old = restFrom_[L];
    if (p >= old) return;
    if (old == static_cast<int32_t>(m_.levels[L].size())) touched_.push_back(L);
    restFrom_[L] = p;
    rests_.push_back({L, p, old});
  }

  struct Rest {
    int32_t L, from, to;
  };
  std::vector<int32_t> boxes_, touched_, marked_boxes_;
  std::vector<Rest> rests_;
  std::vector<int32_t> restFrom_;
  // Per level: the positions of boxes with children elsewhere, and from each
  // position on, the smallest first-child position among the other boxes.
  std::vector<std::vector<int32_t>> oddPositions_, restFirstChild_;

  TreeModel& m_;
  std::vector<uint8_t> oddChildren_;
  std::vector<int32_t> lastOdd_;
  std::vector<std::vector<int32_t>> suffixFirstChild_;
  std::vector<std::pair<int32_t, int32_t>> chain_;
  std::vector<uint8_t> marked_;
};

// Packs every level from its start, then climbs from level 1 and centres each box on its children.
// Whichever side lies too far back is pushed forward, together with what follows it, so later
// boxes are not run into.
int hourglass(TreeModel& m, bool columns, bool reverse) {
  for (int32_t i = 0; i < m.n; ++i) m.w[i] = m.natural[i];
  if (columns) TrimWidthsByLevel(m);
  int32_t M = m.maxLevel;
  if (!columns) {
    int64_t pitch = int64_t{tallest(m)} + kRowExtra;
    for (int32_t L = M; L >= 0; --L) {
      if (ProgressStep(L)) return kLayoutCancelled;
      // With M = 3 and a pitch of 50, level 3 gets y = 12 and level 0 gets y = 162; reverse swaps
      // the two ends.
      int32_t y = narrow(reverse ? L * pitch + 12 : 12 + (M - L) * pitch, m.overflow);
      int64_t running = 12;
      for (int32_t i : m.levels[L]) {
        m.shape[i] = 2;
        m.x[i] = narrow(running, m.overflow);
        m.y[i] = y;
        running = int64_t{m.x[i]} + m.w[i] + 12;
      }
    }
  } else {
    std::vector<int64_t> C = crossSizes(m, true), X(C.size(), 0);
    // Each column starts 36 beyond the widest box of the column before it. Without reverse level 0
    // is the first column, with it level M is.
    if (!reverse)
      for (int32_t L = 1; L <= M; ++L) X[L] = X[L - 1] + C[L - 1] + 36;
    else
      for (int32_t L = M - 1; L >= 0; --L) X[L] = X[L + 1] + C[L + 1] + 36;
    for (int32_t L = M; L >= 0; --L) {
      if (ProgressStep(L)) return kLayoutCancelled;
      int64_t running = 12;
      for (int32_t i : m.levels[L]) {
        m.shape[i] = 1;
        m.x[i] = narrow(X[L], m.overflow);
        m.y[i] = narrow(running, m.overflow);
        running = int64_t{m.y[i]} + m.h[i] + m.sd[i] + 4;
      }
    }
  }
  // Created only after the first placement, so the cancelled returns above leave no owed offsets
  // behind.
  Axis a(m, columns);
  ChildGroupShift group(m);
  int result = kLayoutDone;
  for (int32_t L = 1; L <= M; ++L) {
    if (ProgressStep(M + L)) {
      result = kLayoutCancelled;
      break;
    }
    // The levels below are already arranged, and earlier boxes of this level may have pushed this
    // one, so its centre is read afresh through the axis.
    for (int32_t i : m.levels[L]) {
      int64_t bc = a.centre(i);
      int64_t lo = 0, hi = 0;
      int count = 0;
      m.ForEachChild(i, [&](int32_t j) {
        // Children whose spouse is not -1 do not count towards the extent; a box with no counted
        // child is left where it is.
        if (m.spouse[j] != -1) return;
        int64_t s = a.at(j), e = s + a.size[j];
        lo = count ? std::min(lo, s) : s;
        hi = count ? std::max(hi, e) : e;
        ++count;
      });
      if (!count) continue;
      // Children spanning 100 to 300 have their middle at 200. A box centred at 150 gives d = 50
      // and moves forward with the rest of its level; one centred at 230 gives d = -30, and the
      // children's group moves forward by 30 instead.
      int64_t d = narrow(lo + (hi - lo) / 2, m.overflow) - bc;
      if (d > 0)
        a.laterOnLevel(i, d);
      else
        group.run(a, i, -d);
    }
  }
  // Also needed after a cancel, so that the stored positions include every move made so far.
  a.settle();
  return result;
}

// --- pedigree with siblings ----------------------------------------------

class SiblingLayout {
 public:
  // Groups boxes by parent pair and decides between two ways of moving ancestors. In a regular
  // tree, where every parent is exactly one level up and every pair forms one run, moves become
  // level offsets and those further up are deferred; otherwise boxes are moved directly.
  SiblingLayout(TreeModel& m, bool columns)
      : m_(m), a_(m, columns), groupCap_(columns ? 2000 : 1000) {
    for (int32_t i = 0; i < m.n; ++i)
      if (m.father[i] >= 0 || m.mother[i] >= 0)
        buckets_[pairKey(m.father[i], m.mother[i])].push_back(i);
    // Groups of each level: runs of equal parent pairs.
    groups_.resize(m.levels.size());
    startAfter_.resize(m.levels.size());
    regular_ = true;
    for (size_t L = 0; L < m.levels.size(); ++L) {
      const std::vector<int32_t>& l = m.levels[L];
      std::vector<int32_t>& starts = startAfter_[L];
      starts.assign(l.size() + 1, static_cast<int32_t>(l.size()));
      for (size_t k = 0; k < l.size(); ++k) {
        int32_t b = l[k];
        // Neighbouring boxes without parents share the key of (-1, -1) and so form one group,
        // which run() passes over.
        bool differs = k == 0 || key(b) != key(l[k - 1]);
        if (differs) groups_[L].push_back(static_cast<int32_t>(k));
        if (hasParent(b)) {
          for (int32_t p : {m.father[b], m.mother[b]})
            if (p >= 0 && m.gen[p] != m.gen[b] + 1) regular_ = false;
          // A parent pair must form one run of its level.
          auto& boxes = buckets_[key(b)];
          // A new run whose first box is not the first of its bucket means that the pair has
          // already appeared elsewhere.
          if (differs && boxes.front() != b) regular_ = false;
        }
      }
      // First reference of the later-groups walk after each position: a box
      // without parents, or one whose pair differs from the box before it.
      for (size_t k = l.size(); k-- > 1;) {
        int32_t b = l[k];
        bool reference = !hasParent(b) || key(b) != key(l[k - 1]);
        // For pairs A, A, B and then a parentless box, the entries are 2, 2, 3 and 4, where 4 is
        // the level's size and means none.
        starts[k - 1] = reference ? static_cast<int32_t>(k) : starts[k];
      }
    }
    if (regular_) pending_.assign(m.n, 0);
    if (regular_) {
      referencePending_ = std::make_unique<LevelShifts>(m);
    }
  }

  // Works downwards from the level below the top. In a regular tree a step reads only its own
  // level and the one above, which is why moves of higher ancestors can wait until finish().
  int run(int32_t stepBase) {
    int32_t M = m_.maxLevel;
    for (int32_t L = M - 1; L >= 0; --L) {
      if (ProgressStep(stepBase + (M - 1 - L))) {
        finish();
        return kLayoutCancelled;
      }
      const std::vector<int32_t>& level = m_.levels[L];
      const std::vector<int32_t>& starts = groups_[L];
      // Groups beyond groupCap_ are not centred; they keep the place that packing and earlier
      // shifts gave them.
      for (int32_t k = 0; k < groupCap_; ++k) {
        if (k >= static_cast<int32_t>(starts.size())) break;
        int32_t firstPos = starts[k];
        int32_t lastPos = k + 1 < static_cast<int32_t>(starts.size())
                              ? starts[k + 1] - 1
                              : static_cast<int32_t>(level.size()) - 1;
        int32_t first = level[firstPos], last = level[lastPos];
        int32_t f = m_.father[first], mo = m_.mother[first];
        if (f < 0 && mo < 0) continue;
        int64_t gTop = a_.at(first), gBottom = a_.end(last);
        int64_t pTop, pBottom;
        if (f >= 0 && mo >= 0) {
          pTop = std::min(a_.at(f), a_.at(mo));
          pBottom = std::max(a_.end(f), a_.end(mo));
        } else {
          int32_t p = f >= 0 ? f : mo;
          pTop = a_.at(p);
          pBottom = a_.end(p);
        }
        // A group from 100 to 200 has its middle at 150; parents from 40 to 120 have theirs at 80.
        // Delta is 70, so the ancestry moves forward by 70. With a negative delta the group and
        // the later boxes of its level move instead.
        int64_t delta = int64_t{narrow(gTop + (gBottom - gTop) / 2, m_.overflow)} -
                        narrow(pTop + (pBottom - pTop) / 2, m_.overflow);
        if (delta > 0) {
          shiftAncestry(f, mo, delta);
        } else {
          moveSiblingGroup(first, -delta);
          moveLaterNonSiblings(first, -delta);
        }
        avoidCrossing(first);
      }
    }
    finish();
    return kLayoutDone;
  }

 private:
  bool hasParent(int32_t b) const { return m_.father[b] >= 0 || m_.mother[b] >= 0; }
  uint64_t key(int32_t b) const { return pairKey(m_.father[b], m_.mother[b]); }
  int32_t gen(int32_t b) const { return m_.gen[b]; }

  void moveSiblingGroup(int32_t i, int64_t d) {
    if (!hasParent(i)) {
      a_.move(i, d);
      return;
    }
    const std::vector<int32_t>& boxes = buckets_[key(i)];
    if (regular_) {
      // One run on one level, so a single range is enough. In an irregular tree the same pair may
      // be scattered, and each box is moved by itself.
      a_.shifts.addRange(gen(i), m_.levelPos[boxes.front()], m_.levelPos[boxes.back()], d);
      return;
    }
    for (int32_t j : boxes) a_.move(j, d);
  }

  // Shifts everything after i on its level, then takes the shift back from later boxes that share
  // a parent with i. Full siblings have already moved with their group; those sharing just one
  // parent stay put.
  void moveLaterNonSiblings(int32_t i, int64_t d) {
    int32_t L = gen(i);
    a_.shifts.addFrom(L, m_.levelPos[i] + 1, d);
    int32_t f = m_.father[i], mo = m_.mother[i];
    excluded_.clear();
    for (int32_t p : {f, mo}) {
      if (p < 0) continue;
      for (int32_t k = m_.referrerStart[p]; k < m_.referrerStart[p + 1]; ++k) {
        int32_t j = m_.referrerList[k];
        if (j > i && gen(j) == L &&
            ((f >= 0 && m_.father[j] == f) || (mo >= 0 && m_.mother[j] == mo)))
          excluded_.push_back(j);
      }
    }
    std::sort(excluded_.begin(), excluded_.end());
    // A full sibling is listed under both father and mother; without this its shift would be taken
    // back twice.
    excluded_.erase(std::unique(excluded_.begin(), excluded_.end()), excluded_.end());
    for (int32_t j : excluded_) a_.move(j, -d);
  }

  // The box's sibling group and everything above it.
  void moveAncestors(int32_t i, int64_t d) {
    if (regular_) {
      moveSiblingGroup(i, d);
      // Only the group itself moves now. Its parents are owed the same amount, and finish() passes
      // that on to the levels above.
      for (int32_t p : {m_.father[i], m_.mother[i]})
        if (p >= 0) pending_[p] = AddOffset(pending_[p], d, m_.overflow);
      return;
    }
    // Boxes are not marked: a box reached along k paths moves k times.
    std::unordered_map<int32_t, uint64_t> paths;
    // Counts how many reached children lead to each ancestor. An ancestor is handled only after
    // all of them, when its path count is final.
    std::unordered_map<int32_t, int32_t> refs;
    std::vector<int32_t> reached{i};
    refs[i] = 0;
    for (size_t h = 0; h < reached.size(); ++h)
      for (int32_t p : {m_.father[reached[h]], m_.mother[reached[h]]})
        if (p >= 0 && refs[p]++ == 0) reached.push_back(p);
    std::vector<int32_t> ready{i};
    paths[i] = 1;
    std::unordered_map<uint64_t, uint64_t> groupTimes;
    while (!ready.empty()) {
      int32_t c = ready.back();
      ready.pop_back();
      uint64_t pc = paths[c];
      if (hasParent(c)) {
        // Every path to a box moves its whole sibling group, so the counts of all members add up.
        // If the father and mother of i share a father, he is reached along 2 paths and moves by 2
        // * d.
        uint64_t& times = groupTimes[key(c)];
        if (__builtin_add_overflow(times, pc, &times)) m_.overflow = true;
      } else {
        a_.move(c, repeated(d, pc));
      }
      for (int32_t p : {m_.father[c], m_.mother[c]}) {
        if (p < 0) continue;
        if (__builtin_add_overflow(paths[p], pc, &paths[p])) m_.overflow = true;
        if (--refs[p] == 0) ready.push_back(p);
      }
    }
    for (auto& [k, times] : groupTimes) {
      int64_t amount = repeated(d, times);
      for (int32_t j : buckets_[k]) a_.move(j, amount);
    }
  }

  // A move of d made `times` times, in 32 bits as the chart keeps it; a
  // total beyond them marks the run as out of range.
  int64_t repeated(int64_t d, uint64_t times) {
    // Works on the magnitude in 128 bits, so the product cannot overflow before the test. The
    // returned value is the product wrapped to 32 bits with its sign kept: d = -3 made 2 times
    // gives -6.
    unsigned __int128 total = static_cast<unsigned __int128>(d < 0 ? -static_cast<uint64_t>(d)
                                                                   : static_cast<uint64_t>(d)) *
                              times;
    if (total > INT32_MAX) m_.overflow = true;
    return static_cast<int32_t>(static_cast<uint32_t>(d) * static_cast<uint32_t>(times));
  }

  void moveLaterGroupsAncestry(int32_t i, int64_t d) {
    int32_t L = gen(i);
    const std::vector<int32_t>& level = m_.levels[L];
    if (regular_) {
      int32_t from = startAfter_[L][m_.levelPos[i]];
      if (from >= static_cast<int32_t>(level.size())) return;
      a_.shifts.addFrom(L, from, d);
      // Each reference box from here on would also move its own ancestors by d. That is noted per
      // position and handed to the parents in finish(), so one call costs two tree updates rather
      // than a walk along the level.
      referencePending_->addFrom(L, from, d);
      return;
    }
    int32_t ref = i;
    for (size_t k = m_.levelPos[i] + 1; k < level.size(); ++k) {
      int32_t j = level[k];
      // A box without parents is a reference each time, because no group move would carry it
      // along.
      if (!hasParent(j) || m_.father[j] != m_.father[ref] || m_.mother[j] != m_.mother[ref]) {
        ref = j;
        moveAncestors(j, d);
      }
    }
  }

  void shiftAncestry(int32_t f, int32_t mo, int64_t d) {
    if (f >= 0) moveAncestors(f, d);
    if (mo >= 0) moveAncestors(mo, d);
    // The mother is the starting point when there is one, so groups after her on her level follow.
    int32_t last = mo >= 0 ? mo : f;
    if (last >= 0) moveLaterGroupsAncestry(last, d);
  }

  // Compares the group and its parents with their neighbours to the front, and pushes both forward
  // by the same amount if they reach across each other. It must run after the centring in run(),
  // whose positions it reads.
  void avoidCrossing(int32_t first) {
    if (first < 1 || !hasParent(first)) return;
    int32_t p = m_.father[first] >= 0 ? m_.father[first] : m_.mother[first];
    int64_t s = a_.at(first);
    int32_t L = gen(first);
    int64_t prevEnd = m_.levelPos[first] > 0 ? a_.end(m_.levels[L][m_.levelPos[first] - 1]) : 0;
    int32_t g = m_.father[p] >= 0 ? m_.father[p] : m_.mother[p];
    // Replaces the parent by the first box listed as referring to the grandparent, so the
    // comparison uses the front of the parent's own siblings.
    if (g >= 0 && m_.referrerStart[g] < m_.referrerStart[g + 1])
      p = m_.referrerList[m_.referrerStart[g]];
    int32_t pl = gen(p);
    int64_t prevCentre = m_.levelPos[p] > 0 ? a_.centre(m_.levels[pl][m_.levelPos[p] - 1]) : 0;
    int64_t pc = a_.centre(p);
    int64_t shift = 0;
    // If the previous box ends at 300 and the parent's centre is 260, the shift is 40. Otherwise,
    // if the centre before the parent lies beyond the group's start, the group must clear that
    // centre. A missing neighbour counts as 0, where packing begins.
    if (pc < prevEnd)
      shift = prevEnd - pc;
    else if (prevCentre > s)
      shift = prevCentre - s;
    shift = narrow(shift, m_.overflow);
    if (shift == 0) return;
    shiftAncestry(m_.father[first], m_.mother[first], shift);
    moveSiblingGroup(first, shift);
    moveLaterNonSiblings(first, shift);
  }

  // Passes the deferred ancestor moves up, level by level.
  void finish() {
    if (regular_) {
      // Upwards from level 0, because what a box is owed goes on to its parents one level up and
      // must be complete before that level is handled.
      for (size_t L = 0; L < m_.levels.size(); ++L) {
        const std::vector<int32_t>& level = m_.levels[L];
        for (size_t k = 0; k < level.size(); ++k) {
          int32_t b = level[k];
          bool reference = k == 0 || !hasParent(b) || key(b) != key(level[k - 1]);
          if (reference)
            if (int64_t owed =
                    referencePending_->at(static_cast<int32_t>(L), static_cast<int32_t>(k)))
              for (int32_t p : {m_.father[b], m_.mother[b]})
                if (p >= 0) pending_[p] = AddOffset(pending_[p], owed, m_.overflow);
        }
        // Amounts are summed per pair before anything moves: two siblings owed 10 each make their
        // whole group move by 20, as two separate group moves would.
        std::unordered_map<uint64_t, int64_t> groupOwed;
        for (int32_t b : level) {
          int64_t owed = pending_[b];
          if (!owed) continue;
          pending_[b] = 0;
          if (hasParent(b))
            groupOwed[key(b)] = AddOffset(groupOwed[key(b)], owed, m_.overflow);
          else
            a_.move(b, owed);
          for (int32_t p : {m_.father[b], m_.mother[b]})
            if (p >= 0) pending_[p] = AddOffset(pending_[p], owed, m_.overflow);
        }
        for (auto& [k, owed] : groupOwed)
          for (int32_t j : buckets_[k]) a_.move(j, owed);
      }
      referencePending_ = std::make_unique<LevelShifts>(m_);
    }
    // Must come last: the moves above change stored positions, and the level offsets still have to
    // be added to them.
    a_.settle();
  }

  TreeModel& m_;
  Axis a_;
  int32_t groupCap_;
  bool regular_ = false;
  std::unordered_map<uint64_t, std::vector<int32_t>> buckets_;
  std::vector<std::vector<int32_t>> groups_;      // first position of each group
  std::vector<std::vector<int32_t>> startAfter_;  // next reference after a position
  std::vector<int64_t> pending_;                  // ancestor moves owed to a box and above
  std::unique_ptr<LevelShifts> referencePending_;
  std::vector<int32_t> excluded_;
};

// Packs the levels from 0 on with level 0 in front, then lets SiblingLayout adjust positions along
// each level. The places across the levels, X, stay as set here.
int siblings(TreeModel& m, bool columns) {
  if (columns) {
    TrimWidthsByLevel(m);
  } else {
    for (int32_t i = 0; i < m.n; ++i) m.w[i] = m.natural[i];
  }
  int32_t M = m.maxLevel;
  std::vector<int64_t> C = crossSizes(m, columns), X(C.size(), 0);
  for (int32_t L = 1; L <= M; ++L) X[L] = X[L - 1] + C[L - 1] + 36;
  for (int32_t L = 0; L <= M; ++L) {
    int64_t running = 0;
    for (int32_t i : m.levels[L]) {
      m.shape[i] = columns ? 1 : 2;
      if (columns) {
        m.x[i] = narrow(X[L], m.overflow);
        m.y[i] = narrow(running, m.overflow);
        running += int64_t{m.h[i]} + m.sd[i] + 4;
      } else {
        m.y[i] = narrow(X[L], m.overflow);
        m.x[i] = narrow(running, m.overflow);
        running += int64_t{m.w[i]} + m.sd[i] + 4;
      }
    }
  }
  SiblingLayout s(m, columns);
  return s.run(0);
}

// Runs one layout on the current document. An empty document or a failed validation is refused
// before any setting is changed.
template <class S, class F>
int runOnDocument(int levelLimit, uint16_t trim, uint16_t orientation, S steps, F routine) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kLayoutRefused;
  ListBinding lock(doc.boxes());
  TreeModel m;
  m.Load(doc.boxes(), doc.chartKind());
  std::string why = ValidateTreeForLayout(m, levelLimit);
  if (!why.empty()) {
    ReportLayoutRefusal(why.c_str());
    return kLayoutRefused;
  }
  // Copied before they are overwritten, because the range check below needs the earlier values.
  const uint16_t oldTrim = doc.trimMode(), oldOrientation = doc.orientation();
  doc.trimMode() = trim;
  doc.orientation() = orientation;
  ProgressScope progress(kProgressDrawingBoxes, steps(m), true);
  int result = routine(m);
  // A result out of range returns before Store, so these positions are not written to the chart's
  // boxes by it.
  if (result == kLayoutDone && LayoutOutOfRange(m, doc, oldTrim, oldOrientation))
    return kLayoutRefused;
  // A cancelled run is stored as well, with the moves made so far, but its lines are not routed.
  m.Store(doc.boxes());
  if (result == kLayoutDone) RouteAllLines();
  return result;
}

}  // namespace

namespace layout {
int HourglassTopToBottom(TreeModel& m, bool reverse) { return hourglass(m, false, reverse); }
int HourglassLeftToRight(TreeModel& m, bool reverse) { return hourglass(m, true, reverse); }
int SiblingsTopToBottom(TreeModel& m) { return siblings(m, false); }
int SiblingsLeftToRight(TreeModel& m) { return siblings(m, true); }
}  // namespace layout

int LayoutHourglassTopToBottom(bool reverse) {
  return runOnDocument(
      kLevelTableSize, 1, 1, [](const TreeModel& m) { return 2 * m.maxLevel; },
      [&](TreeModel& m) { return layout::HourglassTopToBottom(m, reverse); });
}

int LayoutHourglassLeftToRight(bool reverse) {
  return runOnDocument(
      kHourglassColumnLevels, 2, 3, [](const TreeModel& m) { return 2 * m.maxLevel; },
      [&](TreeModel& m) { return layout::HourglassLeftToRight(m, reverse); });
}

int LayoutSiblingsTopToBottom() {
  return runOnDocument(
      kLevelTableSize, 1, 1, [](const TreeModel& m) { return m.maxLevel; },
      [](TreeModel& m) { return layout::SiblingsTopToBottom(m); });
}

int LayoutSiblingsLeftToRight() {
  return runOnDocument(
      kLevelTableSize, 2, 3, [](const TreeModel& m) { return m.maxLevel; },
      [](TreeModel& m) { return layout::SiblingsLeftToRight(m); });
}

}  // namespace q
