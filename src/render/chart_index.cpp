/*
 * Turns the records of one chart into rectangles and answers which of them meet a given area. The
 * constructor reads the lists, gives each rectangle the key of its object, and hands them to
 * build, which lays them out in flat arrays that query scans. Long vertical box lines also go into
 * columns, which are built and sorted before columnsInView and firstCrossing can search them. A
 * ChartIndexScope publishes the index through one global pointer, and ActiveChartIndex hands it
 * out only while it still matches the document.
 */
#include "render/chart_index.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "render/caption_painter.h"
#include "render/line_painter.h"
#include "timeline/timeline_layout.h"

namespace q {

// The index is a hierarchy of uniform grids: level k has cells of 2^(s0+k)
// units, and each object sits in the finest level where its rectangle spans
// at most two cells each way (so in at most four cells). A query looks at
// the few cells its area covers on every level.
struct ChartIndex::Item {
  uint32_t key = 0;
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool rowOnly = false;  // a timeline bar: its whole row, any x
  // These are filled in by build: the level chosen, the first cell there, and whether the
  // rectangle reaches into the next column or row.
  int level = 0;
  int64_t column = 0, row = 0;
  bool wide = false, tall = false;
};

namespace {

// Points to the index of the innermost scope that built one. Scopes must close in the reverse of
// their opening order, since each puts back the pointer it found.
ChartIndex* g_active = nullptr;

// Objects whose coordinates go beyond this are drawn on every page: far out
// there, the painters' 32-bit target coordinates may wrap.
constexpr int64_t kPlaceable = int64_t{1} << 29;
// Vertical box lines longer than this are kept by column (see Column).
constexpr int64_t kLongSegment = 2048;

// The first 16 bits of a record are compared with the size of its fixed part, so fields at fixed
// offsets are read only from records long enough to hold them.
bool Complete(const uint8_t* rec, int16_t fixedSize) { return rec && rdI16(rec, 0) >= fixedSize; }

// Grows an area by a rectangle given by two corners in any order.
struct Bounds {
  // The limits start inside out, so the first add sets all four edges and an area that nothing was
  // added to reads as empty.
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  void add(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    left = std::min({left, x1, x2});
    right = std::max({right, x1, x2});
    top = std::min({top, y1, y2});
    bottom = std::max({bottom, y1, y2});
  }
  bool empty() const { return left > right; }
};

// The record's frame as DrawRecordFrame tests it: the rectangle, its right
// and bottom edges moved by the shadow depth.
void AddFrame(Bounds& b, const uint8_t* rec, bool shadow) {
  // The unshifted corner is added as well because the depth may be negative: with a right edge at
  // 100 and a depth of -5, the first add reaches only 95 and the second brings back 100.
  const int64_t x = rdI32(rec, 4), y = rdI32(rec, 8);
  const int64_t d = shadow ? rdI16(rec, 28) : 0;
  const int64_t r = x + rdI32(rec, 12), bt = y + rdI32(rec, 16);
  b.add(x, y, r + d, bt + d);
  b.add(r, bt, r, bt);
}

// A connecting line as DrawLine and DrawArrowhead test it: its points, grown
// by the pen's width and the arrowhead's reach.
void AddLine(Bounds& b, LineGeometryRef line, int32_t penWidth) {
  const int count = std::min<int>(line.pointCount(), kMaxLinePoints);
  if (count < 2) return;
  Bounds l;
  for (int i = 0; i < count; ++i)
    l.add(line.pointX(i), line.pointY(i), line.pointX(i), line.pointY(i));
  // A width of zero or less counts as one, so the smallest margin is 5 units and a pen of width 3
  // gets 7.
  const int64_t reach = std::max<int32_t>(1, penWidth) + 4;
  b.add(l.left - reach, l.top - reach, l.right + reach, l.bottom + reach);
}

int32_t WidthOf(LineStyleRef s) { return static_cast<int16_t>(s.width()); }

}  // namespace

ChartIndex::ChartIndex(ChartDocRef doc) {
  if (!doc) return;
  doc_ = doc.p;
  kind_ = doc.chartKind();
  const bool timeline = IsTimelineKind(doc.chartKind());
  lists_[0] = doc.boxes();
  lists_[1] = doc.captions();
  lists_[2] = doc.pictures();
  // Events are indexed for timelines only. A zero entry means no list, and matches applies the
  // same rule when it compares.
  lists_[3] = timeline ? static_cast<uint32_t>(doc.events()) : 0;
  for (int i = 0; i < 4; ++i) {
    counts_[i] = lists_[i] ? ListCount(lists_[i]) : 0;
    // A record's index must fit in the 29 bits below the layer, or it would change the layer in
    // the key. Returning here leaves ok_ false.
    if (counts_[i] < 0 || counts_[i] >= (1 << kIndexKeyShift)) return;
  }

  std::vector<Item> items;
  items.reserve(static_cast<size_t>(counts_[0]) + counts_[1] + counts_[2] + counts_[3]);
  // One key may be placed several times, once for each rectangle of its object; query removes the
  // repeats.
  auto place = [&](uint32_t key, const Bounds& b, bool rowOnly) {
    if (b.empty()) return;
    Item it;
    it.key = key;
    it.left = b.left, it.top = b.top, it.right = b.right, it.bottom = b.bottom;
    it.rowOnly = rowOnly;
    // Negating left and top lets one maximum test all four sides. What passes is within 2^29 units
    // of the origin and so fits the 32-bit edges of Placed.
    if (std::max({-b.left, -b.top, b.right, b.bottom}) > kPlaceable)
      everywhere_.push_back(key);
    else
      items.push_back(it);
  };

  // A box line's segments one by one; a long vertical one by its two ends
  // here and as a whole in its column, where a page it crosses finds it.
  std::map<std::tuple<int32_t, int, int32_t, int32_t, bool, uint8_t, uint8_t, uint8_t>, size_t>
      columnOf;
  auto placeBoxLine = [&](uint32_t key, LineGeometryRef line, const LineStyle& style) {
    // A line with no points gives -1 segments and one with a single point gives 0, so neither
    // enters the loop.
    const int segments = std::min<int>(line.pointCount() - 1, kMaxLinePoints - 1);
    const Pen pen = LinePen(style);
    const int64_t reach = std::max<int32_t>(1, style.width) + 4;
    for (int k = 0; k < segments; ++k) {
      const int64_t x1 = line.pointX(k), y1 = line.pointY(k);
      const int64_t x2 = line.pointX(k + 1), y2 = line.pointY(k + 1);
      const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
      Bounds seg;
      // A line from 1000 to 5000 is longer than 2048, so only its ends are placed in the grid. A
      // page from 2000 to 3000 does not get it from query but through firstCrossing.
      if (x1 == x2 && bottom - top > kLongSegment && std::abs(x1) < kPlaceable &&
          std::abs(top) < kPlaceable && std::abs(bottom) < kPlaceable) {
        seg.add(x1 - reach, top - reach, x1 + reach, top + reach);
        place(key, seg, false);
        seg = Bounds{};
        seg.add(x1 - reach, bottom - reach, x1 + reach, bottom + reach);
        place(key, seg, false);
        const auto id = std::make_tuple(static_cast<int32_t>(x1), static_cast<int>(pen.style),
                                        pen.width, pen.color.code, pen.color.direct,
                                        pen.color.rgb.r, pen.color.rgb.g, pen.color.rgb.b);
        // The map keeps positions, not pointers, because columns_ may move as it grows. For a new
        // id the position is that of the column pushed just below.
        auto [at, added] = columnOf.try_emplace(id, columns_.size());
        if (added) {
          Column c;
          c.x = static_cast<int32_t>(x1);
          c.reach = std::max<int32_t>(1, style.width);
          columns_.push_back(std::move(c));
        }
        Column& c = columns_[at->second];
        // Boxes are visited in list order, so the keys of a column ascend, which the binary search
        // in firstCrossing relies on. A box with two lines in one column has its key there twice.
        c.keys.push_back(key);
        c.top.push_back(static_cast<int32_t>(top));
        c.bottom.push_back(static_cast<int32_t>(bottom));
        continue;
      }
      seg.add(x1 - reach, y1 - reach, x1 + reach, y1 + reach);
      seg.add(x2 - reach, y2 - reach, x2 + reach, y2 + reach);
      place(key, seg, false);
    }
  };

  if (lists_[0]) {
    ListBinding list(lists_[0]);
    for (int32_t i = 0; i < list.count(); ++i) {
      const uint8_t* rec = list[i];
      Bounds b;
      if (timeline) {
        if (!Complete(rec, kBarFixedSize)) continue;
        // DrawBar skips only rows wholly above or below the clipping
        // rectangle; across, a bar's row is drawn wherever it is.
        TimelineBarRecord bar(const_cast<uint8_t*>(rec));
        const int64_t reach = int64_t{bar.pointSize()} + 8;
        const int64_t y = bar.y();
        // The zero x is a placeholder that build replaces with the span of the other objects. The
        // value at offset 26 extends the row downward only when it is positive.
        b.add(0, y - reach, 0, y + bar.height() + std::max<int64_t>(rdI16(rec, 26), 0) + reach);
        place(IndexKey(IndexLayer::Boxes, i), b, true);
        continue;
      }
      if (!Complete(rec, kBoxFixedSize)) continue;
      BoxRecord box(const_cast<uint8_t*>(rec));
      const uint32_t key = IndexKey(IndexLayer::Boxes, i);
      AddFrame(b, rec, true);
      place(key, b, false);
      // The styles are chosen as DrawBox chooses them, so that lines are grouped into columns by
      // the pen they are drawn with.
      const LineStyle own = LineStyle::Of(box.lineStyle());
      const LineStyle spouse = box.spouseLink() >= 0 ? LineStyle::Of(doc.spouseLine()) : own;
      placeBoxLine(key, box.connectGeometry(), own);
      placeBoxLine(key, box.spouseGeometry(), spouse);
      placeBoxLine(key, box.parentGeometry(), LineStyle::Of(doc.parentLine()));
    }
  }
  if (lists_[1]) {
    ListBinding list(lists_[1]);
    for (int32_t i = 0; i < list.count(); ++i) {
      const uint8_t* rec = list[i];
      if (!Complete(rec, kCaptionFixedSize)) continue;
      CaptionRecord c(const_cast<uint8_t*>(rec));
      Bounds b;
      AddFrame(b, rec, true);
      if (c.pointerMode() == 2) AddLine(b, CaptionPointer(c), WidthOf(CaptionPointerStyle(c)));
      place(IndexKey(IndexLayer::Captions, i), b, false);
    }
  }
  if (lists_[2]) {
    ListBinding list(lists_[2]);
    for (int32_t i = 0; i < list.count(); ++i) {
      const uint8_t* rec = list[i];
      if (!Complete(rec, kPictureFixedSize)) continue;
      Bounds b;
      AddFrame(b, rec, true);
      const bool upper = PictureRecord(const_cast<uint8_t*>(rec)).onTop() != 0;
      place(IndexKey(upper ? IndexLayer::UpperPictures : IndexLayer::LowerPictures, i), b, false);
    }
  }
  if (lists_[3]) {
    ListBinding list(lists_[3]);
    for (int32_t i = 0; i < list.count(); ++i) {
      const uint8_t* rec = list[i];
      if (!Complete(rec, kEventFixedSize)) continue;
      EventRecord e(const_cast<uint8_t*>(rec));
      Bounds b;
      AddFrame(b, rec, false);
      // Width 0 still gives the pointer the smallest margin of 5 units.
      if (e.pointer().pointCount() > 1) AddLine(b, e.pointer(), 0);
      place(IndexKey(IndexLayer::Events, i), b, false);
    }
  }
  // This counts placed rectangles, so a box with a frame and two short line segments adds three.
  objects_ = items.size() + everywhere_.size();
  build(items);
  for (Column& c : columns_) c.build();
  // Sorting changes the positions held in columnOf, so it must come after the last use of that
  // map. The column numbers given out by columnsInView are positions in this sorted order.
  std::sort(columns_.begin(), columns_.end(),
            [](const Column& a, const Column& b) { return a.x < b.x; });
  ok_ = true;
}

void ChartIndex::Column::build() {
  // The tree is numbered from root 1 with children 2n and 2n+1, for which four slots per key are
  // enough. At least one key is needed, since fill would not end on an empty range; a column gets
  // its first key as soon as it is made.
  size = static_cast<int>(keys.size());
  minTop.assign(static_cast<size_t>(4 * size), INT32_MAX);
  maxBottom.assign(static_cast<size_t>(4 * size), INT32_MIN);
  fill(1, 0, size);
}

void ChartIndex::Column::fill(int node, int lo, int hi) {
  if (hi - lo == 1) {
    minTop[node] = top[lo];
    maxBottom[node] = bottom[lo];
    return;
  }
  const int mid = (lo + hi) / 2;
  fill(2 * node, lo, mid);
  fill(2 * node + 1, mid, hi);
  minTop[node] = std::min(minTop[2 * node], minTop[2 * node + 1]);
  maxBottom[node] = std::max(maxBottom[2 * node], maxBottom[2 * node + 1]);
}

int ChartIndex::Column::find(int node, int lo, int hi, int from, int64_t top,
                             int64_t bottom) const {
  // A range is dropped when none of its lines starts high enough or none ends low enough. Passing
  // is no proof for an inner node, as the two limits may come from different lines: 0 to 3000 and
  // 4000 to 9000 together pass for 2000 to 5000, yet both leaves fail. The left half goes first,
  // so the lowest key wins.
  if (hi <= from || minTop[node] > top || maxBottom[node] < bottom) return -1;
  if (hi - lo == 1) return lo;
  const int mid = (lo + hi) / 2;
  const int left = find(2 * node, lo, mid, from, top, bottom);
  return left >= 0 ? left : find(2 * node + 1, mid, hi, from, top, bottom);
}

void ChartIndex::columnsInView(int64_t left, int64_t width, std::vector<uint32_t>& out) const {
  out.clear();
  // Columns are in x order; the widest pen decides where to start looking.
  auto first = std::lower_bound(columns_.begin(), columns_.end(), left - 32768,
                                [](const Column& c, int64_t x) { return c.x < x; });
  // With left 1000, width 800 and reach 3, columns at x 998 to 1799 are taken.
  for (auto it = first; it != columns_.end() && it->x < left + width; ++it)
    if (it->x - left + it->reach > 0) out.push_back(static_cast<uint32_t>(it - columns_.begin()));
}

int64_t ChartIndex::firstCrossing(uint32_t column, int64_t afterKey, int64_t top,
                                  int64_t bottom) const {
  const Column& c = columns_[column];
  if (c.size == 0) return -1;
  // Starting past afterKey lets a caller step through the boxes by passing back the last key
  // returned, with -1 to begin.
  const auto from = std::upper_bound(c.keys.begin(), c.keys.end(), afterKey,
                                     [](int64_t k, uint32_t key) { return k < key; });
  const int i = c.find(1, 0, c.size, static_cast<int>(from - c.keys.begin()), top, bottom);
  return i < 0 ? -1 : c.keys[static_cast<size_t>(i)];
}

void ChartIndex::build(std::vector<Item>& items) {
  Bounds all, across;
  for (const Item& it : items) {
    all.add(it.left, it.top, it.right, it.bottom);
    if (!it.rowOnly) across.add(it.left, it.top, it.right, it.bottom);
  }
  if (all.empty()) return;
  // With nothing but bars there is no horizontal span, and the grid becomes one column wide at x
  // 0.
  left_ = across.empty() ? 0 : across.left;
  right_ = across.empty() ? 0 : across.right;
  top_ = all.top;
  bottom_ = all.bottom;
  for (Item& it : items)
    if (it.rowOnly) it.left = left_, it.right = right_;

  const int64_t width = right_ - left_, height = bottom_ - top_;
  // The finest level is held to 4096 cells or two per rectangle, whichever is more. A small chart
  // of 100000 by 50000 units needs 19208 cells at shift 9 and 4802 at shift 10, so it settles on
  // shift 11 with 1225.
  const int64_t most = std::max<int64_t>(4096, 2 * static_cast<int64_t>(items.size()));
  int shift = 9;
  while (((width >> shift) + 1) * ((height >> shift) + 1) > most) ++shift;
  size_t cells = 0;
  for (;; ++shift) {
    Level l;
    l.shift = shift;
    l.columns = (width >> shift) + 1;
    l.rows = (height >> shift) + 1;
    l.firstCell = cells;
    cells += static_cast<size_t>(l.columns * l.rows);
    levels_.push_back(l);
    // The last level is a single cell that holds any rectangle, so the search for a level below
    // always ends.
    if (l.columns == 1 && l.rows == 1) break;
  }

  cellStart_.assign(cells + 1, 0);
  for (Item& it : items) {
    const int64_t x0 = it.left - left_, x1 = it.right - left_;
    const int64_t y0 = it.top - top_, y1 = it.bottom - top_;
    int k = 0;
    // At shift 11 a rectangle from 1500 to 5000 touches columns 0 to 2, one too many; at shift 12
    // it touches 0 and 1 and stays there.
    while ((x1 >> levels_[k].shift) - (x0 >> levels_[k].shift) > 1 ||
           (y1 >> levels_[k].shift) - (y0 >> levels_[k].shift) > 1)
      ++k;
    const Level& l = levels_[k];
    it.level = k;
    it.column = x0 >> l.shift;
    it.row = y0 >> l.shift;
    it.wide = (x1 >> l.shift) != it.column;
    it.tall = (y1 >> l.shift) != it.row;
    // Each count goes one slot past its cell, so that the running sum turns counts into starts: 2,
    // 0 and 3 become 0, 2, 2, 5, and equal neighbours mark an empty cell.
    for (int64_t r = it.row; r <= it.row + it.tall; ++r)
      for (int64_t c = it.column; c <= it.column + it.wide; ++c)
        ++cellStart_[l.firstCell + static_cast<size_t>(r * l.columns + c) + 1];
  }
  for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  cellItems_.resize(cellStart_.back());
  placed_.reserve(items.size());
  // A copy serves as write cursors, leaving the starts in cellStart_ intact for query.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const Item& it : items) {
    const Level& l = levels_[static_cast<size_t>(it.level)];
    const auto n = static_cast<uint32_t>(placed_.size());
    // Bars get the widest 32-bit edges so that the exact test in query accepts them at any x.
    placed_.push_back({it.key, it.rowOnly ? INT32_MIN : static_cast<int32_t>(it.left),
                       static_cast<int32_t>(it.top),
                       it.rowOnly ? INT32_MAX : static_cast<int32_t>(it.right),
                       static_cast<int32_t>(it.bottom)});
    for (int64_t r = it.row; r <= it.row + it.tall; ++r)
      for (int64_t c = it.column; c <= it.column + it.wide; ++c)
        cellItems_[fill[l.firstCell + static_cast<size_t>(r * l.columns + c)]++] = n;
  }
}

bool ChartIndex::matches(ChartDocRef doc) const {
  // Only the block, kind, lists and counts are compared, so records must not be edited in place
  // while an index is in use.
  if (!ok_ || !doc || doc.p != doc_ || doc.chartKind() != kind_) return false;
  const bool timeline = IsTimelineKind(doc.chartKind());
  const uint32_t lists[4] = {doc.boxes(), doc.captions(), doc.pictures(),
                             timeline ? static_cast<uint32_t>(doc.events()) : 0};
  for (int i = 0; i < 4; ++i)
    if (lists[i] != lists_[i] || (lists[i] ? ListCount(lists[i]) : 0) != counts_[i]) return false;
  return true;
}

void ChartIndex::query(const ChartArea& area, std::vector<uint32_t>& keys) const {
  // With an empty area, or when nothing was placed in the grid, these far-out keys are the whole
  // answer.
  keys.assign(everywhere_.begin(), everywhere_.end());
  if (!levels_.empty() && area.left <= area.right && area.top <= area.bottom &&
      area.bottom >= top_ && area.top <= bottom_) {
    // Across, an area beyond the indexed objects still meets the bars'
    // rows, which reach to both sides: it is pulled to the nearest edge.
    const int64_t x0 = std::clamp(area.left, left_, right_) - left_;
    const int64_t x1 = std::clamp(area.right, left_, right_) - left_;
    const int64_t y0 = std::max(area.top, top_) - top_;
    const int64_t y1 = std::min(area.bottom, bottom_) - top_;
    for (const Level& l : levels_) {
      const int64_t c1 = std::min(x1 >> l.shift, l.columns - 1);
      const int64_t r1 = std::min(y1 >> l.shift, l.rows - 1);
      for (int64_t r = y0 >> l.shift; r <= r1; ++r)
        for (int64_t c = x0 >> l.shift; c <= c1; ++c) {
          const size_t cell = l.firstCell + static_cast<size_t>(r * l.columns + c);
          for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
            const Placed& p = placed_[cellItems_[i]];
            // Cells are coarser than the rectangles in them, so each candidate is tested against
            // the area itself.
            if (p.left <= area.right && p.right >= area.left && p.top <= area.bottom &&
                p.bottom >= area.top)
              keys.push_back(p.key);
          }
        }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

ChartIndexScope::ChartIndexScope(ChartDocRef doc) : previous_(g_active) {
  // own_ stays null when the outer index is shared or there is no document, and the destructor
  // then leaves the global pointer alone.
  if (!doc || (g_active && g_active->matches(doc))) return;
  own_ = new ChartIndex(doc);
  g_active = own_;
}

ChartIndexScope::~ChartIndexScope() {
  if (!own_) return;
  // The outer index is put back before the delete, so g_active does not point to freed memory.
  g_active = previous_;
  delete own_;
}

const ChartIndex* ActiveChartIndex(ChartDocRef doc) {
  return g_active && g_active->matches(doc) ? g_active : nullptr;
}

}  // namespace q
