/*
 * Places the boxes of a tree chart by rescanning the bound list for every question and writing the
 * coordinates straight into the records. An entry point binds the current document's boxes first,
 * because the helpers reach them through that binding, and then settles the widths, since centring
 * and spacing depend on them. Boxes are next placed one level at a time, and when two come too
 * close, or a box and its relatives are out of line, the difference is pushed through the linked
 * boxes. The sibling layouts also share one axis flag that must be set before their helpers run.
 */
#include "tree/oracle_layout.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "document/chart_doc.h"

namespace q::oracle {
namespace {

int32_t N() { return ListBoundCount(); }
BoxRecord B(int32_t i) { return BoxRecord(ListRecord(i)); }
int32_t narrow(int64_t v) { return static_cast<int32_t>(v); }
uint16_t kind() { return CurrentDoc().chartKind(); }

// Adds in unsigned 32-bit arithmetic, so a sum past the int32 range wraps instead of being
// undefined signed overflow. Only box i moves; relatives are the caller's concern.
void moveBy(int32_t i, int64_t dx, int64_t dy) {
  BoxRecord b = B(i);
  b.x() = static_cast<int32_t>(static_cast<uint32_t>(b.x()) + static_cast<uint32_t>(dx));
  b.y() = static_cast<int32_t>(static_cast<uint32_t>(b.y()) + static_cast<uint32_t>(dy));
}

// Gives 0 for an empty list as well as for a chart with level 0 alone, so level loops that start
// here still run once.
int32_t maxLevel() {
  int32_t M = 0;
  for (int32_t i = 0; i < N(); ++i) M = std::max<int32_t>(M, B(i).generation());
  return M;
}

// The width becomes that of the widest text line. Reading stops at the first zero width, so 40,
// 90, 0, 120 gives 90, and a box without text gets 0.
void naturalWidths() {
  for (int32_t i = 0; i < N(); ++i) {
    TextStyleRef t = B(i).textStyle();
    int32_t w = 0;
    for (int k = 0; k < kMaxTextLines && t.lineWidths(k) != 0; ++k)
      w = k == 0 ? t.lineWidths(k) : std::max<int32_t>(w, t.lineWidths(k));
    B(i).width() = w;
  }
}

// Widens each box to the widest one of its level. Two passes are needed, as the maximum must be
// complete before a width is overwritten. The level indexes the table directly, so it has to lie
// in 0 to 119.
void trimByLevel() {
  int32_t W[120] = {};
  for (int32_t i = 0; i < N(); ++i)
    W[B(i).generation()] = std::max(W[B(i).generation()], int32_t(B(i).width()));
  for (int32_t i = 0; i < N(); ++i) B(i).width() = W[B(i).generation()];
}

// Finds the midpoint of the rectangle around the relatives of box i and returns how many there
// were. In kinds 3 and 4 these are the parents; otherwise they are the children among the first n
// boxes, leaving out boxes with a spouse link. With none, both centres are 0 and so is the result,
// which callers use to choose a fallback position.
int centreOverRelatives(int32_t i, int32_t n, int64_t& cx, int64_t& cy) {
  std::vector<int32_t> rel;
  if (kind() == 3 || kind() == 4) {
    if (B(i).fatherLink() >= 0) rel.push_back(B(i).fatherLink());
    if (B(i).motherLink() >= 0) rel.push_back(B(i).motherLink());
  } else {
    for (int32_t j = 0; j < n; ++j)
      if (B(j).parentLink() == i && B(j).spouseLink() == -1) rel.push_back(j);
  }
  if (rel.empty()) return cx = cy = 0;
  int64_t l = B(rel[0]).x(), t = B(rel[0]).y(), r = l + B(rel[0]).width(),
          b = t + B(rel[0]).height();
  for (int32_t j : rel) {
    l = std::min<int64_t>(l, B(j).x());
    t = std::min<int64_t>(t, B(j).y());
    r = std::max<int64_t>(r, int64_t{B(j).x()} + B(j).width());
    b = std::max<int64_t>(b, int64_t{B(j).y()} + B(j).height());
  }
  // Halving the extent rather than the sum of the edges: relatives spanning 12 to 318 give 12 +
  // 306 / 2 = 165.
  cx = narrow(l + (r - l) / 2);
  cy = narrow(t + (b - t) / 2);
  return static_cast<int>(rel.size());
}

// Measures from the nearest earlier box in list order on level L, not the nearest on the page. The
// shadow and 3 points count as part of that box: one at x 12, 60 wide with shadow 2, ends at 77,
// so a box at 80 has gx 3. Without an earlier box the gaps stay unset, so test the result before
// reading them.
bool gapToPrevious(int32_t i, int32_t L, int64_t& gx, int64_t& gy) {
  for (int32_t j = i - 1; j >= 0; --j)
    if (B(j).generation() == L) {
      BoxRecord p = B(j), b = B(i);
      gx = narrow(int64_t{b.x()} - (int64_t{p.x()} + p.width() + p.shadowDepth() + 3));
      gy = narrow(int64_t{b.y()} - (int64_t{p.y()} + p.height() + p.shadowDepth() + 3));
      return true;
    }
  return false;
}

// Outside kind 7, or when box i lacks a parent, this moves one box only.
void moveBoxWithSiblings(int32_t i, int64_t dx, int64_t dy) {
  moveBy(i, dx, dy);
  int32_t f = B(i).fatherLink(), m = B(i).motherLink();
  if (kind() != 7 || f < 0 || m < 0) return;
  for (int32_t j = 0; j < N(); ++j) {
    if (j == i) continue;
    int32_t jf = B(j).fatherLink(), jm = B(j).motherLink();
    // One missing parent is tolerated, two are not. For parents 4 and 5, a box with father 4 and
    // no mother moves along, while one with father 4 and mother 6 stays.
    if ((jf >= 0 || jm >= 0) && (jf == -1 || jf == f) && (jm == -1 || jm == m)) moveBy(j, dx, dy);
  }
}

// Walks away from root through the links, upwards to parents in kinds 3, 4 and 7 and downwards to
// children otherwise. Root itself is not moved; callers have already done that. No visited marks
// are kept, so the links must be free of cycles, and a box reached along two paths moves once for
// each.
void shiftDescendants(int32_t root, bool spouse, int64_t dx, int64_t dy) {
  std::deque<int32_t> queue{root};
  while (!queue.empty()) {
    int32_t c = queue.front();
    queue.pop_front();
    if (kind() == 3 || kind() == 4 || kind() == 7) {
      for (int32_t a : {int32_t(B(c).fatherLink()), int32_t(B(c).motherLink())})
        if (a >= 0) {
          moveBoxWithSiblings(a, dx, dy);
          queue.push_back(a);
        }
      continue;
    }
    for (int32_t j = 0; j < N(); ++j)
      if (B(j).parentLink() == c) {
        moveBy(j, dx, dy);
        if (spouse && B(j).spouseALink() == j + 1) moveBy(j + 1, dx, dy);
        queue.push_back(j);
      }
  }
}

// Moves the relatives of later boxes on the level but not those boxes themselves. They are placed
// afterwards and take their position from the relatives moved here.
void shiftLaterSubtrees(int32_t i, int64_t dx, int64_t dy) {
  for (int32_t j = i + 1; j < N(); ++j)
    if (B(j).generation() == B(i).generation()) shiftDescendants(j, true, dx, dy);
}

}  // namespace

void Waterfall() {
  ListBinding lock(CurrentDoc().boxes());
  naturalWidths();
  int64_t y = 12;
  for (int32_t i = 0; i < N(); ++i) {
    B(i).lineShape() = 0;
    // Indents by level, so level 2 starts at 2 * 36 + 12 = 84, while y runs on through the list
    // regardless of level.
    B(i).x() = narrow(int64_t{B(i).generation()} * 36 + 12);
    B(i).y() = narrow(y);
    y += B(i).height() + 12;
  }
}

int TopToBottom() {
  ListBinding lock(CurrentDoc().boxes());
  naturalWidths();
  int32_t H = 0;
  for (int32_t i = 0; i < N(); ++i) H = std::max<int32_t>(H, B(i).height());
  int64_t P = int64_t{H} + 48;
  // Deepest level first, because a box is centred over relatives that must already have their
  // places.
  for (int32_t L = maxLevel(); L >= 0; --L) {
    int32_t y = narrow(L * P + 12);
    int64_t runx = 12;
    for (int32_t i = 0; i < N(); ++i) {
      if (B(i).generation() != L) continue;
      B(i).lineShape() = 2;
      int64_t cx, cy;
      B(i).x() = centreOverRelatives(i, N(), cx, cy) ? narrow(cx - B(i).width() / 2) : narrow(runx);
      B(i).y() = y;
      int64_t gx, gy;
      // At least 12 points are wanted beyond the shadow allowance. With gx 3, g is -9, so the box,
      // its relatives and those of later boxes all go 9 to the right, which keeps the finished
      // levels centred and in order.
      if (gapToPrevious(i, L, gx, gy) && gx - 12 < 0) {
        int64_t g = gx - 12;
        B(i).x() = narrow(B(i).x() - g);
        shiftDescendants(i, false, -g, 0);
        shiftLaterSubtrees(i, -g, 0);
      }
      runx = int64_t{B(i).x()} + B(i).width() + 12;
    }
  }
  return 0;
}

int LeftToRight() {
  ListBinding lock(CurrentDoc().boxes());
  naturalWidths();
  trimByLevel();
  int32_t M = maxLevel();
  int64_t W[120] = {};
  for (int32_t i = 0; i < N(); ++i)
    W[B(i).generation()] =
        std::max<int64_t>(W[B(i).generation()], int64_t{B(i).width()} + B(i).shadowDepth());
  W[0] += 30;
  // Turns column widths into running right edges with 30 points between columns. Widths of 60 and
  // 80 give W[0] = 90 and W[1] = 80 + 90 + 30 = 200, so level 1 starts at 90 and level 2 at 200.
  for (int32_t L = 1; L <= M; ++L) W[L] = W[L] + W[L - 1] + 30;
  int result = 0;
  for (int32_t L = M; L >= 0 && result == 0; --L) {
    int64_t runy = 12;
    for (int32_t i = 0; i < N() && result == 0; ++i) {
      if (B(i).generation() != L) continue;
      B(i).lineShape() = 1;
      int64_t cx, cy;
      B(i).y() =
          centreOverRelatives(i, N(), cx, cy) ? narrow(cy - B(i).height() / 2) : narrow(runy);
      B(i).x() = L > 0 ? narrow(W[L - 1]) : 0;
      int64_t gx, gy;
      if (gapToPrevious(i, L, gx, gy) && gy < 0) {
        B(i).y() = narrow(B(i).y() - gy);
        // A negative coordinate ends both loops with result 2, but only after the shifts below
        // have been made for this box.
        if (B(i).x() < 0 || B(i).y() < 0) result = 2;
        shiftDescendants(i, false, 0, -gy);
        shiftLaterSubtrees(i, 0, -gy);
      }
      runy = int64_t{B(i).y()} + B(i).height() + B(i).shadowDepth() + 3;
    }
  }
  if (N() > 0) {
    BoxRecord b = B(0);
    // Box 1 is not compared. Touching edges count as a hit, and the first hit moves box 0 left by
    // its width plus 12, once.
    for (int32_t j = 2; j < N(); ++j) {
      BoxRecord o = B(j);
      if (int64_t{o.x()} + o.width() >= b.x() && o.x() <= int64_t{b.x()} + b.width() &&
          int64_t{o.y()} + o.height() >= b.y() && o.y() <= int64_t{b.y()} + b.height()) {
        b.x() = narrow(int64_t{b.x()} - (int64_t{b.width()} + 12));
        break;
      }
    }
  }
  return result;
}

void LeftToRightCompact() {
  ListBinding lock(CurrentDoc().boxes());
  naturalWidths();
  trimByLevel();
  int32_t M = maxLevel();
  int32_t smax = 0;
  for (int32_t i = 0; i < N(); ++i)
    smax = std::max<int32_t>(smax, B(i).height() + B(i).shadowDepth());
  // The slot height of the deepest level. Unsigned, so that the doubling for each level further up
  // wraps on overflow.
  uint32_t S = static_cast<uint32_t>(smax) + 2;
  int64_t W[120] = {};
  for (int32_t i = 0; i < N(); ++i)
    W[B(i).generation()] =
        std::max<int64_t>(W[B(i).generation()], int64_t{B(i).width()} + B(i).shadowDepth());
  for (int32_t L = 1; L <= M; ++L) W[L] = W[L] + W[L - 1] + 18;
  uint32_t offset = 0;
  for (int32_t L = M; L >= 0; --L) {
    for (int32_t i = 0; i < N(); ++i) {
      if (B(i).generation() != L) continue;
      if (L == M) {
        B(i).lineShape() = 0;
        // Cleared only now, after smax and the column widths have taken this shadow into account.
        B(i).shadowDepth() = 0;
      } else {
        B(i).lineShape() = 1;
      }
      // The sequence number picks the slot. With S 22 the deepest level sits at 0, 22, 44; one
      // level up S is 44 and the offset 11, giving 11 and 55, each midway between its two slots
      // below.
      B(i).y() =
          static_cast<int32_t>(S * (static_cast<uint32_t>(int32_t(B(i).sequence())) - 1u) + offset);
      B(i).x() = L > 0 ? narrow(W[L - 1]) : 0;
    }
    offset += S / 2;
    S *= 2;
  }
}

// --- hourglass ------------------------------------------------------------

namespace {

// Collects whole stretches of levels rather than single children: from the first child of c
// onwards, every later box on that child's level is marked and searched in turn. Marking before
// moving ensures that each box shifts once, however often it is reached.
void shiftChildGroup(int32_t root, int64_t dx, int64_t dy) {
  std::vector<char> marked(N(), 0);
  std::deque<int32_t> queue{root};
  while (!queue.empty()) {
    int32_t c = queue.front();
    queue.pop_front();
    // Stands for no child found yet, so nothing is marked before the first child in the list.
    int32_t E = -100000;
    for (int32_t j = 0; j < N(); ++j) {
      if (B(j).parentLink() == c) E = B(j).generation();
      if (B(j).generation() == E && !marked[j] && j != root) {
        marked[j] = 1;
        queue.push_back(j);
      }
    }
  }
  for (int32_t j = 0; j < N(); ++j)
    if (marked[j]) moveBy(j, dx, dy);
}

// Lays every level out as a plain run first, then aligns boxes with their relatives. Reverse
// changes only which end level 0 is on.
int hourglass(bool columns, bool reverse) {
  ListBinding lock(CurrentDoc().boxes());
  naturalWidths();
  if (columns) trimByLevel();
  int32_t M = maxLevel();
  if (!columns) {
    int32_t H = 0;
    for (int32_t i = 0; i < N(); ++i) H = std::max<int32_t>(H, B(i).height());
    int64_t P = int64_t{H} + 48;
    for (int32_t L = M; L >= 0; --L) {
      int32_t y = narrow(reverse ? L * P + 12 : 12 + (M - L) * P);
      int64_t runx = 12;
      for (int32_t i = 0; i < N(); ++i) {
        if (B(i).generation() != L) continue;
        B(i).lineShape() = 2;
        B(i).x() = narrow(runx);
        B(i).y() = y;
        runx = int64_t{B(i).x()} + B(i).width() + 12;
      }
    }
  } else {
    int64_t C[120] = {}, X[120] = {};
    for (int32_t i = 0; i < N(); ++i)
      C[B(i).generation()] =
          std::max<int64_t>(C[B(i).generation()], int64_t{B(i).width()} + B(i).shadowDepth());
    if (!reverse)
      for (int32_t L = 1; L <= M; ++L) X[L] = X[L - 1] + C[L - 1] + 36;
    else
      for (int32_t L = M - 1; L >= 0; --L) X[L] = X[L + 1] + C[L + 1] + 36;
    for (int32_t L = M; L >= 0; --L) {
      int64_t runy = 12;
      for (int32_t i = 0; i < N(); ++i) {
        if (B(i).generation() != L) continue;
        B(i).lineShape() = 1;
        B(i).x() = narrow(X[L]);
        B(i).y() = narrow(runy);
        runy = int64_t{B(i).y()} + B(i).height() + B(i).shadowDepth() + 4;
      }
    }
  }
  // Upwards from level 1. Corrections only push to higher coordinates, so boxes keep their order.
  // With a box centred on 40 and its relatives on 100, the box and the later ones of its level
  // move 60; with the relatives on 30, the group below moves 10 instead.
  for (int32_t L = 1; L <= M; ++L) {
    for (int32_t i = 0; i < N(); ++i) {
      if (B(i).generation() != L) continue;
      int64_t bc =
          columns ? int64_t{B(i).y()} + B(i).height() / 2 : int64_t{B(i).x()} + B(i).width() / 2;
      int64_t cx, cy;
      if (!centreOverRelatives(i, N(), cx, cy)) continue;
      int64_t d = (columns ? cy : cx) - bc;
      if (d > 0) {
        for (int32_t j = i; j < N(); ++j)
          if (B(j).generation() == L) moveBy(j, columns ? 0 : d, columns ? d : 0);
      } else {
        shiftChildGroup(i, columns ? 0 : -d, columns ? -d : 0);
      }
    }
  }
  return 0;
}

// --- pedigree with siblings -------------------------------------------------

bool vertical;  // the axis of the alignment: y in the column layout
int64_t at(int32_t i) { return vertical ? B(i).y() : B(i).x(); }
int64_t size(int32_t i) { return vertical ? B(i).height() : B(i).width(); }
void move(int32_t i, int64_t d) { moveBy(i, vertical ? 0 : d, vertical ? d : 0); }
int32_t F(int32_t i) { return B(i).fatherLink(); }
int32_t Mo(int32_t i) { return B(i).motherLink(); }

// Finds the k-th run, counted from 0, of boxes on level L with equal father and mother. Boxes of
// other levels in between do not break a run, but one with other parents on the same level does.
// If there is no such run, the result is false and first and last are -1.
bool findSiblingGroup(int32_t L, int32_t k, int32_t& first, int32_t& last) {
  int32_t g = -1, prev = -1;
  first = last = -1;
  for (int32_t i = 0; i < N(); ++i) {
    if (B(i).generation() != L) continue;
    if (prev < 0 || F(i) != F(prev) || Mo(i) != Mo(prev)) {
      if (g == k) return true;
      ++g;
      if (g == k) first = i;
    }
    if (g == k) last = i;
    prev = i;
  }
  return g == k;
}

// Takes all boxes with the same two parents, wherever they are listed. A box without parents moves
// alone, although findSiblingGroup joins such neighbours into one run.
void moveSiblingGroup(int32_t i, int64_t d) {
  move(i, d);
  if (F(i) < 0 && Mo(i) < 0) return;
  for (int32_t j = 0; j < N(); ++j)
    if (j != i && F(j) == F(i) && Mo(j) == Mo(i)) move(j, d);
}

// One shared parent is enough to be left out here, unlike in moveSiblingGroup, which asks for
// both.
void moveLaterNonSiblings(int32_t i, int64_t d) {
  for (int32_t j = i + 1; j < N(); ++j) {
    if (B(j).generation() != B(i).generation()) continue;
    if ((F(j) >= 0 && F(j) == F(i)) || (Mo(j) >= 0 && Mo(j) == Mo(i))) continue;
    move(j, d);
  }
}

// Moves box i with its siblings, then every generation above in the same way. An ancestor reached
// along two lines moves twice.
void moveAncestors(int32_t i, int64_t d) {
  std::deque<int32_t> queue{i};
  while (!queue.empty()) {
    int32_t c = queue.front();
    queue.pop_front();
    if (F(c) >= 0) queue.push_back(F(c));
    if (Mo(c) >= 0) queue.push_back(Mo(c));
    moveSiblingGroup(c, d);
  }
}

// Acts once for each later run, since moveAncestors already takes the run's siblings along. Boxes
// without parents each count as a run of their own.
void moveLaterGroupsAncestry(int32_t i, int64_t d) {
  int32_t ref = i;
  for (int32_t j = i + 1; j < N(); ++j) {
    if (B(j).generation() != B(i).generation()) continue;
    if ((F(j) < 0 && Mo(j) < 0) || F(j) != F(ref) || Mo(j) != Mo(ref)) {
      ref = j;
      moveAncestors(j, d);
    }
  }
}

void shiftAncestry(int32_t f, int32_t m, int64_t d) {
  if (f >= 0) moveAncestors(f, d);
  if (m >= 0) moveAncestors(m, d);
  // Starting after the mother keeps her run from being moved a second time when she is listed
  // after the father.
  if (m >= 0)
    moveLaterGroupsAncestry(m, d);
  else if (f >= 0)
    moveLaterGroupsAncestry(f, d);
}

// Keeps the lines to a group's parents from crossing those of the group before it, by moving the
// group and its ancestry on together.
void avoidCrossing(int32_t first) {
  if (first < 1 || (F(first) < 0 && Mo(first) < 0)) return;
  int32_t p = F(first) >= 0 ? F(first) : Mo(first);
  int64_t s = at(first), prevEnd = 0;
  for (int32_t j = first - 1; j >= 0; --j)
    if (B(j).generation() == B(first).generation()) {
      prevEnd = at(j) + size(j);
      break;
    }
  // Replaces p by the first listed child of the same grandparent, so that the box before it
  // belongs to another family.
  int32_t g = F(p) >= 0 ? F(p) : Mo(p);
  if (g >= 0)
    for (int32_t j = 0; j < N(); ++j)
      if (F(j) == g || Mo(j) == g) {
        p = j;
        break;
      }
  int64_t prevCentre = 0;
  for (int32_t j = p - 1; j >= 0; --j)
    if (B(j).generation() == B(p).generation()) {
      prevCentre = at(j) + size(j) / 2;
      break;
    }
  int64_t pc = at(p) + size(p) / 2;
  // The parent's centre must not lie before the end of the previous group: pc 40 and prevEnd 100
  // give 60. Failing that, the group must not start before the previous parent's centre:
  // prevCentre 90 and s 70 give 20.
  int64_t shift = pc < prevEnd ? prevEnd - pc : prevCentre > s ? prevCentre - s : 0;
  if (shift == 0) return;
  shiftAncestry(F(first), Mo(first), shift);
  moveSiblingGroup(first, shift);
  moveLaterNonSiblings(first, shift);
}

int siblings(bool columns) {
  ListBinding lock(CurrentDoc().boxes());
  vertical = columns;
  // The column layout works from the widths already in the records and does not measure the text
  // again.
  if (columns)
    trimByLevel();
  else
    naturalWidths();
  int32_t M = maxLevel();
  int64_t C[120] = {}, X[120] = {};
  for (int32_t i = 0; i < N(); ++i) {
    int64_t c = int64_t{columns ? B(i).width() : B(i).height()} + B(i).shadowDepth();
    C[B(i).generation()] = std::max(C[B(i).generation()], c);
  }
  for (int32_t L = 1; L <= M; ++L) X[L] = X[L - 1] + C[L - 1] + 36;
  for (int32_t L = 0; L <= M; ++L) {
    int64_t run = 0;
    for (int32_t i = 0; i < N(); ++i) {
      if (B(i).generation() != L) continue;
      B(i).lineShape() = columns ? 1 : 2;
      if (columns) {
        B(i).x() = narrow(X[L]);
        B(i).y() = narrow(run);
        run += int64_t{B(i).height()} + B(i).shadowDepth() + 4;
      } else {
        B(i).y() = narrow(X[L]);
        B(i).x() = narrow(run);
        run += int64_t{B(i).width()} + B(i).shadowDepth() + 4;
      }
    }
  }
  int32_t cap = columns ? 2000 : 1000;
  // Parents sit one level deeper, so the deepest level has nothing to align with and is skipped.
  for (int32_t L = M - 1; L >= 0; --L) {
    for (int32_t k = 0; k < cap; ++k) {
      int32_t first, last;
      if (!findSiblingGroup(L, k, first, last)) break;
      int32_t f = F(first), m = Mo(first);
      if (f < 0 && m < 0) continue;
      int64_t gt = at(first), gb = at(last) + size(last);
      int64_t pt, pb;
      if (f >= 0 && m >= 0) {
        pt = std::min(at(f), at(m));
        pb = std::max(at(f) + size(f), at(m) + size(m));
      } else {
        int32_t p = f >= 0 ? f : m;
        pt = at(p);
        pb = at(p) + size(p);
      }
      // A group over 0 to 100 with parents over 20 to 40 gives 50 - 30 = 20, and the ancestry
      // moves on by 20. A negative difference moves the group and later non-siblings instead, so
      // both cases push forwards.
      int64_t delta = (gt + (gb - gt) / 2) - (pt + (pb - pt) / 2);
      if (delta > 0) {
        shiftAncestry(f, m, delta);
      } else {
        moveSiblingGroup(first, -delta);
        moveLaterNonSiblings(first, -delta);
      }
      avoidCrossing(first);
    }
  }
  return 0;
}

}  // namespace

int HourglassTopToBottom(bool reverse) { return hourglass(false, reverse); }
int HourglassLeftToRight(bool reverse) { return hourglass(true, reverse); }
int SiblingsTopToBottom() { return siblings(false); }
int SiblingsLeftToRight() { return siblings(true); }

}  // namespace q::oracle
