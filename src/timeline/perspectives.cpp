/*
 * Places, measures, stores and exchanges the event labels of a timeline chart. The functions share
 * the current document's event list and timeline header: YearAnchor turns a year into a point on
 * the area, and PointerFor draws the line from label to point. The last pointer point doubles as a
 * record of the anchor last used, which is how RepositionPerspectives knows how far a label must
 * move. Labels need a measured width before CleanUpPerspectives stacks them, and pointers are
 * rebuilt after it has moved them. The functions at the end wrap this work as undoable commands.
 */
#include "timeline/perspectives.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "document/chart_doc.h"
#include "foundation/bytes.h"
#include "foundation/commands.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/record_list.h"
#include "foundation/text.h"
#include "render/font_state.h"
#include "render/surface.h"
#include "render/text_block.h"
#include "timeline/timeline_layout.h"
#include "tree/undo.h"

namespace q {
namespace {

// How a line break inside a label is written in a set file.
constexpr uint8_t kSetLineBreak = 0xC2;
// The longest line a set file's reader takes.
constexpr size_t kMaxSetLine = 1024;

// Shorter records would have their fields run into the next record.
bool CompleteEvent(const uint8_t* rec) { return rec && rdI16(rec, 0) >= kEventFixedSize; }

int32_t Lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// Drops the high bits rather than clamping: 40000 becomes -25536.
int16_t Lo16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Makes the reference context the font owner for a scope, so that labels
// measure the same whoever calls.
class ReferenceScope {
 public:
  // Does nothing when there is no reference context or the current font state already includes it;
  // otherwise the optional holds a font scope that ends with this object.
  ReferenceScope() {
    DrawContext* ref = ReferenceDC();
    FontState* fs = currentFontState();
    if (ref && (!fs || (fs->first != ref && fs->second != ref))) fonts_.emplace(ref, ref);
  }

 private:
  std::optional<FontStateScope> fonts_;
};

// Calls f for each complete record. The index passed is the position in the whole list, skipped
// records included, so it can be handed to ListPut. Callers that remove records collect the
// indexes first and remove them after the loop.
template <typename F>
void ForEachEvent(F&& f) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events()) return;
  ListBinding events(doc.events());
  for (int32_t i = 0; i < events.count(); ++i)
    if (CompleteEvent(events[i])) f(i, EventRecord(events[i]));
}

// Expects the caller to hold a ReferenceScope. Without a reference context the old width stays,
// but the font number and pointer are still updated.
void MeasureOne(EventRecord e) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !CompleteEvent(e.p)) return;
  e.fontNumber() = doc.eventFontNumber();
  if (ReferenceDC()) {
    FontStateSetFace(e.fontNumber());
    FontStateApply();
    // Labels always take the width of their widest line, whatever the
    // chart's trim mode says about boxes.
    e.width() = MeasureTextBlock(e.p, e.textStyle(), RecordText(e.p, kEventFixedSize));
  }
  // Comes after measuring, because the pointer's shape depends on the label's width and height.
  const YearPoint a = YearAnchor(e);
  PointerFor(e, a.x, a.y);
}

}  // namespace

// The side is chosen by the label's top edge: for an area at y 200 with height 100, a label at 225
// is tied to 200 and one at 226 to 303. Without a header the result is (0, 0).
YearPoint YearAnchor(EventRecord e) {
  TimelineHeaderLock t;
  if (!t) return {};
  YearPoint a;
  a.x = YearToX(*t, e.year());
  const int64_t top = t->y();
  if (int64_t{e.y()} <= top + t->height() / 4)
    a.y = t->y();
  else
    a.y = Lo32(top + t->height() + 3);
  return a;
}

// Both shapes end at (ax, ay), and RepositionPerspectives relies on that last point. For a label
// at (100, 50) sized 40 x 10, the anchor (120, 200) gives (120, 60) to (120, 200), while (160,
// 200) gives (138, 55), (160, 55), (160, 200).
void PointerFor(EventRecord e, int32_t ax, int32_t ay) {
  LineGeometryRef line = e.pointer();
  const int64_t x = e.x(), y = e.y(), right = int64_t{e.x()} + e.width();
  if (x <= ax && ax <= right) {
    line.pointCount() = 2;
    line.pointX(0) = ax;
    line.pointY(0) = ay > y ? Lo32(y + e.height()) : e.y();
    line.pointX(1) = ax;
    line.pointY(1) = ay;
    return;
  }
  const int32_t cy = Lo32(y + e.height() / 2);
  line.pointCount() = 3;
  line.pointX(0) = ax > right ? Lo32(right - 2) : e.x();
  line.pointY(0) = cy;
  line.pointX(1) = ax;
  line.pointY(1) = cy;
  line.pointX(2) = ax;
  line.pointY(2) = ay;
}

void MeasurePerspective(EventRecord e) {
  ReferenceScope scope;
  MeasureOne(e);
}

// One scope spans the whole loop, so the font context is set up once and not per label.
void RemeasureAllPerspectives() {
  ReferenceScope scope;
  ForEachEvent([](int32_t, EventRecord e) { MeasureOne(e); });
}

void RepositionPerspectives() {
  ForEachEvent([](int32_t, EventRecord e) {
    // Uses the new header but the label's y from before the shift, so the old position decides
    // between the top edge and below the area.
    const YearPoint a = YearAnchor(e);
    LineGeometryRef line = e.pointer();
    const int n = line.pointCount();
    // A pointer that was never set (or is damaged) gives no offset to keep.
    if (n >= 1 && n <= kMaxLinePoints) {
      // The last pointer point is the old anchor: if it was at x 300 and the year is now at 340,
      // the label moves right by 40.
      e.x() = Lo32(int64_t{e.x()} + a.x - line.pointX(n - 1));
      e.y() = Lo32(int64_t{e.y()} + a.y - line.pointY(n - 1));
    }
    PointerFor(e, a.x, a.y);
  });
}

void MovePerspectivesBy(int32_t dx, int32_t dy) {
  ForEachEvent([&](int32_t, EventRecord e) {
    e.x() = Lo32(int64_t{e.x()} + dx);
    e.y() = Lo32(int64_t{e.y()} + dy);
    LineGeometryRef line = e.pointer();
    // A damaged count must not take the loop past the points a pointer can hold.
    const int n = std::clamp<int>(line.pointCount(), 0, kMaxLinePoints);
    for (int k = 0; k < n; ++k) {
      line.pointX(k) = Lo32(int64_t{line.pointX(k)} + dx);
      line.pointY(k) = Lo32(int64_t{line.pointY(k)} + dy);
    }
  });
}

void CleanUpPerspectives(bool split) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events() || ListCount(doc.events()) == 0) return;
  {
    TimelineHeaderLock lock(doc);
    if (!lock) return;
    TimelineHeader t = *lock;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // (index, year)
    const int64_t bottom = int64_t{t.y()} + t.height();
    ForEachEvent([&](int32_t i, EventRecord e) {
      // Labels that start at or below the area's bottom edge are left out of the stack and keep
      // their place.
      if (e.y() < bottom) pairs.emplace_back(i, e.year());
    });
    // Stable, so labels of the same year keep their list order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    const int64_t n = static_cast<int64_t>(pairs.size());
    // An odd count puts the extra label on the left: 5 labels split into 3 and 2.
    const int64_t m = split ? (n + 1) / 2 : n;
    const int64_t r = int64_t{doc.eventDefaults(1)} + 2;
    // Moves the area down when the stack would not fit above it. With 10 rows of pitch 12 the area
    // starts at 132 or lower; at 132 the rows begin from 124 and the top one lands at y 4.
    if (m * r + 12 > t.y()) t.y() = Lo32(m * r + 12);

    ListBinding events(doc.events());
    auto at = [&](int64_t k) { return EventRecord(events[pairs[static_cast<size_t>(k)].first]); };
    int64_t left = Lo16(t.x());
    for (int64_t k = 0; k < m; ++k)
      left = std::min<int64_t>(left, int64_t{YearToX(t, at(k).year())} - at(k).width() - 5);
    // Shifts the area right so that the leftmost edge lands at 4: a left of -30 adds 34.
    if (left < 2) t.x() = Lo32(int64_t{t.x()} - left + 4);

    int64_t y = int64_t{t.y()} - 8;
    // Rows climb from the area as the years get later, so an earlier label's row lies below and to
    // the left of a later label's pointer and is not crossed by it.
    for (int64_t k = 0; k < m; ++k) {
      EventRecord e = at(k);
      e.x() = Lo32(int64_t{YearToX(t, e.year())} - e.width() - 5);
      y -= r;
      e.y() = Lo32(y);
    }
    // The right-hand labels stay on the page (or at least within the area
    // where the area is wider): a late year near the right end would
    // otherwise push its label off the printout.
    int64_t right = int64_t{t.x()} + t.width();
    if (doc.pageWidth() > 0)
      right = std::max<int64_t>(
          right, int64_t{doc.pageWidth()} * std::max<uint32_t>(doc.pagesAcross(), 1) - 12);
    // The first right-hand label shares the top row with the last left-hand one, since y has not
    // changed; later years then step down, which again keeps pointers clear of the labels below
    // unless the right limit pushes a label back.
    for (int64_t k = m; k < n; ++k) {
      EventRecord e = at(k);
      e.x() = Lo32(std::min<int64_t>(int64_t{YearToX(t, e.year())} + 5, right - e.width()));
      e.y() = Lo32(y);
      y += r;
    }
  }
  LayoutTimeline(WidestBarName());
  // The pointers still show the old places until this call, which needs the final header from the
  // layout.
  RemeasureAllPerspectives();
}

bool DropPerspectivesOutsideSpan() {
  ChartDocRef doc = CurrentDoc();
  TimelineHeaderLock t(doc);
  if (!t || !doc.events()) return false;
  const int32_t first = t->firstYear(), last = t->lastYear();
  std::vector<int32_t> gone;
  ForEachEvent([&](int32_t i, EventRecord e) {
    // The first and last year themselves belong to the span.
    if (e.year() < first || e.year() > last) gone.push_back(i);
  });
  // From the end, so that the earlier indexes stay valid.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it)
    ListPut(doc.events(), *it, nullptr, 0, nullptr);
  return !gone.empty();
}

// Returns the new record's index, which is the old count. The zeroed record has no pointer points
// yet, so call MeasurePerspective to give it a real width and pointer.
int32_t AddPerspective(int16_t year, std::string_view text, int32_t x, int32_t y) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return -1;
  if (!doc.events()) {
    doc.events() = ListCreate(kListGrowSlots, kListGrowBytes, "EVEN");
    if (!doc.events()) return -1;
  }
  uint8_t buf[kEventFixedSize] = {};
  EventRecord e(buf);
  e.x() = x;
  e.y() = y;
  e.width() = 10;
  e.height() = 10;
  e.year() = year;
  e.fontNumber() = doc.eventFontNumber();
  e.lineColor() = doc.eventDefaults(3);
  e.linePattern() = doc.eventDefaults(4);
  e.terminator() = doc.eventDefaults(5);
  TextStyleRef s = e.textStyle();
  s.fillColor() = 102;
  s.firstTextColor() = s.otherTextColor() = doc.eventDefaults(0);
  // Slot 1 also sets the row pitch in CleanUpPerspectives.
  s.firstPointSize() = s.otherPointSize() = doc.eventDefaults(1);
  s.firstLineBold() = doc.eventDefaults(2);
  // Record lengths are 16-bit: keep the text within what one record holds.
  const std::string body(text.substr(0, std::min<size_t>(text.size(), 1024)));
  const int32_t index = ListCount(doc.events());
  if (!ListPut(doc.events(), index, buf, kEventFixedSize, body.c_str())) return -1;
  return index;
}

bool RemovePerspective(int32_t index) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events() || index < 0 || index >= ListCount(doc.events())) return false;
  // Putting a null record takes the entry out, so the indexes after it move down by one.
  return ListPut(doc.events(), index, nullptr, 0, nullptr);
}

int32_t PerspectiveCount() {
  ChartDocRef doc = CurrentDoc();
  return doc && doc.events() ? ListCount(doc.events()) : 0;
}

std::string FormatPerspectiveSet() {
  std::string out;
  ForEachEvent([&](int32_t, EventRecord e) {
    char year[16];
    // The sign counts towards the four places: 476 is written as 0476 and -44 as -044, both of
    // which the reader accepts.
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(e.year()));
    out += year;
    out += '\t';
    // One line per perspective: a line break inside a label is written as
    // 0xC2, as hand-off texts mark theirs, and a tab (which would end the
    // field) as a space.
    for (char c : RecordText(e.p, kEventFixedSize))
      out += c == '\r' ? static_cast<char>(kSetLineBreak) : (c == '\t' ? ' ' : c);
    out += '\r';
  });
  return out;
}

int32_t ReadPerspectiveSetText(std::string_view data) {
  ChartDocRef doc = CurrentDoc();
  int32_t first = 0, last = 0;
  {
    TimelineHeaderLock t(doc);
    if (!t) return 0;
    first = t->firstYear();
    last = t->lastYear();
  }
  int32_t added = 0;
  std::string line;
  size_t pos = 0;
  auto lineEnd = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  while (pos < data.size()) {
    while (pos < data.size() && lineEnd(data[pos])) ++pos;
    if (pos >= data.size()) break;
    size_t end = pos;
    while (end < data.size() && !lineEnd(data[end])) ++end;
    // A line longer than the limit is cut; the rest of it is no line of its
    // own.
    line.assign(data.substr(pos, std::min(end - pos, kMaxSetLine)));
    pos = end;
    size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const bool negative = k < line.size() && line[k] == '-';
    if (negative) ++k;
    // A line without digits reads as year 0 and is kept only if the span includes 0.
    int64_t value = 0;
    for (int digits = 0; digits < 5 && k < line.size() && line[k] >= '0' && line[k] <= '9';
         ++digits, ++k)
      value = value * 10 + (line[k] - '0');
    const int16_t year = Lo16(negative ? -value : value);
    if (year < first || year > last) continue;
    std::string text = GetField(line, 1);
    for (char& c : text)
      if (static_cast<uint8_t>(c) == kSetLineBreak) c = '\r';
    // The position is provisional; the clean-up after the loop stacks the labels.
    const int32_t i = AddPerspective(year, text, 10, 10);
    // Labels added before memory ran out stay, and are still arranged and counted.
    if (i < 0) {
      ShowMessage(kMsgLowMemory);
      break;
    }
    // Bound afresh on each pass, after AddPerspective, which may have only just created the list.
    ListBinding events(doc.events());
    MeasurePerspective(EventRecord(events[i]));
    ++added;
  }
  CleanUpPerspectives(doc.cleanUpSplit() != 0);
  return added;
}

bool WritePerspectiveSet(const std::string& path) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  // The list's memory size serves as the estimate of the space needed, not the exact length of the
  // text.
  const uint64_t need = doc.events() ? MemSize(doc.events()) : 0;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // A bare file name has no parent path, so the current directory is asked for its free space.
  if (dir.empty()) dir = ".";
  const auto space = std::filesystem::space(dir, ec);
  // If the space cannot be found out, the write goes ahead and reports its own failure.
  if (!ec && need > space.available) {
    ShowMessage(kMsgDiskFull);
    return false;
  }
  AtomicFile file(path);
  if (file.open() && file.writeText(FormatPerspectiveSet()) && file.commit()) return true;
  ShowWriteFailure(file.failure());
  return false;
}

bool ReadPerspectiveSet(const std::string& path) {
  std::string data;
  // A set is a short text list; anything far larger is not one.
  if (!ReadWholeFile(path, data, 16u << 20)) {
    ShowMessage(kMsgCannotOpen);
    return false;
  }
  // The count is ignored: a readable file in which no year fits the span still gives true.
  ReadPerspectiveSetText(data);
  return true;
}

bool PerspectiveHit(int32_t index, int64_t px, int64_t py) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events() || index < 0) return false;
  ListBinding events(doc.events());
  if (index >= events.count() || !CompleteEvent(events[index])) return false;
  EventRecord e(events[index]);
  // Strictly inside, as every movable object is hit: a press on the edge
  // belongs to whatever lies beside it.
  return e.x() < px && px < int64_t{e.x()} + e.width() && e.y() < py &&
         py < int64_t{e.y()} + e.height();
}

}  // namespace q

namespace q {

bool RunCleanUpCommand(int command) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || (command != 357 && command != 358)) return false;
  // Recorded before both the remembered choice and the labels change.
  RecordUndo(0, kUndoCleanUp);
  doc.cleanUpSplit() = command == Id(CommandId::CleanUpSplit) ? 1 : 0;
  CleanUpPerspectives(command == Id(CommandId::CleanUpSplit));
  doc.modified() = 1;
  return true;
}

bool DeleteAllPerspectives() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  // Made before anything is touched, so a shortage of memory leaves the old list in place and
  // records no undo step.
  const ListHandle fresh = ListCreate(kListGrowSlots, kListGrowBytes, "EVEN");
  if (!fresh) {
    ShowMessage(kMsgLowMemory);
    return false;
  }
  // Must precede ListDestroy, while the old events still exist.
  RecordUndo(0, kUndoDeletePerspective);
  ListDestroy(doc.events());
  doc.events() = fresh;
  doc.modified() = 1;
  return true;
}

bool OpenPerspectiveSet(const std::string& path) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  // Precedes the read, which adds labels and may also move the area.
  RecordUndo(0, kUndoOpenSet);
  if (!ReadPerspectiveSet(path)) return false;
  doc.modified() = 1;
  return true;
}

// Keeps the fixed fields and replaces only the text. The width and pointer still fit the old text
// until the label is measured again.
bool SetPerspectiveText(int32_t index, std::string_view text) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.events() || index < 0 || index >= ListCount(doc.events())) return false;
  uint8_t buf[kEventFixedSize];
  if (ListCopyOut(doc.events(), index, buf, kEventFixedSize) < kEventFixedSize) return false;
  const std::string body(text.substr(0, std::min<size_t>(text.size(), 255)));
  return ListPut(doc.events(), index, buf, kEventFixedSize, body.c_str());
}

}  // namespace q
