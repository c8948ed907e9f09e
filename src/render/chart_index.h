// A spatial index of a chart's drawable objects, so that a printed page, a
// PDF page or a bitmap strip visits only the objects that can draw on it
// instead of every object of a chart of a million people.
//
// Each object is kept under the rectangles, in chart units, within which its
// painter could draw anything at zoom 1: a box's frame and each segment of
// its three connecting lines, a caption with its pointer, a picture, a
// timeline event with its pointer, a timeline bar's whole row. The
// rectangles follow the painters' own visibility tests (plus room for pen
// widths and arrowheads), so a query gives every object the painter would
// draw and perhaps a few it then skips: the drawing is the same as walking
// the lists. (Long vertical box lines are kept by column, see below.)
//
// The index lives for one print or export job: the job opens a
// `ChartIndexScope` before its passes, and the passes use the index while it
// still matches the document (same lists, same record counts).
#pragma once
#include <cstdint>
#include <vector>

#include "document/chart_doc.h"

namespace q {

// Keys order objects as the layers draw them: the layer in the top bits,
// the record's list index below.
enum class IndexLayer : uint32_t {
  LowerPictures = 0,
  Events = 1,
  Boxes = 2,  // boxes of tree charts, bars of timelines
  Captions = 3,
  UpperPictures = 4,
};
constexpr int kIndexKeyShift = 29;
constexpr uint32_t IndexKey(IndexLayer layer, int32_t index) {
  return (static_cast<uint32_t>(layer) << kIndexKeyShift) | static_cast<uint32_t>(index);
}
constexpr IndexLayer IndexKeyLayer(uint32_t key) {
  return static_cast<IndexLayer>(key >> kIndexKeyShift);
}
constexpr int32_t IndexKeyRecord(uint32_t key) {
  return static_cast<int32_t>(key & ((1u << kIndexKeyShift) - 1));
}

// An area in chart units, edges included.
struct ChartArea {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
};

class ChartIndex {
 public:
  // Indexes the document's objects as they are now; `ok()` is false when
  // the document cannot be indexed (then the passes walk the lists).
  explicit ChartIndex(ChartDocRef doc);
  bool ok() const { return ok_; }
  // Whether the document still has the lists and record counts indexed.
  bool matches(ChartDocRef doc) const;
  // Keys of every object whose rectangle meets `area`, ascending (so in
  // layer order, list order within each layer), without repeats.
  void query(const ChartArea& area, std::vector<uint32_t>& keys) const;
  size_t objectCount() const { return objects_; }
  // Long vertical box lines crossing a page draw there as one and the same
  // stroke, which the box layer strokes once between frames (see
  // StrokeRunScope); they are found by column instead of by page, so that a
  // page that thousands of them cross does not visit them all. A box outside
  // a page whose every long line either misses the page or crosses it from
  // top to bottom is not among query()'s keys.
  // The columns (x and pen) whose lines can show in a view of `width`
  // starting at chart x `left`.
  void columnsInView(int64_t left, int64_t width, std::vector<uint32_t>& columns) const;
  // The first key after `afterKey` of a box with a line in `column` running
  // from `top` or above to `bottom` or below; -1 for none.
  int64_t firstCrossing(uint32_t column, int64_t afterKey, int64_t top, int64_t bottom) const;

  // The chart's extent, kept by the first pass of the job that computes it,
  // so that later pages take it from here instead of walking every object.
  bool extent(int64_t& right, int64_t& bottom) const {
    if (!hasExtent_) return false;
    right = extentRight_, bottom = extentBottom_;
    return true;
  }
  void keepExtent(int64_t right, int64_t bottom) const {
    hasExtent_ = true;
    extentRight_ = right, extentBottom_ = bottom;
  }

 private:
  struct Level {
    int shift = 0;
    int64_t columns = 0, rows = 0;
    size_t firstCell = 0;
  };
  struct Item;
  void build(std::vector<Item>& items);
  // Long vertical lines of one x and pen, by key, with a tree over them of
  // the highest top and lowest bottom of each range.
  struct Column {
    int32_t x = 0, reach = 1;
    std::vector<uint32_t> keys;
    std::vector<int32_t> top, bottom;
    std::vector<int32_t> minTop, maxBottom;
    int size = 0;
    void build();
    void fill(int node, int lo, int hi);
    int find(int node, int lo, int hi, int from, int64_t top, int64_t bottom) const;
  };
  std::vector<Column> columns_;

  bool ok_ = false;
  const uint8_t* doc_ = nullptr;  // the document's block, which stays put while it is open
  uint32_t lists_[4] = {};
  int32_t counts_[4] = {};
  uint16_t kind_ = 0;
  size_t objects_ = 0;
  mutable bool hasExtent_ = false;
  mutable int64_t extentRight_ = 0, extentBottom_ = 0;
  int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  std::vector<Level> levels_;
  // An object's key and rectangle (a bar's row spans every x).
  struct Placed {
    uint32_t key;
    int32_t left, top, right, bottom;
  };
  std::vector<Placed> placed_;
  std::vector<uint32_t> cellStart_;   // per cell of every level, plus one
  std::vector<uint32_t> cellItems_;   // indexes into placed_
  std::vector<uint32_t> everywhere_;  // objects too far out to place
};

// The index of a document for the passes run on it while the scope is
// open; a scope inside another of the same document shares its index.
class ChartIndexScope {
 public:
  explicit ChartIndexScope(ChartDocRef doc);
  ~ChartIndexScope();
  ChartIndexScope(const ChartIndexScope&) = delete;
  ChartIndexScope& operator=(const ChartIndexScope&) = delete;

 private:
  ChartIndex* own_ = nullptr;
  ChartIndex* previous_ = nullptr;
};

// The open index when it matches the document, else null.
const ChartIndex* ActiveChartIndex(ChartDocRef doc);

}  // namespace q
