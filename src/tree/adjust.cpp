/*
 * Resizes, squeezes, spreads and moves the objects of the current chart, and measures its extent.
 * The tree transforms load the boxes into a TreeModel, change its x, y and w arrays, and store
 * them back; the moves write straight into the bound records. Store has to come before
 * RouteAllLines, which is given no model and so cannot know of changes still held in one. Squeeze
 * also takes an undo snapshot first, so that a cancelled run can be rolled back.
 */
#include "tree/adjust.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/ports.h"
#include "foundation/progress.h"
#include "tree/layout_hooks.h"
#include "tree/line_routing.h"
#include "tree/tree_layout.h"
#include "tree/tree_model.h"
#include "tree/undo.h"

namespace q {
namespace {

// How far one trial move of the squeeze shifts a group of columns. A trial that fails is taken
// back whole, so gaps close in multiples of 24 only.
constexpr int32_t kSqueezeStep = 24;
constexpr int32_t kSqueezeClearance = 12;
constexpr int32_t kPageWidthAllowance = 24;
constexpr int32_t kHourglassAllowance = 12;
constexpr int kSpreadLevelTable = 100;

// Saturates instead of wrapping: INT32_MAX + 24 stays INT32_MAX. Sums are formed in 64 bits before
// they come here, since a 32-bit sum would already have overflowed.
int32_t narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool isHourglass(uint16_t kind) { return kind == 6; }

// Loads the current document's boxes for a transform; false when there is
// nothing a tree transform can work on.
bool loadTree(TreeModel& m, ChartDocRef doc) {
  // A timeline keeps bar records in the same boxes list, so the kind is checked before Load reads
  // the list as tree boxes.
  if (!doc || IsTimelineKind(doc.chartKind()) || !doc.boxes()) return false;
  m.Load(doc.boxes(), doc.chartKind());
  return !m.damaged;
}

void moveLine(LineGeometryRef g, int32_t dx, int32_t dy) {
  // The stored count is clamped so that a damaged one cannot index beyond the line's points.
  int count = std::clamp<int>(g.pointCount(), 0, kMaxLinePoints);
  for (int k = 0; k < count; ++k) {
    g.pointX(k) = narrow(int64_t{g.pointX(k)} + dx);
    g.pointY(k) = narrow(int64_t{g.pointY(k)} + dy);
  }
}

template <class F>
void forEachRecord(ListHandle list, F f) {
  // A zero handle and empty slots are passed over, so callers need not test for them. The binding
  // spans the whole loop, and f changes each record in place.
  if (!list) return;
  ListBinding bound(list);
  for (int32_t i = 0; i < bound.count(); ++i)
    if (uint8_t* p = bound[i]) f(p);
}

void moveHead(uint8_t* p, int32_t dx, int32_t dy) {
  BoxRecord r(p);  // every record starts with the same head
  r.x() = narrow(int64_t{r.x()} + dx);
  r.y() = narrow(int64_t{r.y()} + dy);
}

void moveCaption(uint8_t* p, int32_t dx, int32_t dy) {
  moveHead(p, dx, dy);
  CaptionRecord c(p);
  // Mode 1 has a start point to move and mode 2 a start and a tip; with 0 only the caption's head
  // moves. Values outside 0..2 count as the nearest of them.
  int points = std::clamp<int>(c.pointerMode(), 0, 2);
  if (points >= 1) {
    c.pointerStart(0) = narrow(int64_t{c.pointerStart(0)} + dx);
    c.pointerStart(1) = narrow(int64_t{c.pointerStart(1)} + dy);
  }
  if (points >= 2) {
    c.pointerTip(0) = narrow(int64_t{c.pointerTip(0)} + dx);
    c.pointerTip(1) = narrow(int64_t{c.pointerTip(1)} + dy);
  }
}

void moveTimelineHeader(ChartDocRef doc, int32_t dx, int32_t dy) {
  MemHandle h = doc.timeline();
  // A block too short for a header is left alone, as writing x and y through it could go past its
  // end.
  if (!h || MemSize(h) < TimelineHeader::kSize) return;
  TimelineHeader t(MemLock(h));
  t.x() = narrow(int64_t{t.x()} + dx);
  t.y() = narrow(int64_t{t.y()} + dy);
  MemUnlock(h);
}

// Boxes (with their lines, or a bar's name position) and, for timelines,
// the header and the events that hang from it.
void moveBoxesPlaced(ChartDocRef doc, int32_t dx, int32_t dy) {
  bool timeline = IsTimelineKind(doc.chartKind());
  forEachRecord(doc.boxes(), [&](uint8_t* p) {
    moveHead(p, dx, dy);
    if (timeline) {
      TimelineBarRecord bar(p);
      // nameX is a 16-bit field, so it is clamped to its own narrower range; a plain cast could
      // throw a name to the other side of the chart.
      bar.nameX() = static_cast<int16_t>(
          std::clamp<int64_t>(int64_t{bar.nameX()} + dx, INT16_MIN, INT16_MAX));
    } else {
      BoxRecord b(p);
      moveLine(b.connectGeometry(), dx, dy);
      moveLine(b.spouseGeometry(), dx, dy);
      moveLine(b.parentGeometry(), dx, dy);
    }
  });
}

// Without withPointers only the event's head moves and its pointer line keeps its old points.
// MoveAllObjects asks for that; the other callers move both.
void moveEvents(ChartDocRef doc, int32_t dx, int32_t dy, bool withPointers) {
  forEachRecord(doc.events(), [&](uint8_t* p) {
    moveHead(p, dx, dy);
    if (withPointers) moveLine(EventRecord(p).pointer(), dx, dy);
  });
}

void unite(ChartRect& r, bool& any, int64_t l, int64_t t, int64_t rt, int64_t b) {
  // The first rectangle replaces r outright, so what r held before never stretches the bounds.
  // Callers share one `any` flag across all the lists they unite.
  ChartRect o{narrow(l), narrow(t), narrow(rt), narrow(b)};
  if (!any) {
    r = o;
    any = true;
    return;
  }
  r.left = std::min(r.left, o.left);
  r.top = std::min(r.top, o.top);
  r.right = std::max(r.right, o.right);
  r.bottom = std::max(r.bottom, o.bottom);
}

void uniteList(ListHandle list, ChartRect& r, bool& any) {
  forEachRecord(list, [&](uint8_t* p) {
    // BoxRecord serves for captions, pictures and events too, because only the common head with
    // position and size is read.
    BoxRecord h(p);
    unite(r, any, h.x(), h.y(), int64_t{h.x()} + h.width(), int64_t{h.y()} + h.height());
  });
}

// The count goes up as soon as the size reaches a full page: with a page of 600, a size of 599
// gives 1 page and 600 gives 2. Without a page size it is 1.
int32_t pagesFor(int64_t size, int32_t page) { return page > 0 ? narrow(size / page + 1) : 1; }

// --- squeeze -------------------------------------------------------------

// The overlap tests of a squeeze step. Squeezing moves boxes along x only,
// so the boxes are sorted by their tops and bottoms once, and each test is
// a sweep down the chart that keeps the boxes crossing the sweep line in x
// order: a box is compared only with boxes near it.
class OverlapSweep {
 public:
  // The sweep refers to the model rather than copying it, so x may change between tests, but y, w,
  // h and n must stay fixed while it is in use: the two orders and maxWidth_ are worked out only
  // here.
  explicit OverlapSweep(const TreeModel& m) : m_(m) {
    byTop_.resize(m.n);
    std::iota(byTop_.begin(), byTop_.end(), 0);
    byBottom_ = byTop_;
    std::stable_sort(byTop_.begin(), byTop_.end(),
                     [&](int32_t a, int32_t b) { return m.y[a] < m.y[b]; });
    std::stable_sort(byBottom_.begin(), byBottom_.end(),
                     [&](int32_t a, int32_t b) { return bottom(a) < bottom(b); });
    for (int32_t i = 0; i < m.n; ++i) maxWidth_ = std::max<int64_t>(maxWidth_, m.w[i]);
    active_.resize(m.n, 0);
  }

  // Whether two boxes overlap where `counts` says the pair matters.
  template <class Counts>
  bool Any(Counts counts) {
    // Boxes enter in order of their tops and leave once their bottoms lie strictly above the
    // current top, so a box that just touches is still compared. The key holds the box's x, which
    // must not change during a call or the erase below would miss it.
    std::set<std::pair<int64_t, int32_t>> open;  // (left, box) of boxes crossing the line
    size_t expire = 0;
    bool found = false;
    for (int32_t b : byTop_) {
      int64_t top = m_.y[b];
      for (; expire < byBottom_.size() && bottom(byBottom_[expire]) < top; ++expire) {
        int32_t e = byBottom_[expire];
        if (active_[e]) open.erase({m_.x[e], e});
        active_[e] = 0;
      }
      int64_t left = m_.x[b], right = left + m_.w[b];
      // No box starting further left than the widest width can reach this one, so the scan begins
      // there. With left 100, right 130 and a widest box of 40, only boxes whose left is from 60
      // to 130 are looked at.
      for (auto it = open.lower_bound({left - maxWidth_, INT32_MIN});
           it != open.end() && it->first <= right; ++it) {
        int32_t a = it->second;
        // The predicate gets the lower index first, whichever box the sweep met first. The squeeze
        // rules depend on this, since they treat the two boxes of a pair differently.
        if (overlap(a, b) && counts(std::min(a, b), std::max(a, b))) {
          found = true;
          break;
        }
      }
      if (found) break;
      // A box of negative height has had its turn in byBottom_ already and would never be removed
      // again, so it is not let in.
      if (m_.h[b] >= 0 && bottom(b) >= top) {
        open.insert({m_.x[b], b});
        active_[b] = 1;
      }
    }
    // Boxes can still be open here, above all after an early hit. Their flags are cleared because
    // active_ is reused by the next call.
    for (const auto& [l, a] : open) active_[a] = 0;
    return found;
  }

 private:
  int64_t bottom(int32_t i) const { return int64_t{m_.y[i]} + m_.h[i]; }
  // Touching edges count; shadows do not.
  bool overlap(int32_t a, int32_t b) const {
    return int64_t{m_.x[a]} + m_.w[a] >= m_.x[b] && m_.x[a] <= int64_t{m_.x[b]} + m_.w[b] &&
           bottom(a) >= m_.y[b] && m_.y[a] <= bottom(b);
  }
  const TreeModel& m_;
  std::vector<int32_t> byTop_, byBottom_;
  std::vector<uint8_t> active_;
  int64_t maxWidth_ = 0;
};

}  // namespace

// --- trims -----------------------------------------------------------------

void TrimByLevel(TreeModel& m) { TrimWidthsByLevel(m); }

void TrimJustify(TreeModel& m) {
  if (m.n == 0) return;
  int64_t R = INT64_MIN;
  // R is the furthest right edge. Lefts stay and shorter boxes grow to meet it: boxes at x 10, w
  // 50 and x 30, w 70 give R = 100, so the first becomes 90 wide and the second keeps its 70.
  for (int32_t i = 0; i < m.n; ++i) R = std::max(R, int64_t{m.x[i]} + m.w[i]);
  for (int32_t i = 0; i < m.n; ++i)
    if (int64_t{m.x[i]} + m.w[i] < R) m.w[i] = narrow(R - m.x[i]);
}

void TrimUniform(TreeModel& m) {
  int32_t widest = 0;
  for (int32_t i = 0; i < m.n; ++i) widest = std::max(widest, m.w[i]);
  for (int32_t i = 0; i < m.n; ++i) m.w[i] = widest;
}

void ApplyTrim() {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (!loadTree(m, doc)) return;
  // Each trim starts from the natural widths, not from the result of the last one. Otherwise boxes
  // once widened by the uniform or justified trim could not shrink again when the mode changes; a
  // mode not listed below leaves the natural widths.
  for (int32_t i = 0; i < m.n; ++i) m.w[i] = m.natural[i];
  switch (doc.trimMode()) {
    case kTrimByLevel: TrimByLevel(m); break;
    case kTrimJustify: TrimJustify(m); break;
    case kTrimUniform: TrimUniform(m); break;
    default: break;
  }
  m.Store(doc.boxes());
  RouteAllLines();
  doc.modified() = 1;
  ui().setBusyCursor(0);
}

// --- extent and bounds -------------------------------------------------------

ChartSize ChartExtentOf(const TreeModel& m, int orientation) {
  if (m.n == 0) return {};
  int64_t left = INT64_MAX, top = INT64_MAX, right = 0, bottom = 0;
  for (int32_t i = 0; i < m.n; ++i) {
    left = std::min<int64_t>(left, m.x[i]);
    top = std::min<int64_t>(top, m.y[i]);
    right = std::max(right, int64_t{m.x[i]} + m.w[i]);
    bottom = std::max(bottom, int64_t{m.y[i]} + m.h[i]);
  }
  // Kind 6 needs 12 more units, in height for orientation 1 and in width otherwise. ChartBounds
  // makes the same allowance and the two should be kept in step.
  if (isHourglass(m.kind)) {
    if (orientation == 1)
      top -= kHourglassAllowance;
    else
      right += kHourglassAllowance;
  }
  return {narrow(right - left), narrow(bottom - top)};
}

ChartSize ChartExtent() {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (!loadTree(m, doc)) return {};
  return ChartExtentOf(m, doc.orientation());
}

ChartRect ChartBounds(bool boxesOnly) {
  ChartDocRef doc = CurrentDoc();
  ChartRect r;
  if (!doc) return r;
  bool any = false;
  uniteList(doc.boxes(), r, any);
  // The timeline's area counts even with boxesOnly, so a timeline without bars still has bounds to
  // centre.
  if (IsTimelineKind(doc.chartKind())) {
    MemHandle h = doc.timeline();
    if (h && MemSize(h) >= TimelineHeader::kSize) {
      TimelineHeader t(MemLock(h));
      unite(r, any, t.x(), t.y(), int64_t{t.x()} + t.width(), int64_t{t.y()} + t.height());
      MemUnlock(h);
    }
  }
  if (!boxesOnly) {
    uniteList(doc.captions(), r, any);
    uniteList(doc.pictures(), r, any);
    uniteList(doc.events(), r, any);
  }
  // With nothing united the rectangle stays as it was created, without the allowance.
  if (any && isHourglass(doc.chartKind())) {
    if (doc.orientation() == 1)
      r.top = narrow(int64_t{r.top} - kHourglassAllowance);
    else
      r.right = narrow(int64_t{r.right} + kHourglassAllowance);
  }
  return r;
}

// --- placement ---------------------------------------------------------------

void CenterChart(bool boxesOnly) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  ChartRect b = ChartBounds(boxesOnly);
  int64_t W = int64_t{b.right} - b.left, H = int64_t{b.bottom} - b.top;
  int32_t pw = doc.pageWidth(), ph = doc.pageHeight();
  // The page counts come first because the chart is centred on all the pages it covers. With a
  // page width of 600 and a chart from 50 to 750, W is 700, across is 2, and dx is 600 - 350 - 50
  // = 200, which puts the chart at 250 to 950.
  int32_t across = pagesFor(W, pw), down = pagesFor(H, ph);
  doc.pagesAcross() = static_cast<uint32_t>(across);
  doc.pagesDown() = static_cast<uint32_t>(down);
  // Without a page size there is nothing to centre on along that axis.
  int32_t dx = pw > 0 ? narrow((int64_t{pw} * across) / 2 - W / 2 - b.left) : 0;
  int32_t dy = ph > 0 ? narrow((int64_t{ph} * down) / 2 - H / 2 - b.top) : 0;
  // The page counts are stored by now, so a chart that is already centred still gets them updated.
  if (dx == 0 && dy == 0) return;
  moveBoxesPlaced(doc, dx, dy);
  // The header was part of the measured bounds even with boxesOnly, so it has to move along with
  // the bars.
  if (IsTimelineKind(doc.chartKind())) {
    moveTimelineHeader(doc, dx, dy);
    moveEvents(doc, dx, dy, true);  // perspectives hang from the timeline
  }
  if (!boxesOnly) {
    forEachRecord(doc.captions(), [&](uint8_t* p) { moveCaption(p, dx, dy); });
    forEachRecord(doc.pictures(), [&](uint8_t* p) { moveHead(p, dx, dy); });
  }
}

int32_t FrameMargin() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 0;
  int32_t inside = doc.frameInside().width(), outside = doc.frameOutside().width();
  // A negative width makes a frame count as absent, and the inside frame is asked first. An inside
  // width of 0 gives 1 + 7 = 8; with no inside frame, an outside width of 3 gives 5.
  if (inside >= 0) return std::max(1, inside) + 7;
  if (outside >= 0) return std::max(1, outside) + 2;
  return 0;
}

void MoveChartBy(int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  moveBoxesPlaced(doc, dx, dy);
  if (IsTimelineKind(doc.chartKind())) moveTimelineHeader(doc, dx, dy);
  MoveCaptionsAndPictures(dx, dy);
  moveEvents(doc, dx, dy, true);
  doc.modified() = 1;
}

void MoveAllObjects(int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  // Unlike MoveChartBy, this moves just the heads of the boxes: their lines, the name positions of
  // bars and the timeline header stay, and the document is not marked modified.
  forEachRecord(doc.boxes(), [&](uint8_t* p) { moveHead(p, dx, dy); });
  MoveCaptionsAndPictures(dx, dy);
  moveEvents(doc, dx, dy, false);
}

void MoveCaptionsAndPictures(int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  forEachRecord(doc.captions(), [&](uint8_t* p) { moveCaption(p, dx, dy); });
  forEachRecord(doc.pictures(), [&](uint8_t* p) { moveHead(p, dx, dy); });
}

void MoveChartTopLeft() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  ChartRect b = ChartBounds(false);
  // The extra 1 keeps a frameless chart at 1, 1 or beyond; the squeeze treats coordinates below 1
  // as off the chart.
  int32_t m = FrameMargin() + 1;
  MoveChartBy(narrow(int64_t{m} - b.left), narrow(int64_t{m} - b.top));
  // The bounds were taken before the move, but a shift leaves width and height as they were, so
  // they still serve for the page counts.
  int64_t W = int64_t{b.right} - b.left, H = int64_t{b.bottom} - b.top;
  doc.pagesAcross() = static_cast<uint32_t>(pagesFor(W, doc.pageWidth()));
  doc.pagesDown() = static_cast<uint32_t>(pagesFor(H, doc.pageHeight()));
}

// --- squeeze -------------------------------------------------------------

int32_t SqueezeModel(TreeModel& m, int orientation, int32_t target, bool* cancelled) {
  int64_t W = ChartExtentOf(m, orientation).width;
  for (int32_t i = 0; i < m.n; ++i)
    if (m.gen[i] < 0 || m.gen[i] >= kLevelTableSize) return narrow(W);  // no column to move
  const int32_t M = m.maxLevel;
  const int64_t kNone = INT64_MAX;
  // Both arrays hold left edges only, so box widths play no part in them. An empty level keeps the
  // kNone marks, which the tests below look for.
  std::vector<int64_t> lo(M + 1, kNone), hi(M + 1, -kNone);  // x range of each level
  for (int32_t L = 0; L <= M; ++L)
    for (int32_t i : m.levels[L]) {
      lo[L] = std::min<int64_t>(lo[L], m.x[i]);
      hi[L] = std::max<int64_t>(hi[L], m.x[i]);
    }
  // Moves levels 0 to l as one block towards the later levels, which narrows only the gap after
  // level l. A negative d takes the trial back. The ranges of empty levels are skipped, since
  // adding to the kNone marks would spoil them or overflow.
  auto shiftUpTo = [&](int32_t l, int32_t d) {
    for (int32_t L = 0; L <= l; ++L) {
      for (int32_t i : m.levels[L]) m.x[i] = narrow(int64_t{m.x[i]} + d);
      if (!m.levels[L].empty()) lo[L] += d, hi[L] += d;
    }
  };
  std::vector<uint8_t> onLevel(m.n, 0);
  OverlapSweep sweep(m);
  auto offChart = [&](int32_t i) { return m.x[i] < 1 || m.y[i] < 1; };
  auto moveStays = [&](int32_t l) {
    if (m.kind == 4) {
      // Only the boxes of the moved column are tested, and the first box is
      // no obstacle to them.
      for (int32_t i : m.levels[l])
        if (offChart(i)) return false;
      // The flags mark the tested column for this one call and are cleared again right after the
      // sweep, so onLevel is all zero between calls.
      for (int32_t i : m.levels[l]) onLevel[i] = 1;
      bool hit =
          sweep.Any([&](int32_t a, int32_t b) { return onLevel[a] || (onLevel[b] && a != 0); });
      for (int32_t i : m.levels[l]) onLevel[i] = 0;
      return !hit;
    }
    // A box off the chart's edge is not tested against the boxes after it.
    return !sweep.Any([&](int32_t a, int32_t) { return !offChart(a); });
  };

  ProgressTotal(narrow(W - target));
  int64_t squeezed = 0;
  bool stopped = false;
  // A pass tries each gap between levels once, and W is reduced by what was gained rather than
  // measured again. The target is checked between passes only, so the result can fall below it:
  // with W 500, target 480 and M 3, one pass may gain 3 * 24 = 72 and end at 428.
  while (W > target && !stopped) {
    if (ProgressStep(narrow(squeezed))) stopped = true;
    if (stopped && cancelled) *cancelled = true;
    int64_t total = 0;
    for (int32_t l = 0; l < M; ++l) {
      if (ProgressStep(narrow(squeezed))) {
        stopped = true;  // the pass still completes
        if (cancelled) *cancelled = true;
      }
      shiftUpTo(l, kSqueezeStep);
      int64_t nearest = kNone;
      for (int32_t L = l + 1; L <= M; ++L) nearest = std::min(nearest, lo[L]);
      // This cheap test on left edges comes before the overlap sweep. With the rightmost left edge
      // of level l at 100, a later level starting at 112 refuses the move and one at 113 lets it
      // go on to moveStays.
      bool tooClose = hi[l] != -kNone && nearest != kNone && hi[l] + kSqueezeClearance >= nearest;
      if (!tooClose && moveStays(l))
        total += kSqueezeStep;
      else
        shiftUpTo(l, -kSqueezeStep);
    }
    // If no gap could close in a whole pass, the next would fare the same, so the loop has to end
    // here even though the target is not reached.
    if (total == 0) stopped = true;
    W -= total;
    squeezed += total;
  }
  return narrow(W);
}

int32_t SqueezeTo(int32_t target, int message, bool* cancelled) {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (!loadTree(m, doc)) return 0;
  ProgressMessage(message);
  int32_t reached = SqueezeModel(m, doc.orientation(), target, cancelled);
  // The boxes are stored after a cancel too, as far as the squeeze got. Going back is up to the
  // caller, and so is routing the lines.
  m.Store(doc.boxes());
  return reached;
}

int Squeeze() {
  ChartDocRef doc = CurrentDoc();
  if (!doc || IsTimelineKind(doc.chartKind()) || !doc.boxes()) return 0;
  if (doc.pageWidth() < 1) return 0;  // no page to fit yet
  // Esc puts the chart back as it was; the caller's undo step stays as taken.
  MemHandle before = TakeUndo(0, kUndoRedrawChart, false);
  bool cancelled = false;
  {
    ProgressScope progress(kProgressPreviewing, 0, true);
    // A page width of 600 gives a target of 576.
    SqueezeTo(int32_t{doc.pageWidth()} - kPageWidthAllowance, kProgressPreviewing, &cancelled);
    RouteAllLines();
  }
  // Without a snapshot a cancelled squeeze cannot be rolled back; the partly squeezed chart then
  // stays, and the last line still reports 1.
  if (cancelled && before) {
    ApplyUndo(before, false);
    chartView().repaint();
    return 1;
  }
  FreeUndo(before);
  return cancelled ? 1 : 0;
}

// --- spread ----------------------------------------------------------------

namespace {

// Spreads the most crowded level along one axis, each box k steps further
// than the first, with its branch; then puts the nearer levels back over
// their relatives (or along with the last box that was).
void spreadWidestLevel(TreeModel& m, bool alongX, int32_t d) {
  // The search stays within the first 100 levels and within the levels that exist. Of equally
  // crowded levels the lowest wins, because only a larger count replaces the choice.
  int32_t top = std::min(m.maxLevel, kSpreadLevelTable - 1);
  top = std::min<int32_t>(top, static_cast<int32_t>(m.levels.size()) - 1);
  int32_t L = 0;
  size_t most = 0;
  for (int32_t l = 0; l <= top; ++l)
    if (m.levels[l].size() > most) most = m.levels[l].size(), L = l;
  // With no level to search there is no entry to refer to below.
  if (top < 0) return;
  const std::vector<int32_t>& widest = m.levels[L];
  for (size_t k = 1; k < widest.size(); ++k) {
    int32_t step = narrow(static_cast<int64_t>(k) * d);
    int32_t dx = alongX ? step : 0, dy = alongX ? 0 : step;
    m.MoveBy(widest[k], dx, dy);
    m.ShiftDescendants(widest[k], false, dx, dy);
  }
  // Works from the spread level down to 0, so each level is centred after its neighbour has found
  // its place.
  for (int32_t l = L - 1; l >= 0; --l) {
    int64_t offset = 0;
    for (int32_t i : m.levels[l]) {
      int32_t cx = 0, cy = 0;
      int32_t& pos = alongX ? m.x[i] : m.y[i];
      if (m.CentreOverRelatives(i, m.n, cx, cy)) {
        int32_t old = pos;
        // cx and cy are centres, so half the box's size is taken off: a centre of 200 and a width
        // of 60 put the left edge at 170.
        pos = narrow(int64_t{alongX ? cx : cy} - (alongX ? m.w[i] : m.h[i]) / 2);
        offset = int64_t{old} - pos;
      } else {
        // offset is old minus new, so subtracting it repeats the last centred box's shift. If that
        // box went from 100 to 130, offset is -30 and a box at 200 goes to 230. Boxes before the
        // first centred one on a level stay put.
        pos = narrow(pos - offset);
      }
    }
  }
}

}  // namespace

void SpreadModel(TreeModel& m, int orientation, int32_t maxGeneration, int32_t dx, int32_t dy) {
  const int32_t M = m.maxLevel;
  if (orientation == 1) {
    for (int32_t i = 0; i < m.n; ++i) {
      // For kind 6 the count runs backwards from maxGeneration: with a maximum of 5, generation 3
      // moves 2 steps and generation 5 none.
      int64_t steps = isHourglass(m.kind) ? int64_t{maxGeneration} - m.gen[i] : m.gen[i];
      m.y[i] = narrow(m.y[i] + steps * dy);
    }
    if (dx != 0) spreadWidestLevel(m, true, dx);
  } else if (orientation == 2) {
    for (int32_t i = 0; i < m.n; ++i) {
      m.x[i] = narrow(m.x[i] + int64_t{dx} * m.gen[i]);
      // Here y follows list order, not generation: the first box moves by dy and the third by 3 *
      // dy, so the distance between list neighbours grows by dy.
      m.y[i] = narrow(m.y[i] + int64_t{dy} * (int64_t{i} + 1));
    }
  } else if (orientation == 3) {
    for (int32_t i = 0; i < m.n; ++i) m.x[i] = narrow(m.x[i] + int64_t{dx} * m.gen[i]);
    if (m.kind == 3 || m.kind == 4) {
      // Each level's slot is twice the one beyond it, so every box stays
      // centred between its parents' slots.
      for (int32_t i = 0; i < m.n; ++i) {
        // The cap at 40 keeps the shift within 64 bits, and generations beyond M count as M.
        int32_t up = std::clamp(M - m.gen[i], 0, 40);
        long double s = static_cast<long double>(int64_t{1} << up);
        // With M 2 and dy 10, generation 2 moves by 0, 10, 20 and so on, generation 1 by 5 and 25,
        // and generation 0 by 15. Each value is the middle of the pair one generation further out.
        long double add = (static_cast<long double>(m.seq[i]) - 1) * s * dy +
                          static_cast<long double>(((int64_t{1} << up) - 1) * int64_t{dy} / 2);
        // Clamped before the cast, because converting a floating value outside the integer's range
        // is undefined.
        add = std::clamp<long double>(add, INT32_MIN, INT32_MAX);
        m.y[i] = narrow(m.y[i] + static_cast<int64_t>(add));
      }
    } else if (dy != 0) {
      spreadWidestLevel(m, false, dy);
    }
  }
}

void Spread(int32_t dx, int32_t dy) {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (!loadTree(m, doc)) return;
  SpreadModel(m, doc.orientation(), doc.maxGeneration(), dx, dy);
  // Only the boxes are stored here; unlike ApplyTrim, this does not route the lines or mark the
  // document modified.
  m.Store(doc.boxes());
}

bool FillPageHeight() {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (!loadTree(m, doc) || m.n == 0) return false;
  int64_t top = INT64_MAX, bottom = INT64_MIN, widest = 0;
  for (int32_t i = 0; i < m.n; ++i) {
    top = std::min<int64_t>(top, m.y[i]);
    bottom = std::max<int64_t>(bottom, int64_t{m.y[i]} + m.h[i]);
  }
  for (const auto& level : m.levels) widest = std::max<int64_t>(widest, level.size());
  const int32_t M = m.maxLevel;
  int64_t n = widest;
  bool fits = true;
  if (m.kind == 4) {
    // One slot per ancestor of the farthest generation; deeper charts are
    // left at their own height.
    fits = M >= 0 && M <= 14;
    // M 3 gives 8 slots. On a page 800 high with a chart 390 high, the step is (800 - 390 - 10) /
    // 8 = 50. Other kinds divide by the size of their fullest level.
    n = fits ? int64_t{1} << M : 0;
  }
  if (n > 0) {
    int64_t step = (int64_t{doc.pageHeight()} - (bottom - top) - 10) / n;
    // A chart with no room left on the page is not spread, and its boxes are not stored.
    if (step > 0) {
      SpreadModel(m, doc.orientation(), doc.maxGeneration(), 0, narrow(step));
      m.Store(doc.boxes());
    }
  }
  // Squeeze loads the boxes from the document again, so the spread has to be stored before it. The
  // return value below does not tell whether the squeeze was cancelled.
  Squeeze();
  return fits && n > 0;
}

}  // namespace q
