/*
 * Turns box positions into the points of the connecting lines kept with each box. The public
 * functions bind the current document's box list and lend a short-lived Router to a callback;
 * routeBox picks target, mode and width for each of a box's three line slots, and routeLine
 * computes the points. The mode asked for is only a wish: routeLine changes it where the boxes
 * leave no room for it. Positions must already be stored in the records, since that is where
 * routing reads them.
 */
#include "tree/line_routing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>

#include "document/chart_doc.h"

namespace q {
namespace {

bool IsPedigreeKind(uint16_t kind) {
  return kind == kPedigree || kind == kSinglePagePedigree || kind == kPedigreeWithSiblings;
}

// A box's edges as the routing sees them: right and bottom one past the box.
// Kept in 64 bits so that damaged coordinates cannot overflow; the points
// are stored back as 32-bit chart units.
struct Edges {
  int64_t L, T, R, B, CX, CY;
};

Edges EdgesOf(BoxRecord b) {
  int64_t x = b.x(), y = b.y(), w = b.width(), h = b.height();
  return {x, y, x + w + 1, y + h + 1, x + w / 2, y + h / 2};
}

// Describes a gap, not a bounding box. A parent at y 10 with height 20 and a child at y 100 with
// height 20 give top 30 and bottom 100, the band between the two rows.
struct Agg {
  int64_t left = INT32_MAX, top = INT32_MAX, right = 0, bottom = 0;
  void add(BoxRecord j) {
    left = std::min<int64_t>(left, int64_t{j.x()} + j.width());
    top = std::min<int64_t>(top, int64_t{j.y()} + j.height());
    right = std::max<int64_t>(right, j.x());
    bottom = std::max<int64_t>(bottom, j.y());
  }
  void merge(const Agg& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
  }
};

// Both links pass through uint32_t first; a mother of -1 would otherwise sign-extend over the
// father's half. Boxes with neither parent share one key.
uint64_t FamilyKey(int32_t father, int32_t mother) {
  return (uint64_t{static_cast<uint32_t>(father)} << 32) | static_cast<uint32_t>(mother);
}

// The routing of one pass over a bound box list.
class Router {
 public:
  Router(ChartDocRef doc, const ListBinding& boxes) : doc_(doc), boxes_(boxes) {}

  // An index out of range, such as a link of -1, yields an empty record that tests false.
  BoxRecord box(int32_t i) const {
    if (i < 0 || i >= boxes_.count()) return BoxRecord{};
    return BoxRecord(boxes_[i]);
  }
  uint16_t kind() const { return doc_.chartKind(); }

  void routeBox(int32_t index);
  void routeLine(int32_t from, int32_t to, LineGeometryRef p, int mode, int w);
  ChartRect familyGapRect(int32_t index);

 private:
  // Sibling groups by (father, mother), built on first use: positions do not
  // change while lines are routed, and one scan serves every box.
  const std::unordered_map<uint64_t, Agg>& families();

  ChartDocRef doc_;
  const ListBinding& boxes_;
  std::optional<std::unordered_map<uint64_t, Agg>> families_;
};

const std::unordered_map<uint64_t, Agg>& Router::families() {
  if (!families_) {
    families_.emplace();
    for (int32_t j = 0; j < boxes_.count(); ++j) {
      BoxRecord r = box(j);
      if (r) (*families_)[FamilyKey(r.fatherLink(), r.motherLink())].add(r);
    }
  }
  return *families_;
}

ChartRect Router::familyGapRect(int32_t index) {
  Agg a;
  BoxRecord b = box(index);
  if (b) {
    if (BoxRecord f = box(b.fatherLink())) a.add(f);
    if (BoxRecord m = box(b.motherLink())) a.add(m);
    auto it = families().find(FamilyKey(b.fatherLink(), b.motherLink()));
    if (it != families().end()) a.merge(it->second);
  }
  return {static_cast<int32_t>(a.left), static_cast<int32_t>(a.top), static_cast<int32_t>(a.right),
          static_cast<int32_t>(a.bottom)};
}

void SetPoints(LineGeometryRef p, std::initializer_list<std::pair<int64_t, int64_t>> pts) {
  int i = 0;
  for (auto [x, y] : pts) {
    p.pointX(i) = static_cast<int32_t>(x);
    p.pointY(i) = static_cast<int32_t>(y);
    ++i;
  }
  p.pointCount() = static_cast<int16_t>(i);
}

void Router::routeLine(int32_t from, int32_t to, LineGeometryRef p, int m, int w) {
  int32_t ai = from, bi = to;
  const bool pedigree = IsPedigreeKind(kind());
  int64_t s = kind() == kEnhancedHourglass ? 18 : 6;
  // In the pedigree kinds the ends are swapped: a is the relative and b the box being routed.
  // Elsewhere a is the routed box. The points start at a either way.
  if (pedigree) {
    std::swap(ai, bi);
    s = 18;
  }
  BoxRecord ar = box(ai), br = box(bi);
  if (!ar || !br) {
    p.pointCount() = 0;
    return;
  }
  const int64_t c = w + (w < 1 ? 1 : 0);
  const Edges a = EdgesOf(ar), b = EdgesOf(br);

  // Side-by-side lines need a horizontal gap. Boxes whose x ranges overlap, or come within 10 on
  // one side, fall back to waterfall.
  if (pedigree) {
    if (m == 1 && a.L <= b.R + 10 && b.L - 10 <= a.R) m = 0;
  } else if ((m == 1 || m == 3) && (a.L <= b.R + 10 || a.R <= b.R) && (b.L <= a.L || b.L <= a.R)) {
    m = 0;
  } else if ((m == 0 || m == 2 || m == 4) && a.T < b.B + 1 && b.T - 1 < a.B) {
    // Stacked lines need a vertical gap in the same way; boxes that share rows are joined
    // sideways.
    m = 1;
  }
  const bool snap = kind() != kPedigreeWithSiblings;

  switch (m) {
    case kLineWaterfall: {
      // Here a is not indented under b: the line is a plain vertical at b's centre, or leaves a's
      // right side when b's centre lies beyond it.
      if (a.L < b.L + 15) {
        if (b.CX < a.R) {
          if (b.CY < a.T)
            SetPoints(p, {{b.CX, a.T - c}, {b.CX, b.B}});
          else
            SetPoints(p, {{b.CX, a.B}, {b.CX, b.T - c}});
        } else {
          int64_t yE = b.CY < a.T ? b.B : b.T;
          SetPoints(p, {{a.R, a.CY}, {b.CX, a.CY}, {b.CX, yE}});
        }
      } else {
        // The trunk runs 18 right of b's left edge. With b at x 10, y 10, height 20, and a at x
        // 46, 100 wide, centre y 50, w 1, the points are (45,50), (28,50), (28,31).
        int64_t x = b.L + 18, yE = b.B;
        if (a.CY < b.T) {
          yE = b.T - c;
        } else if (a.CY <= b.B) {
          yE = a.CY;
          x = a.CX <= b.R ? b.L - c : b.R;
        }
        int64_t x1 = a.CX;
        if (x < a.CX) x1 = std::max(x, a.L - w);
        SetPoints(p, {{x1, a.CY}, {x, a.CY}, {x, yE}});
      }
      return;
    }
    case kLineSideBySide:
    case kLineSpouseSide: {
      int64_t y1 = a.CY, y2 = b.CY;
      if (m == kLineSpouseSide) {
        y1 = a.T + 9;
        y2 = b.T + 9;
      }
      int64_t x1, x2, mid;
      if (b.CX < a.CX) {
        x1 = std::max(b.R, a.L - w);
        x2 = b.R;
        // The jog sits s left of the right-hand box, so lines to boxes of one column bend at the
        // same x. With b.R 101, x1 150 and s 6 it is 144; at x1 105 there is no room and the
        // middle, 103, is taken.
        mid = b.R < x1 - s ? x1 - s : b.R + (x1 - b.R) / 2;
      } else if (a.CX < b.CX) {
        x1 = a.R;
        x2 = b.L - c;
        mid = a.R < x2 - s ? x2 - s : x2 + (a.R - x2) / 2;
      } else {
        x1 = a.CX;
        x2 = b.CX;
        mid = b.CX;
      }
      if (snap && std::llabs(y1 - y2) < 4) y1 = y2;
      if (y1 == y2)
        SetPoints(p, {{x1, y1}, {x2, y2}});
      else
        SetPoints(p, {{x1, y1}, {mid, y1}, {mid, y2}, {x2, y2}});
      return;
    }
    case kLineStacked:
    case kLineSpouseStacked: {
      int64_t x1 = a.CX, x2 = b.CX;
      if (m == kLineSpouseStacked) {
        x1 = a.L + 9;
        x2 = b.L + 9;
      }
      int64_t y1 = a.B, y2 = b.B;
      if (a.CY < b.T) {
        y2 = b.T - c;
      } else {
        y1 = a.T;
        if (a.CY <= b.B) {
          // The centre of a is level with b, so the line runs straight across to b's side.
          y1 = y2 = a.CY;
          x2 = a.CX <= b.R ? b.L - c : b.R;
        }
      }
      if (snap && std::llabs(x1 - x2) < 12) x1 = x2;
      if (y2 < y1) y1 = std::max(y2, a.T - w);
      int64_t mid = y2;
      if (y1 != y2) {
        if (pedigree) {
          // The swap makes bi the routed box, so children of the same couple share one middle
          // segment: a gap from 30 to 100 puts it at 65.
          ChartRect r = familyGapRect(bi);
          mid = int64_t{r.top} + (int64_t{r.bottom} - r.top) / 2;
        } else if (y2 < y1) {
          int64_t rb = int64_t{br.y()} + br.height();
          mid = rb + (a.T - rb) / 2;
        } else {
          int64_t rb = int64_t{ar.y()} + ar.height();
          mid = rb + (b.T - rb) / 2;
        }
      }
      if (x1 == x2)
        SetPoints(p, {{x1, y1}, {x2, y2}});
      else
        SetPoints(p, {{x1, y1}, {x1, mid}, {x2, mid}, {x2, y2}});
      return;
    }
    case kLineBracketAbove: {
      int64_t y1 = a.T - c, y2 = b.T - c;
      SetPoints(p, {{a.CX, y1}, {a.CX - 10, y1 - 10}, {b.CX - 10, y2 - 10}, {b.CX, y2}});
      return;
    }
    case kLineBracketRight:
      SetPoints(p, {{a.R, a.CY}, {a.R + 10, a.CY - 10}, {b.R + 10, b.CY - 10}, {b.R, b.CY}});
      return;
    default:
      // A damaged line shape: better no line than one through the chart.
      p.pointCount() = 0;
      return;
  }
}

int StyleWidth(LineStyleRef s) { return static_cast<int16_t>(s.width()); }

// A slot without a link gets a count of 0, so no line of an earlier layout stays behind.
void Router::routeBox(int32_t index) {
  BoxRecord b = box(index);
  if (!b || b.recordLength() < 3) return;
  const int shape = b.lineShape();
  const int w = StyleWidth(b.lineStyle());

  // A spouse link suppresses the line to the parent link unless there is a father link too; a
  // parent link is then still the target.
  if ((b.parentLink() >= 0 && b.spouseLink() < 0) || b.fatherLink() >= 0)
    routeLine(index, b.parentLink() >= 0 ? b.parentLink() : b.fatherLink(), b.connectGeometry(),
              shape, w);
  else
    b.connectGeometry().pointCount() = 0;

  // The mother takes this slot before the spouse does. Her line uses the box's own shape and
  // width, a spouse line those of the document's spouse style.
  if (b.motherLink() >= 0)
    routeLine(index, b.motherLink(), b.spouseGeometry(), shape, w);
  else if (b.spouseLink() >= 0)
    routeLine(index, b.spouseLink(), b.spouseGeometry(),
              shape <= 1 ? kLineSpouseStacked : kLineSpouseSide, StyleWidth(doc_.spouseLine()));
  else
    b.spouseGeometry().pointCount() = 0;

  if (b.spouseALink() >= 0)
    routeLine(index, b.spouseALink(), b.parentGeometry(),
              shape <= 1 ? kLineBracketRight : kLineBracketAbove, StyleWidth(doc_.parentLine()));
  else
    b.parentGeometry().pointCount() = 0;
}

// Without a document or the right list f is not called, so callers must preset their result. The
// Router refers to the local binding and must not outlive the call.
template <class F>
void WithRouter(F&& f) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  ListBinding boxes(doc.boxes());
  if (ListBound() != doc.boxes()) return;  // another list is bound
  Router r(doc, boxes);
  f(r, boxes.count());
}

}  // namespace

ChartRect OwnRect(BoxRecord box) {
  return {box.x(), box.y(), box.x() + box.width(), box.y() + box.height()};
}

ChartRect FamilyGapRect(int32_t boxIndex) {
  ChartRect out{INT32_MAX, INT32_MAX, 0, 0};
  WithRouter([&](Router& r, int32_t) { out = r.familyGapRect(boxIndex); });
  return out;
}

void RouteLine(int32_t from, int32_t to, LineGeometryRef line, int mode, int w) {
  WithRouter([&](Router& r, int32_t) { r.routeLine(from, to, line, mode, w); });
}

// Each call has its own Router, so sibling groups may be scanned again; use RouteAllLines for a
// whole chart.
void RouteBoxLines(int32_t boxIndex) {
  WithRouter([&](Router& r, int32_t) { r.routeBox(boxIndex); });
}

void RouteAllLines() {
  ChartDocRef doc = CurrentDoc();
  if (!doc || IsTimelineKind(doc.chartKind())) return;
  WithRouter([&](Router& r, int32_t count) {
    for (int32_t i = 0; i < count; ++i) r.routeBox(i);
  });
}

}  // namespace q
