/*
 * Moves, adds and deletes boxes of the current document's chart, taking along the boxes that
 * depend on them. A drag saves an undo record, moves the boxes, tests their new places, and then
 * either plays the record back or keeps it and routes the lines again. The overlap tests work on a
 * copy of the rectangles taken when they are called, so new positions must be stored first. Boxes
 * refer to each other by list index; a removal therefore has to renumber the links of the
 * remaining boxes and the source box.
 */
#include "tree/box_edit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "foundation/string_table.h"
#include "render/render_pass.h"
#include "tree/adjust.h"
#include "tree/layout_hooks.h"
#include "tree/line_routing.h"
#include "tree/tree_model.h"
#include "tree/undo.h"

namespace q {
namespace {

// 64-bit fields, so that x + w of two large 32-bit values cannot overflow in the tests below.
struct Rect64 {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

// Both ends are inclusive, so boxes that share just an edge count as touching: a box from x 0 to
// 10 touches one starting at 10, but not one starting at 11.
bool touches(const Rect64& j, const Rect64& b) {
  return j.x + j.w >= b.x && j.x <= b.x + b.w && j.y + j.h >= b.y && j.y <= b.y + b.h;
}

// The lowest coordinate a box may have is 1; 0 is already off the chart.
bool offChart(const Rect64& b) { return b.x < 1 || b.y < 1; }

std::vector<Rect64> loadRects() {
  std::vector<Rect64> r;
  ChartDocRef d = CurrentDoc();
  if (!d) return r;
  ListBinding bound(d.boxes());
  // One entry per list index, even for a box that yields no pointer. Such an entry stays all zero,
  // which keeps the indexes in step and cannot touch a box lying at 1 or beyond.
  r.resize(static_cast<size_t>(std::max(bound.count(), 0)));
  for (int32_t i = 0; i < bound.count(); ++i)
    if (uint8_t* p = bound[i]) {
      BoxRecord b(p);
      r[i] = {b.x(), b.y(), b.width(), b.height()};
    }
  return r;
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Rounds down for a positive b, where plain division rounds towards zero: with b = 16, -1 gives -1
// and -17 gives -2. Cells left of or above 0 thus have the same size as the others.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A uniform grid over the boxes, so that each overlap question looks only at
// the boxes near the one asked about.
class OverlapGrid {
 public:
  // Keeps a reference to rects, which must outlive the grid. The cells are filled once here, so a
  // rectangle that moves afterwards is found only through its old cells.
  explicit OverlapGrid(const std::vector<Rect64>& rects) : rects_(rects) {
    int64_t sum = 0;
    for (const Rect64& r : rects) sum += std::max<int64_t>(std::max(r.w, r.h), 1);
    // A cell is twice the average longer side, held between 16 and 2^24. With boxes 100 wide and
    // 40 high it is 200, so a box lies in at most four cells and a cell lists few boxes.
    cell_ = rects.empty() ? 1 : std::clamp<int64_t>(2 * sum / int64_t(rects.size()), 16, 1 << 24);
    for (int32_t j = 0; j < static_cast<int32_t>(rects.size()); ++j) {
      const Rect64& r = rects[j];
      // The far edge is included, as in touches(). With cells of 200, a box from 100 to 200 is
      // entered in cells 0 and 1, so a neighbour starting at 200 still finds it.
      int64_t cx0 = floorDiv(r.x, cell_), cx1 = floorDiv(r.x + r.w, cell_);
      int64_t cy0 = floorDiv(r.y, cell_), cy1 = floorDiv(r.y + r.h, cell_);
      // Odd shapes and very large boxes are checked against every question.
      if (r.w < 0 || r.h < 0 || (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 16) {
        big_.push_back(j);
        continue;
      }
      for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) cells_[key(cx, cy)].push_back(j);
    }
  }

  // Whether box b overlaps a box j >= first other than self.
  bool any(const Rect64& b, int32_t self, int32_t first) const {
    // A box listed in several cells may be tested more than once; that costs time but cannot
    // change the answer.
    auto hit = [&](int32_t j) { return j >= first && j != self && touches(rects_[j], b); };
    for (int32_t j : big_)
      if (hit(j)) return true;
    // A negative size gives no usable cell range, so every rectangle is tried instead.
    if (b.w < 0 || b.h < 0) return linear(hit);
    int64_t cx0 = floorDiv(b.x, cell_), cx1 = floorDiv(b.x + b.w, cell_);
    int64_t cy0 = floorDiv(b.y, cell_), cy1 = floorDiv(b.y + b.h, cell_);
    // Beyond 4096 cells, looking up each one is given up for a plain pass over the boxes.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 4096) return linear(hit);
    for (int64_t cy = cy0; cy <= cy1; ++cy)
      for (int64_t cx = cx0; cx <= cx1; ++cx) {
        auto it = cells_.find(key(cx, cy));
        if (it == cells_.end()) continue;
        for (int32_t j : it->second)
          if (hit(j)) return true;
      }
    return false;
  }

 private:
  template <class F>
  bool linear(F hit) const {
    for (int32_t j = 0; j < static_cast<int32_t>(rects_.size()); ++j)
      if (hit(j)) return true;
    return false;
  }
  // Packs both cell numbers into one key. With cells of at least 16, numbers derived from 32-bit
  // positions and sizes fit in 32 bits each, negative ones included, so different cells get
  // different keys.
  static uint64_t key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }
  const std::vector<Rect64>& rects_;
  int64_t cell_ = 1;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
  std::vector<int32_t> big_;
};

// Tests one box against those from index first onwards, with the edge test taking precedence over
// an overlap. Without a grid it runs through the list, which gives the same answer. An index out
// of range counts as no overlap.
int overlapsFrom(const std::vector<Rect64>& rects, const OverlapGrid* grid, int32_t self,
                 int32_t first, bool edge) {
  if (self < 0 || self >= static_cast<int32_t>(rects.size())) return kNoOverlap;
  const Rect64& b = rects[self];
  if (edge && offChart(b)) return kOffChart;
  if (grid) return grid->any(b, self, first) ? kOverlap : kNoOverlap;
  for (int32_t j = std::max(first, 0); j < static_cast<int32_t>(rects.size()); ++j)
    if (j != self && touches(rects[j], b)) return kOverlap;
  return kNoOverlap;
}

EditBoxDialogFn g_editBox = nullptr;

// An index out of range or a box without a pointer counts as level 0.
int16_t generationOf(ListHandle list, int32_t i) {
  ListBinding bound(list);
  uint8_t* p = i >= 0 && i < bound.count() ? bound[i] : nullptr;
  return p ? BoxRecord(p).generation() : int16_t{0};
}

// A Global drag of the chart's top box moves the whole chart (the first box,
// or in an Enhanced Hourglass any box of the top level).
bool movesWholeChart(ChartDocRef d, int32_t i, int mode) {
  if (mode != kDragGlobal) return false;
  if (d.chartKind() == kEnhancedHourglass) return generationOf(d.boxes(), i) == d.maxGeneration();
  return i == 0;
}

// Why the boxes of a chart that has never been laid out cannot be moved.
std::string notLaidOutReason(ChartDocRef d) {
  // A fault that the tree check finds is reported first, since it is the more specific reason; the
  // general advice is given only when the check has nothing to say.
  TreeModel m;
  m.Load(d.boxes(), d.chartKind());
  std::string why = ValidateTreeForLayout(m);
  if (!why.empty()) return why;
  return "Choose a layout in the Tree menu first.";
}

// Needed after deletions, which can empty the highest levels. The search starts at 0, so an empty
// chart gets 0. The caller makes sure that there is a document.
void recomputeMaxGeneration() {
  ChartDocRef d = CurrentDoc();
  ListBinding bound(d.boxes());
  int32_t top = 0;
  for (int32_t i = 0; i < bound.count(); ++i)
    if (uint8_t* p = bound[i]) top = std::max<int32_t>(top, BoxRecord(p).generation());
  d.maxGeneration() = static_cast<uint16_t>(top);
}

// parentLink, spouseLink, spouseALink, fatherLink, motherLink.
constexpr size_t kLinkOffsets[] = {168, 172, 176, 180, 184};

// Translates an old index into the one after the removal. removedBefore[link] counts the removed
// boxes below link: with boxes 1 and 3 removed, a link to 4 becomes 2 and a link to 3 becomes -1.
// Negative links and links beyond the list pass through unchanged.
int32_t remapLink(int32_t link, const std::vector<int32_t>& removedBefore,
                  const std::vector<uint8_t>& marked) {
  if (link < 0 || link >= static_cast<int32_t>(marked.size())) return link;
  if (marked[link]) return -1;
  return link - removedBefore[link];
}

}  // namespace

// --- overlap tests ------------------------------------------------------

int OverlapsFrom(int32_t self, int32_t first, bool edge) {
  // No grid for a single question: building one visits every box, just as the plain pass does.
  std::vector<Rect64> rects = loadRects();
  return overlapsFrom(rects, nullptr, self, first, edge);
}

int AnyOverlap(bool edge) {
  std::vector<Rect64> rects = loadRects();
  OverlapGrid grid(rects);
  // Starting at i + 1 looks at each pair once. Only a real overlap counts for the result; a box
  // beyond the edge is not reported.
  for (int32_t i = 0; i < static_cast<int32_t>(rects.size()); ++i)
    if (overlapsFrom(rects, &grid, i, i + 1, edge) == kOverlap) return 1;
  return 0;
}

// Returns the first non-zero result among the level's boxes, which may be an overlap or a box off
// the chart. The comparison starts at index 1, so box 0 can be tested as a member but is not an
// obstacle to others.
int LevelOverlaps(int32_t level) {
  ChartDocRef d = CurrentDoc();
  if (!d) return 0;
  std::vector<Rect64> rects = loadRects();
  std::vector<int32_t> members;
  {
    ListBinding bound(d.boxes());
    for (int32_t i = 0; i < bound.count(); ++i)
      if (uint8_t* p = bound[i]; p && BoxRecord(p).generation() == level) members.push_back(i);
  }
  OverlapGrid grid(rects);
  for (int32_t i : members)
    if (int r = overlapsFrom(rects, &grid, i, 1, true)) return r;
  return 0;
}

// Follows the boxes that a Branch drag takes along and returns the first non-zero result. Box i
// itself is marked as tested from the start, so the caller has to test it separately, as DragBox
// does.
int BranchOverlaps(int32_t i) {
  ChartDocRef d = CurrentDoc();
  if (!d) return 0;
  TreeModel m;
  m.Load(d.boxes(), d.chartKind());
  if (i < 0 || i >= m.n) return 0;
  std::vector<Rect64> rects = loadRects();
  OverlapGrid grid(rects);
  // Boxes are marked as they are reached, so links that loop end the walk;
  // a box is tested once however many ways lead to it.
  std::vector<int32_t> queue{i};
  // Two marks, because a sibling is tested without being walked from; it may still be reached
  // later as an ancestor and must then be queued.
  std::vector<uint8_t> walked(m.n, 0), tested(m.n, 0);
  walked[i] = tested[i] = 1;
  auto test = [&](int32_t j) {
    if (tested[j]) return 0;
    tested[j] = 1;
    return overlapsFrom(rects, &grid, j, 1, true);
  };
  auto walk = [&](int32_t j) {
    if (j < 0 || walked[j]) return 0;
    walked[j] = 1;
    queue.push_back(j);
    return test(j);
  };
  if (!m.ancestorWalk()) {
    // The queue grows inside the loop, so it is read by index; an iterator would become invalid
    // when the vector reallocates.
    for (size_t head = 0; head < queue.size(); ++head) {
      int32_t c = queue[head];
      for (int32_t k = m.childStart[c]; k < m.childStart[c + 1]; ++k)
        if (int r = walk(m.childList[k])) return r;
    }
    return 0;
  }
  // The pedigree kinds drag the box's ancestors; in Pedigree with Siblings
  // each of them takes its full siblings along (MoveBoxWithSiblings).
  const bool siblings = d.chartKind() == kPedigreeWithSiblings;
  // A missing parent, -1, is packed as 0xFFFFFFFF and so has keys of its own, distinct from every
  // real index.
  auto pair = [](int32_t f, int32_t mo) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32) | static_cast<uint32_t>(mo);
  };
  std::unordered_map<uint64_t, std::vector<int32_t>> byParents;
  if (siblings)
    for (int32_t j = 0; j < m.n; ++j)
      if (m.father[j] >= 0 || m.mother[j] >= 0)
        byParents[pair(m.father[j], m.mother[j])].push_back(j);
  // Applies only to a box with both parents known. With father 3 and mother 4 it takes the boxes
  // whose parents are (3, 4), (3, none) or (none, 4); one with parents (3, 5) is left out.
  auto siblingsOf = [&](int32_t c) {
    if (!siblings || m.father[c] < 0 || m.mother[c] < 0) return 0;
    for (uint64_t key :
         {pair(m.father[c], m.mother[c]), pair(m.father[c], -1), pair(-1, m.mother[c])}) {
      auto it = byParents.find(key);
      if (it == byParents.end()) continue;
      for (int32_t j : it->second)
        if (int r = test(j)) return r;
    }
    return 0;
  };
  if (int r = siblingsOf(i)) return r;
  for (size_t head = 0; head < queue.size(); ++head) {
    int32_t c = queue[head];
    for (int32_t parent : {m.father[c], m.mother[c]}) {
      // Skipping walked parents here, and not just in walk(), also saves looking up their siblings
      // a second time.
      if (parent < 0 || walked[parent]) continue;
      if (int r = walk(parent)) return r;
      if (int r = siblingsOf(parent)) return r;
    }
  }
  return 0;
}

// --- moving -----------------------------------------------------------

void SnapDragToAxis(int32_t& dx, int32_t& dy) {
  // Drops the smaller part of a nearly straight drag when it is under 12: (5, 40) becomes (0, 40),
  // while (15, 40) and (10, 10) stay as they are. The absolute values are 64-bit because
  // -INT32_MIN does not fit in 32 bits.
  int64_t ax = dx < 0 ? -int64_t{dx} : dx, ay = dy < 0 ? -int64_t{dy} : dy;
  if (ax == 0 || ay == 0 || ax == ay) return;
  if (ax < ay) {
    if (ax < 12) dx = 0;
  } else if (ay < 12) {
    dy = 0;
  }
}

void NormalizeChartPositions(MemHandle undoRecord) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  // Starting from 0 means that only negative coordinates can cause a shift; a chart already clear
  // of the edges is never pulled back towards them.
  int64_t minX = 0, minY = 0;
  auto take = [&](int64_t x, int64_t y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
  };
  auto overList = [&](ListHandle list) {
    if (!list) return;
    ListBinding bound(list);
    // The position lies at bytes 4 and 8 in all the record kinds read here, so one reader serves
    // boxes, events, captions and pictures.
    for (int32_t i = 0; i < bound.count(); ++i)
      if (uint8_t* p = bound[i]) take(rdI32(p, 4), rdI32(p, 8));
  };
  if (IsTimelineKind(d.chartKind())) {
    if (MemHandle t = d.timeline())
      if (uint8_t* p = MemLock(t)) {
        take(TimelineHeader(p).x(), TimelineHeader(p).y());
        MemUnlock(t);
      }
    overList(d.events());
  } else {
    overList(d.boxes());
  }
  overList(d.captions());
  overList(d.pictures());
  if (minX >= 0 && minY >= 0) return;
  // The leftmost and topmost objects end at coordinate 1.
  if (minX != 0) minX -= 1;
  if (minY != 0) minY -= 1;
  // An object at -30 gives minX = -31 and dx = 31, which puts it at 1. An axis without negative
  // positions gets a shift of 0.
  int32_t dx = static_cast<int32_t>(std::min<int64_t>(-minX, INT32_MAX));
  int32_t dy = static_cast<int32_t>(std::min<int64_t>(-minY, INT32_MAX));
  MoveAllObjects(dx, dy);
  // The undo record was taken before this shift and has to be told of it, or undoing would not
  // account for the extra distance.
  NoteUndoChartShift(undoRecord, dx, dy);
  // The timeline header takes the same shift as the events, so that they keep their places
  // relative to it.
  if (IsTimelineKind(d.chartKind()))
    if (MemHandle t = d.timeline())
      if (uint8_t* p = MemLock(t)) {
        TimelineHeader h(p);
        h.x() = h.x() + dx;
        h.y() = h.y() + dy;
        MemUnlock(t);
      }
}

// Carries out the move without overlap test, undo record or line routing; DragBox adds those.
// Global works on the whole chart and a plain Single drag writes to the one record, while the
// other cases change a loaded model that is stored at the end.
void MoveByDragMode(int32_t i, bool tree, int mode, int32_t dx, int32_t dy, bool shift) {
  ChartDocRef d = CurrentDoc();
  if (!d || i < 0 || i >= ListCount(d.boxes())) return;
  uint16_t kind = d.chartKind();
  // Outside a tree, all kinds but the timeline ones allow moving just the one box.
  if (!tree && !IsTimelineKind(kind)) mode = kDragSingle;
  bool hourglass = kind == kEnhancedHourglass;
  if (mode == kDragGlobal) {
    if (movesWholeChart(d, i, mode))
      MoveAllObjects(dx, dy);
    else
      Spread(dx, dy);
    return;
  }
  if (mode == kDragSingle && !shift) {
    ListBinding bound(d.boxes());
    if (uint8_t* p = bound[i]) {
      BoxRecord b(p);
      b.x() = clamp32(int64_t{b.x()} + dx);
      b.y() = clamp32(int64_t{b.y()} + dy);
    }
    return;
  }
  // Single with Shift and the modes that involve several boxes need the links and levels, hence
  // the model.
  TreeModel m;
  m.Load(d.boxes(), kind);
  switch (mode) {
    case kDragSingle: m.MoveBoxWithSiblings(i, dx, dy); break;
    case kDragBranch:
      m.MoveBoxWithSiblings(i, dx, dy);
      m.ShiftDescendants(i, true, dx, dy);
      break;
    case kDragGeneration:
      for (int32_t j = 0; j < m.n; ++j)
        if (m.gen[j] == m.gen[i]) m.MoveBy(j, dx, dy);
      break;
    case kDragGenerationPlus:
      // An Enhanced Hourglass takes the levels up to and including the box's own, the other kinds
      // those from it upwards. With the box on level 2, that is levels 2, 1, 0 and below in the
      // first case and 2, 3, 4 and so on in the second.
      for (int32_t j = 0; j < m.n; ++j)
        if (hourglass ? m.gen[j] <= m.gen[i] : m.gen[j] >= m.gen[i]) m.MoveBy(j, dx, dy);
      break;
    default: m.MoveBy(i, dx, dy); break;
  }
  // Until this point the moves exist only in the model; the document's boxes still have their old
  // positions.
  m.Store(d.boxes());
}

// The order matters: the undo record is taken before the move, so that a refused drag can be put
// back, and becomes the document's record only once the drag has succeeded. A refusal or lack of
// memory thus leaves the earlier undo record in place.
DragResult DragBox(int32_t i, int32_t dx, int32_t dy, bool ctrl, bool shift) {
  ChartDocRef d = CurrentDoc();
  if (!d || (dx == 0 && dy == 0) || i < 0 || i >= ListCount(d.boxes())) return DragResult::NoMove;
  // Every return below this line must first set the busy cursor back with 0, and does so before
  // showing a message.
  ui().setBusyCursor(-1);
  // Snapping comes before the zoom factor, so the limit of 12 applies to the distance as dragged
  // and not to the enlarged chart distance.
  SnapDragToAxis(dx, dy);
  int zoom = std::clamp<int>(d.zoom(), 1, 10);
  dx *= zoom;
  dy *= zoom;
  int mode = d.dragMode();
  if (d.orientation() == 0) {
    // No layout, so no undo record: say why rather than blame the memory.
    ui().setBusyCursor(0);
    ShowMessage(kMsgNotLaidOut, notLaidOutReason(d));
    return DragResult::NotLaidOut;
  }
  // Settled before the move, because the kind of undo record depends on it.
  const bool wholeChart = movesWholeChart(d, i, mode);
  MemHandle record = TakeUndo(i, wholeChart ? kUndoMoveChart : kUndoMoveBox, false);
  if (!record) {
    ui().setBusyCursor(0);
    ShowMessage(kMsgLowMemory);
    return DragResult::NoMemory;
  }
  MoveByDragMode(i, true, mode, dx, dy, shift);
  int result = 0;
  // Ctrl skips the tests, so the boxes may then be dropped onto each other.
  if (!ctrl) {
    switch (mode) {
      case kDragSingle: result = OverlapsFrom(i, 1, true); break;
      case kDragBranch:
        // BranchOverlaps leaves out the dragged box, so that box is tested first and the walk is
        // made only if it has a free place.
        result = OverlapsFrom(i, 1, true);
        if (result == 0) result = BranchOverlaps(i);
        break;
      case kDragGeneration: result = LevelOverlaps(generationOf(d.boxes(), i)); break;
      // AnyOverlap does not report the edge, so in these modes a drag may leave boxes at negative
      // positions; NormalizeChartPositions then shifts the chart back.
      default: result = AnyOverlap(true); break;
    }
  }
  if (result != 0) {
    ApplyUndo(record, false);
    ui().setBusyCursor(0);
    ShowMessage(kMsgOverlap);
    chartView().repaint();
    return DragResult::Refused;
  }
  // Captions and pictures move along when the chart is moved clear of the
  // edges; the record then brings them back too.
  NormalizeChartPositions(record);
  FreeUndo(d.undo());
  d.undo() = record;
  RouteAllLines();
  d.extentX() = 0;
  d.extentY() = 0;
  d.modified() = 1;
  chartView().repaint();
  ui().setBusyCursor(0);
  return DragResult::Moved;
}

// --- adding -----------------------------------------------------------

void SetEditBoxDialog(EditBoxDialogFn fn) { g_editBox = fn; }

// With no dialog set, a new person is accepted (1) and editing an existing box counts as cancelled
// (2).
int RunEditBoxDialog(int32_t index, bool newPerson) {
  if (g_editBox) return g_editBox(index, newPerson);
  return newPerson ? 1 : 2;
}

// Adds a box one level above box k and linked to it, finds a place for it, and lets the user edit
// it. Returns the new index, or -1 when the box could not be added or was cancelled.
int32_t AddPersonNextTo(int32_t k) {
  ChartDocRef d = CurrentDoc();
  if (!d || k < 0 || k >= ListCount(d.boxes())) return -1;
  ListHandle list = d.boxes();
  uint8_t buf[kBoxFixedSize] = {};
  if (ListCopyOut(list, k, buf, kBoxFixedSize) < kBoxFixedSize) return -1;
  BoxRecord c(buf);
  const int32_t cx = c.x(), cy = c.y(), cw = c.width(), ch = c.height();
  // Only the fixed part of box k is copied as a pattern; its text stays behind, so the length has
  // to be reset to match.
  c.recordLength() = kBoxFixedSize;
  const int64_t right = int64_t{cx} + cw + 12;
  c.x() = clamp32(right);
  c.y() = cy;
  c.generation() = static_cast<int16_t>(c.generation() + 1);
  c.sequence() = 0;
  c.parentLink() = k;
  // The copied links point to the relatives of box k and must not carry over to the new one.
  c.spouseLink() = c.spouseALink() = c.fatherLink() = c.motherLink() = -1;
  std::string text = StringField(1003, 0, 0).value_or("New Person");
  // Appending leaves the existing indexes as they are, so no link needs renumbering.
  int32_t index = ListCount(list);
  if (!ListPut(list, index, buf, kBoxFixedSize, text.c_str())) {
    ShowMessage(kMsgLowMemory);
    return -1;
  }
  {
    ListBinding bound(list);
    MeasureBoxOnReference(BoxRecord(bound[index]));
    d.maxGeneration() = std::max<uint16_t>(d.maxGeneration(), BoxRecord(bound[index]).generation());
  }

  std::vector<Rect64> rects = loadRects();
  OverlapGrid grid(rects);
  // A reference, so the moves below are seen by the tests at once. The grid still lists this box
  // under its first cells, which does no harm because a box is never compared with itself.
  Rect64& nb = rects[index];
  // The candidates are tried where they are; the one kept is held inside
  // the chart's coordinates.
  int64_t above = nb.y - nb.h - 1, below = cy + int64_t{ch} + 1;
  // Each round of four tries takes k's column and the one to its right, first above and then
  // below, and every new round goes one box height further out. With y 100 and height 40 for both
  // boxes, the first round uses 18 and 182, the second -23 and 223, of which -23 fails as off the
  // chart. After 40 tries the last candidate is kept untested.
  for (int t = 0; t < 40; ++t) {
    if (overlapsFrom(rects, &grid, index, 1, true) == kNoOverlap) break;
    if (t % 4 == 0) {
      above -= nb.h + 1;
      below += nb.h + 1;
    }
    nb.x = t % 2 ? right : cx;
    nb.y = t % 4 >= 2 ? below : above;
  }
  {
    ListBinding bound(list);
    BoxRecord b(bound[index]);
    b.x() = clamp32(nb.x);
    b.y() = clamp32(nb.y);
  }
  RouteBoxLines(index);

  switch (RunEditBoxDialog(index, true)) {
    case 1: {
      ListBinding bound(list);
      // The dialog may have changed the text, so the size is measured again before the lines are
      // routed.
      MeasureBoxOnReference(BoxRecord(bound[index]));
    }
      RouteBoxLines(index);
      return index;
    case 2:
    case 101: RemoveBox(index); return -1;
    default: ui().beep(0); return index;
  }
}

// --- deleting ---------------------------------------------------------

bool CanDeleteBox(int32_t i, bool show) {
  ChartDocRef d = CurrentDoc();
  if (!d) return false;
  // Stays 0 when nothing speaks against the deletion; otherwise it holds the number of the message
  // to show. With show false the question is answered silently.
  int refusal = 0;
  switch (d.chartKind()) {
    case kDescendant:
    case kPedigree:
    case kSinglePagePedigree:
      if (i == 0) refusal = kMsgSourceBox;
      break;
    case kEnhancedHourglass: {
      ListBinding bound(d.boxes());
      uint8_t* p = i >= 0 && i < bound.count() ? bound[i] : nullptr;
      if (p && BoxRecord(p).spouseALink() >= 0) refusal = kMsgDirectLine;
      break;
    }
    case kPedigreeWithSiblings: {
      ListBinding bound(d.boxes());
      uint8_t* p = i >= 0 && i < bound.count() ? bound[i] : nullptr;
      if (p && BoxRecord(p).generation() == 0) {
        // Level 0 must keep at least one box, so a box there may go only if there is another.
        // Counting stops at 2, which is enough to know.
        int onLevel0 = 0;
        for (int32_t j = 0; j < bound.count() && onLevel0 < 2; ++j)
          if (uint8_t* q = bound[j]; q && BoxRecord(q).generation() == 0) ++onLevel0;
        if (onLevel0 < 2) refusal = kMsgSourceBox;
      }
      break;
    }
    default: break;
  }
  if (refusal && show) ShowMessage(refusal);
  return refusal == 0;
}

int ConfirmDeleteBox(int32_t i) {
  ChartDocRef d = CurrentDoc();
  if (!d) return kButtonCancel;
  TreeModel m;
  m.Load(d.boxes(), d.chartKind());
  // Selects the ending of the question according to what else would go; -1 leaves it empty. The
  // cases have to agree with the rules in BoxesToDelete.
  int item = -1;
  if (i >= 0 && i < m.n) {
    switch (d.chartKind()) {
      case kDescendant:
      case kEnhancedHourglass:
        if (m.childStart[i + 1] > m.childStart[i] || m.referrerStart[i + 1] > m.referrerStart[i])
          item = 1;
        break;
      case kPedigree:
      case kSinglePagePedigree:
        if (m.father[i] >= 0 || m.mother[i] >= 0) item = 0;
        break;
      case kPedigreeWithSiblings: {
        int32_t p = m.father[i] >= 0 ? m.father[i] : m.mother[i];
        int32_t c = m.referrerStart[i + 1] - m.referrerStart[i];
        int32_t s = 0;
        if (p >= 0)
          for (int32_t k = m.referrerStart[p]; k < m.referrerStart[p + 1]; ++k)
            if (m.referrerList[k] != i &&
                (k == m.referrerStart[p] || m.referrerList[k] != m.referrerList[k - 1]))
              ++s;
        // A box with siblings but no children, say c = 0 and s = 2, matches neither case: it goes
        // alone and the ending stays empty.
        if (c > 0 && s > 0)
          item = 2;
        else if (p >= 0 && s == 0)
          item = 0;
        break;
      }
      default: break;
    }
  }
  std::string ending = item >= 0 ? StringField(1002, 0, item).value_or("") : std::string();
  MessageSpec msg = DecodeMessage(kMsgDeleteBox);
  msg.number = kMsgDeleteBox;
  msg.text = FormatMessageText(msg.text, ending);
  return ui().showMessage(msg);
}

// Lists dIndex first and then each dependent box once. An index outside the list gives an empty
// result. Nothing is changed here.
std::vector<int32_t> BoxesToDelete(int32_t dIndex) {
  std::vector<int32_t> out;
  ChartDocRef d = CurrentDoc();
  if (!d) return out;
  TreeModel m;
  m.Load(d.boxes(), d.chartKind());
  if (dIndex < 0 || dIndex >= m.n) return out;
  std::vector<uint8_t> marked(m.n, 0);
  // True only the first time a box is met; this keeps duplicates out of the list and ends walks
  // through links that loop.
  auto mark = [&](int32_t j) {
    if (j < 0 || marked[j]) return false;
    marked[j] = 1;
    out.push_back(j);
    return true;
  };
  auto referrers = [&](int32_t p, auto f) {
    for (int32_t k = m.referrerStart[p]; k < m.referrerStart[p + 1]; ++k) f(m.referrerList[k]);
  };
  mark(dIndex);
  uint16_t kind = d.chartKind();
  // Queues are unbounded: a walk that dropped entries would leave part of a
  // branch behind with its links cut.
  std::vector<int32_t> queue{dIndex};
  if (kind == kDescendant || kind == kEnhancedHourglass) {
    for (size_t head = 0; head < queue.size(); ++head) {
      int32_t c = queue[head];
      m.ForEachChild(c, [&](int32_t j) {
        if (mark(j)) queue.push_back(j);
      });
      referrers(c, [&](int32_t j) {
        if (mark(j)) queue.push_back(j);
      });
    }
    return out;
  }
  if (kind == kPedigreeWithSiblings) {
    int32_t p = m.father[dIndex] >= 0 ? m.father[dIndex] : m.mother[dIndex];
    int32_t s = 0;
    if (p >= 0)
      for (int32_t j = 0; j < m.n; ++j)
        if (j != dIndex && (m.father[j] == p || m.mother[j] == p)) ++s;
    std::vector<int32_t> children;
    // Set when some child has this box as its only known parent and would be left without any
    // parent link.
    bool orphan = false;
    for (int32_t j = 0; j < m.n; ++j)
      if (m.father[j] == dIndex || m.mother[j] == dIndex) {
        children.push_back(j);
        if (m.father[j] < 0 || m.mother[j] < 0) orphan = true;
      }
    // Of such a group of children, only those that no other box refers to are taken along, and
    // never the source box.
    if (children.size() >= 2 && orphan)
      for (int32_t k : children)
        if (k != d.sourceBox() && m.referrerStart[k + 1] == m.referrerStart[k]) mark(k);
    // The parents still have other children on the chart, so only the box itself goes.
    if (children.empty() && s > 0) return out;
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    int32_t c = queue[head];
    for (int32_t parent : {m.father[c], m.mother[c]}) {
      if (parent < 0) continue;
      if (mark(parent)) queue.push_back(parent);
      // The other children of a parent go with it but are not queued, so the walk climbs through
      // parents only.
      if (kind == kPedigreeWithSiblings) referrers(parent, [&](int32_t j) { mark(j); });
    }
  }
  return out;
}

void DeleteBoxAndDependants(int32_t dIndex) {
  ChartDocRef d = CurrentDoc();
  if (!d || dIndex < 0 || dIndex >= ListCount(d.boxes())) return;
  {
    // Closes the spouse chain around the box: with links 4 to 6 to 9, deleting 6 makes 4 point to
    // 9. This has to precede the removal, which would turn the link of 4 into -1 and cut off 9.
    ListBinding bound(d.boxes());
    int32_t own = BoxRecord(bound[dIndex]).spouseLink();
    for (int32_t j = 0; j < bound.count(); ++j)
      if (uint8_t* p = bound[j]; p && BoxRecord(p).spouseLink() == dIndex)
        BoxRecord(p).spouseLink() = own;
  }
  std::vector<int32_t> gone = BoxesToDelete(dIndex);
  // Several boxes go in one pass, because removing them singly would shift the indexes still
  // waiting in gone.
  if (gone.size() == 1) {
    RemoveBox(dIndex);
  } else {
    std::vector<uint8_t> marked(static_cast<size_t>(ListCount(d.boxes())), 0);
    for (int32_t j : gone) marked[j] = 1;
    RemoveBoxes(marked);
  }
  recomputeMaxGeneration();
}

void RemoveBox(int32_t dIndex) {
  ChartDocRef d = CurrentDoc();
  if (!d || dIndex < 0 || dIndex >= ListCount(d.boxes())) return;
  // The source person's box moves down with the others; when it goes
  // itself, the chart has no source person any more (0, as when none was named).
  if (d.sourceBox() == dIndex)
    d.sourceBox() = 0;
  else if (d.sourceBox() > dIndex)
    d.sourceBox() = d.sourceBox() - 1;
  ListPut(d.boxes(), dIndex, nullptr, 0, nullptr);
  ListBinding bound(d.boxes());
  // Every index above the removed one drops by one. With box 3 gone, a link to 3 becomes -1, a
  // link to 5 becomes 4 and a link to 2 stays.
  for (int32_t j = 0; j < bound.count(); ++j) {
    uint8_t* p = bound[j];
    if (!p) continue;
    for (size_t off : kLinkOffsets) {
      int32_t v = rdI32(p, off);
      if (v == dIndex)
        wrI32(p, off, -1);
      else if (v > dIndex)
        wrI32(p, off, v - 1);
    }
  }
}

// Builds a new list of the unmarked boxes and exchanges it for the old one at the end, so running
// out of memory while reserving leaves the document unchanged.
void RemoveBoxes(const std::vector<uint8_t>& marked) {
  ChartDocRef d = CurrentDoc();
  if (!d) return;
  ListHandle old = d.boxes();
  int32_t n = ListCount(old);
  std::vector<int32_t> removedBefore(static_cast<size_t>(n) + 1, 0);
  // A mark vector longer than the list is cut and a shorter one is filled with 0, which means
  // keep.
  std::vector<uint8_t> mk(marked.begin(), marked.begin() + std::min<size_t>(marked.size(), n));
  mk.resize(static_cast<size_t>(n), 0);
  // Running count: entry i holds how many boxes below i go, and the last entry holds the total.
  for (int32_t i = 0; i < n; ++i) removedBefore[i + 1] = removedBefore[i] + mk[i];
  if (removedBefore[n] == 0) return;
  int32_t kept = n - removedBefore[n];
  ListHandle fresh = ListCreate(kept + 1, 0, "BOXS");
  if (!fresh || !ListReserve(fresh, kept, ListBytesUsed(old))) {
    ListDestroy(fresh);
    ShowMessage(kMsgLowMemory);
    return;
  }
  std::vector<uint8_t> buf;
  {
    ListBinding bound(old);
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* p = bound[i];
      if (mk[i] || !p) continue;
      int16_t len = rdI16(p, 0);
      if (len < kBoxFixedSize) continue;
      // Each record is copied whole, text included, and its links are changed in the copy, so the
      // old list stays intact until the exchange.
      buf.assign(p, p + len);
      for (size_t off : kLinkOffsets)
        wrI32(buf.data(), off, remapLink(rdI32(buf.data(), off), removedBefore, mk));
      ListPut(fresh, at++, buf.data(), len, nullptr);
    }
  }
  int32_t s = d.sourceBox();
  if (s >= 0 && s < n && mk[s])
    d.sourceBox() = 0;  // the source person's box went
  else if (s > 0)
    d.sourceBox() = s - removedBefore[std::min(s, n)];
  ListDestroy(old);
  d.boxes() = fresh;
}

bool DeleteBoxCommand(int32_t i) {
  ChartDocRef d = CurrentDoc();
  if (!d || i < 0 || i >= ListCount(d.boxes()) || !CanDeleteBox(i, true)) return false;
  // Taken after the refusals, so that a forbidden deletion does not disturb the present undo
  // record, and before the first box changes.
  RecordUndo(i, kUndoDeleteBox);
  DeleteBoxAndDependants(i);
  RouteAllLines();
  d.extentX() = 0;
  d.extentY() = 0;
  d.modified() = 1;
  chartView().repaint();
  return true;
}

bool AddPersonCommand(int32_t i) {
  ChartDocRef d = CurrentDoc();
  if (!d) return false;
  // Adding cannot be undone.
  RecordUndo(0, 0);
  int32_t added = AddPersonNextTo(i);
  RecordUndo(0, 0);
  // A cancelled dialog has already removed the new box and gives -1, so the document is not marked
  // as modified by it.
  if (added >= 0) d.modified() = 1;
  chartView().repaint();
  return added >= 0;
}

}  // namespace q
