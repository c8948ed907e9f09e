/*
 * Places the boxes of a tree chart and commits or undoes the outcome. The document-level layouts
 * load the records into a TreeModel, check it, set the page modes, let the matching function in
 * layout compute positions, store them and then route the lines. A refusal leaves the document as
 * it was, but a cancelled or negative result is stored half done. The caller must therefore take
 * an undo record beforehand and hand it with the result to FinishLayout.
 */
#include "tree/tree_layout.h"

#include <algorithm>
#include <string>

#include "document/chart_doc.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/progress.h"
#include "tree/layout_hooks.h"
#include "tree/line_routing.h"
#include "tree/tree_model.h"
#include "tree/undo.h"

namespace q {
namespace {

int32_t narrow(int64_t v) { return static_cast<int32_t>(v); }

// Loads the current document's boxes; false (after telling the user) when
// the chart cannot be laid out.
bool loadChecked(TreeModel& m, ChartDocRef doc, int levelLimit) {
  m.Load(doc.boxes(), doc.chartKind());
  std::string why = ValidateTreeForLayout(m, levelLimit);
  if (!why.empty()) {
    ReportLayoutRefusal(why.c_str());
    return false;
  }
  return true;
}

// The layouts start from here because TrimWidthsByLevel overwrites w, and its widths should not
// carry over into the next layout.
void applyNaturalWidths(TreeModel& m) {
  for (int32_t i = 0; i < m.n; ++i) m.w[i] = m.natural[i];
}

int32_t tallest(const TreeModel& m) {
  int32_t hmax = 0;
  for (int32_t i = 0; i < m.n; ++i) hmax = std::max(hmax, m.h[i]);
  return hmax;
}

// Widest width + shadow of each level.
std::vector<int64_t> columnWidths(const TreeModel& m) {
  std::vector<int64_t> c(kLevelTableSize, 0);
  for (int32_t i = 0; i < m.n; ++i)
    if (m.gen[i] >= 0 && m.gen[i] < kLevelTableSize)
      c[m.gen[i]] = std::max<int64_t>(c[m.gen[i]], static_cast<int64_t>(m.w[i]) + m.sd[i]);
  return c;
}

// The row (or column) pass shared by Top-To-Bottom and spaced Left-To-Right.
// Later subtrees of a pushed box are moved when the pass reaches them when
// branches do not share boxes; the totals are the same, and nothing reads a
// branch before its root is reached.
struct RowPass {
  TreeModel& m;
  bool vertical;  // Left-To-Right: boxes stacked along y
  // fixed: the row's y (or the column's x)
  int run(int32_t level, int32_t fixed, int32_t stepPos, int result);
};

// Walks one level in order. Each box is centred on its relatives, or put at running if none are
// found, then pushed clear of the previous box together with its descendants. The push is also
// owed to the branches of later boxes; acc sums these debts and a branch moves once, when it is
// reached. Pushes of 30 and 20 move the third box's branch by 50 in one go.
int RowPass::run(int32_t L, int32_t fixed, int32_t stepPos, int result) {
  const std::vector<int32_t>& boxes = m.levels[L];
  const std::vector<int32_t>& eager = m.eagerPositions[L];
  int64_t running = kTopMargin;
  int32_t acc = 0;  // pushes of earlier boxes still owed to later branches
  auto owed = [&](int32_t i) { return !m.eagerBranch[i]; };
  auto flushRest = [&](size_t from) {
    if (acc == 0) return;
    for (size_t r = from; r < boxes.size(); ++r)
      if (owed(boxes[r]))
        m.ShiftDescendants(boxes[r], true, vertical ? 0 : acc, vertical ? acc : 0);
  };
  for (size_t k = 0; k < boxes.size(); ++k) {
    int32_t i = boxes[k];
    bool cancel = ProgressStep(stepPos) != 0;
    // Has to come before the centring, which depends on where this branch now stands.
    if (acc != 0 && owed(i)) m.ShiftDescendants(i, true, vertical ? 0 : acc, vertical ? acc : 0);
    int32_t cx = 0, cy = 0;
    int found = m.CentreOverRelatives(i, m.n, cx, cy);
    int32_t push = 0;
    if (!vertical) {
      m.shape[i] = 2;
      m.x[i] = found ? narrow(static_cast<int64_t>(cx) - m.w[i] / 2) : narrow(running);
      m.y[i] = fixed;
      int32_t gx = 0, gy = 0;
      if (m.GapToPreviousOnLevel(i, L, gx, gy)) {
        // The push is the shortfall: a gap 6 smaller than kBoxGap moves the box 6 to the right.
        int64_t g = static_cast<int64_t>(gx) - kBoxGap;
        if (g < 0) push = narrow(-g);
      }
      if (push) m.x[i] = narrow(static_cast<int64_t>(m.x[i]) + push);
    } else {
      m.shape[i] = 1;
      m.y[i] = found ? narrow(static_cast<int64_t>(cy) - m.h[i] / 2) : narrow(running);
      m.x[i] = fixed;
      int32_t gx = 0, gy = 0;
      if (m.GapToPreviousOnLevel(i, L, gx, gy) && gy < 0) {
        push = narrow(-static_cast<int64_t>(gy));
        m.y[i] = narrow(static_cast<int64_t>(m.y[i]) + push);
        if (m.x[i] < 0 || m.y[i] < 0) result = kLayoutNegative;
      }
    }
    if (push) {
      int32_t dx = vertical ? 0 : push, dy = vertical ? push : 0;
      m.ShiftDescendants(i, false, dx, dy);
      // Added as unsigned, so a huge total wraps instead of being a signed overflow, which is
      // undefined.
      acc = static_cast<int32_t>(static_cast<uint32_t>(acc) + static_cast<uint32_t>(push));
      // Branches that cannot wait move now, as every later branch would.
      for (auto it = std::upper_bound(eager.begin(), eager.end(), static_cast<int32_t>(k));
           it != eager.end(); ++it)
        m.ShiftDescendants(boxes[*it], true, dx, dy);
    }
    if (!vertical)
      running = static_cast<int64_t>(m.x[i]) + m.w[i] + kBoxGap;
    else
      running = static_cast<int64_t>(m.y[i]) + m.h[i] + m.sd[i] + kVerticalBoxGap;
    // A cancel takes effect once the box is fully placed, and does not replace an earlier
    // kLayoutNegative.
    if (cancel && result == kLayoutDone) result = kLayoutCancelled;
    if (result != kLayoutDone) {
      // Boxes not reached still get the pushes owed to them; after a full run nothing is left
      // owing.
      flushRest(k + 1);
      return result;
    }
  }
  return result;
}

}  // namespace

void ReportLayoutRefusal(const char* why) {
  MessageSpec m;
  m.icon = 'S';
  m.text = why;
  ui().showMessage(m);
}

// Puts the caller's saved page modes back, because a refusal must leave the document unchanged.
// Call it before Store.
bool LayoutOutOfRange(const TreeModel& m, ChartDocRef doc, uint16_t trimMode,
                      uint16_t orientation) {
  if (LayoutWithinRange(m)) return false;
  doc.trimMode() = trimMode;
  doc.orientation() = orientation;
  ShowMessage(kMsgLayoutTooLarge);
  return true;
}

// Widens boxes to the widest of their level: 80, 120 and 100 all become 120, which gives each
// column straight edges.
void TrimWidthsByLevel(TreeModel& m) {
  std::vector<int32_t> widest(kLevelTableSize, 0);
  for (int32_t i = 0; i < m.n; ++i)
    if (m.gen[i] >= 0 && m.gen[i] < kLevelTableSize)
      widest[m.gen[i]] = std::max(widest[m.gen[i]], m.w[i]);
  for (int32_t i = 0; i < m.n; ++i)
    if (m.gen[i] >= 0 && m.gen[i] < kLevelTableSize) m.w[i] = widest[m.gen[i]];
}

namespace layout {

// One box per row in list order, with the level setting only the indent; nothing is centred or
// pushed.
void Waterfall(TreeModel& m) {
  applyNaturalWidths(m);
  int64_t y = kTopMargin;
  for (int32_t i = 0; i < m.n; ++i) {
    m.shape[i] = 0;
    m.x[i] = narrow(static_cast<int64_t>(m.gen[i]) * kWaterfallIndent + kLeftMargin);
    m.y[i] = narrow(y);
    y = static_cast<int64_t>(m.y[i]) + m.h[i] + kWaterfallRowGap;
  }
}

int TopToBottom(TreeModel& m) {
  applyNaturalWidths(m);
  int32_t M = m.maxLevel;
  m.PlanRowPasses();
  int64_t pitch = static_cast<int64_t>(tallest(m)) + kRowExtra;
  RowPass pass{m, false};
  int result = kLayoutDone;
  // Deepest level first: a pushed box takes its descendants along, so they must have their
  // positions by then.
  for (int32_t L = M; L >= 0 && result == kLayoutDone; --L) {
    if (ProgressStep(M - L)) return kLayoutCancelled;
    result = pass.run(L, narrow(L * pitch + kTopMargin), M - L, result);
  }
  return result;
}

int LeftToRight(TreeModel& m) {
  applyNaturalWidths(m);
  TrimWidthsByLevel(m);
  int32_t M = m.maxLevel;
  m.PlanRowPasses();
  std::vector<int64_t> W = columnWidths(m);
  // Widths become running column ends. With widths 100 and 80, W[0] is 100 plus one gap and W[1]
  // is 180 plus two. Level L starts at W[L - 1], level 0 at 0.
  W[0] += kColumnGap;
  for (int32_t L = 1; L <= M; ++L) W[L] = W[L] + W[L - 1] + kColumnGap;
  RowPass pass{m, true};
  int result = kLayoutDone;
  for (int32_t L = M; L >= 0 && result == kLayoutDone; --L) {
    if (ProgressStep(M - L)) return kLayoutCancelled;
    result = pass.run(L, L > 0 ? narrow(W[L - 1]) : 0, M - L, result);
  }
  return result;
}

void LeftToRightCompact(TreeModel& m) {
  applyNaturalWidths(m);
  TrimWidthsByLevel(m);
  int32_t M = m.maxLevel;
  int32_t slotMax = 0;
  for (int32_t i = 0; i < m.n; ++i) slotMax = std::max(slotMax, narrow(int64_t{m.h[i]} + m.sd[i]));
  // Slots double per level; deep charts wrap rather than overflow.
  uint32_t S = static_cast<uint32_t>(slotMax) + 2;
  std::vector<int64_t> W = columnWidths(m);
  for (int32_t L = 1; L <= M; ++L) W[L] = W[L] + W[L - 1] + kCompactColumnGap;
  uint32_t offset = 0;
  // Each step up doubles the slot and adds half the old slot to the offset, which centres a box
  // between two slots of the level below. With S 20 the deepest boxes stand at 0, 20, 40 and 60,
  // the next level at 10 and 50, and the one above at 30. Within a level seq counts from 1.
  for (int32_t L = M; L >= 0; --L) {
    int32_t colX = L > 0 ? narrow(W[L - 1]) : 0;
    for (int32_t i : m.levels[L]) {
      if (L == M) {
        m.shape[i] = 0;
        m.sd[i] = 0;
      } else {
        m.shape[i] = 1;
      }
      m.y[i] = static_cast<int32_t>(S * (static_cast<uint32_t>(m.seq[i]) - 1u) + offset);
      m.x[i] = colX;
    }
    offset += S / 2;
    S *= 2;
  }
}

// The scan starts at box 2, so box 1 is not compared. Edges that just touch count as overlap.
bool FirstBoxOverlaps(const TreeModel& m) {
  if (m.n < 1) return false;
  int64_t bl = m.x[0], bt = m.y[0], br = bl + m.w[0], bb = bt + m.h[0];
  for (int32_t j = 2; j < m.n; ++j) {
    if (static_cast<int64_t>(m.x[j]) + m.w[j] >= bl && m.x[j] <= br &&
        static_cast<int64_t>(m.y[j]) + m.h[j] >= bt && m.y[j] <= bb)
      return true;
  }
  return false;
}

}  // namespace layout

int LayoutWaterfall() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kLayoutRefused;
  ListBinding lock(doc.boxes());
  TreeModel m;
  // Checked before the page modes change, so a refusal here has nothing to restore.
  if (!loadChecked(m, doc, kLevelTableSize)) return kLayoutRefused;
  const uint16_t trim = doc.trimMode(), orientation = doc.orientation();
  doc.trimMode() = 1;
  doc.orientation() = 2;
  layout::Waterfall(m);
  if (LayoutOutOfRange(m, doc, trim, orientation)) return kLayoutRefused;
  // Has to precede the routing, which reads the document's records and not the model.
  m.Store(doc.boxes());
  RouteAllLines();
  return kLayoutDone;
}

int LayoutTopToBottom() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kLayoutRefused;
  ListBinding lock(doc.boxes());
  TreeModel m;
  if (!loadChecked(m, doc, kLevelTableSize)) return kLayoutRefused;
  const uint16_t trim = doc.trimMode(), orientation = doc.orientation();
  doc.trimMode() = 1;
  doc.orientation() = 1;
  ProgressScope progress(kProgressDrawingBoxes, m.maxLevel, true);
  int result = layout::TopToBottom(m);
  // Only a finished layout is judged by range. A cancelled one is stored as it stands, and
  // FinishLayout takes it back.
  if (result == kLayoutDone && LayoutOutOfRange(m, doc, trim, orientation)) return kLayoutRefused;
  m.Store(doc.boxes());
  RouteAllLines();
  return result;
}

int LayoutLeftToRight(bool shiftHeld) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kLayoutRefused;
  int result;
  {
    ListBinding lock(doc.boxes());
    TreeModel m;
    if (!loadChecked(m, doc, kLevelTableSize)) return kLayoutRefused;
    const uint16_t trim = doc.trimMode(), orientation = doc.orientation();
    doc.trimMode() = 2;
    doc.orientation() = 3;
    ProgressScope progress(kProgressDrawingBoxes, m.maxLevel, true);
    result = layout::LeftToRight(m);
    if (result == kLayoutDone && LayoutOutOfRange(m, doc, trim, orientation)) return kLayoutRefused;
    m.Store(doc.boxes());
    RouteAllLines();
    if (layout::FirstBoxOverlaps(m)) {
      m.x[0] = narrow(static_cast<int64_t>(m.x[0]) - (static_cast<int64_t>(m.w[0]) + kBoxGap));
      // The new x must be in the records before the lines of box 0 are routed again.
      m.Store(doc.boxes());
      RouteBoxLines(0);
    }
  }
  // Runs after the block, when the list binding and the progress scope have ended.
  if (result == kLayoutDone && doc.chartKind() == 4 && !shiftHeld) SinglePageFit();
  return result;
}

int LayoutLeftToRightCompact(bool shiftHeld) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kLayoutRefused;
  {
    ListBinding lock(doc.boxes());
    TreeModel m;
    if (!loadChecked(m, doc, kLevelTableSize)) return kLayoutRefused;
    // Tested before anything changes: the doubling slots may wrap in a deep chart, and wrapped
    // slots could put two boxes in the same place.
    if (!SlotsFit(m)) {
      ReportLayoutRefusal(
          "This chart has too many generations to give every box a place of its own in this "
          "layout. It was left as it was.");
      return kLayoutRefused;
    }
    const uint16_t trim = doc.trimMode(), orientation = doc.orientation();
    doc.trimMode() = 2;
    doc.orientation() = 3;
    layout::LeftToRightCompact(m);
    if (LayoutOutOfRange(m, doc, trim, orientation)) return kLayoutRefused;
    m.Store(doc.boxes());
    RouteAllLines();
  }
  if (doc.chartKind() == 4 && !shiftHeld) SinglePageFit();
  return kLayoutDone;
}

// Takes charge of undoRecord whatever the result: it is freed, applied, or kept as the document's
// undo step. Returns 1 only when the chart was closed.
int FinishLayout(int result, MemHandle undoRecord) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) {
    FreeUndo(undoRecord);
    return 0;
  }
  if (result == kLayoutRefused) {
    // Nothing was changed; the previous undo step stays.
    FreeUndo(undoRecord);
    ui().setBusyCursor(0);
    return 0;
  }
  // Cancelled or negative, with partial positions already stored. Without an undo record they
  // cannot be taken back, so the chart is closed, its modified flag cleared first.
  if (result != kLayoutDone) {
    if (!undoRecord) {
      ui().beep(0);
      doc.modified() = 0;
      chartView().closeChart();
      return 1;
    }
    ApplyUndo(undoRecord, false);
    chartView().repaint();
    ui().setBusyCursor(0);
    return 0;
  }
  // The old step is freed before its handle is overwritten, and the menus are refreshed only after
  // the new one is in place.
  FreeUndo(doc.undo());
  doc.undo() = undoRecord;
  chartView().refreshMenus();
  // Boxes move first, so that the view works out its pages and scroll ranges from their final
  // places.
  CentreChartOnPages();
  chartView().resetChartView(false);
  chartView().scrollToSourceBox();
  chartView().repaint();
  doc.modified() = 1;
  ui().setBusyCursor(0);
  return 0;
}

// --- the shared pieces on the document's records -------------------------

namespace {
// Loads a fresh model on each call and writes it back only when store is set. Without a document f
// still runs, on a model that was never loaded, so it has to cope with that.
template <class F>
auto onModel(bool store, F f) {
  ChartDocRef doc = CurrentDoc();
  TreeModel m;
  if (doc) {
    ListBinding lock(doc.boxes());
    m.Load(doc.boxes(), doc.chartKind());
  }
  auto r = f(m);
  if (doc && store) m.Store(doc.boxes());
  return r;
}
}  // namespace

void NaturalWidths() {
  onModel(true, [](TreeModel& m) {
    applyNaturalWidths(m);
    return 0;
  });
}

int CentreOverRelatives(int32_t box, int32_t scanCount, int32_t& cx, int32_t& cy) {
  return onModel(false, [&](TreeModel& m) {
    // A bad index returns 0 and zeroes both outputs.
    if (box < 0 || box >= m.n) return cx = cy = 0;
    return m.CentreOverRelatives(box, scanCount, cx, cy);
  });
}

bool GapToPreviousOnLevel(int32_t box, int32_t level, int32_t& gapX, int32_t& gapY) {
  return onModel(false, [&](TreeModel& m) {
    // A bad index returns false before the model is asked, leaving gapX and gapY untouched.
    return box >= 0 && box < m.n && m.GapToPreviousOnLevel(box, level, gapX, gapY);
  });
}

void ShiftDescendants(int32_t root, bool spouseFlag, int32_t dx, int32_t dy) {
  onModel(true, [&](TreeModel& m) {
    m.ShiftDescendants(root, spouseFlag, dx, dy);
    return 0;
  });
}

void ShiftLaterSubtrees(int32_t box, int32_t dx, int32_t dy) {
  onModel(true, [&](TreeModel& m) {
    m.ShiftLaterSubtrees(box, dx, dy);
    return 0;
  });
}

}  // namespace q
