// Tree charts built by hand for the layout tests: a document with a box list
// whose boxes have their sizes, levels and links set directly.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"

namespace q::test {

struct BoxSpec {
  int16_t gen = 0;
  int32_t w = 60;  // also the one text line's measured width
  int32_t h = 20;
  uint16_t sd = 0;
  int32_t parent = -1, spouse = -1, spouseA = -1, father = -1, mother = -1;
  int32_t seq = 1;
  int32_t x0 = -7, y0 = -7;  // position before the layout
};

// One chart document, current for the fixture's lifetime.
class ChartDoc {
 public:
  ChartDoc(uint16_t kind, const std::vector<BoxSpec>& boxes, uint16_t orientation = 0) {
    ApplyPreferenceDefaults(prefs_);
    handle_ = NewChartDoc();
    SetCurrentDoc(handle_);
    ChartDocRef d = CurrentDoc();
    InitChartDoc(d, prefs_);
    d.chartKind() = kind;
    d.orientation() = orientation;
    d.boxes() = ListCreate(static_cast<int32_t>(boxes.size()) + 1, 0, "BOXS");
    for (const BoxSpec& s : boxes) Add(s);
  }
  ~ChartDoc() {
    SetCurrentDoc(0);
    DestroyChartDoc(handle_);
  }
  ChartDoc(const ChartDoc&) = delete;
  ChartDoc& operator=(const ChartDoc&) = delete;

  void Add(const BoxSpec& s) {
    uint8_t buf[kBoxFixedSize] = {};
    BoxRecord b(buf);
    b.recordLength() = kBoxFixedSize;
    b.x() = s.x0;
    b.y() = s.y0;
    b.width() = s.w;
    b.height() = s.h;
    b.shadowDepth() = s.sd;
    b.generation() = s.gen;
    b.sequence() = s.seq;
    b.parentLink() = s.parent;
    b.spouseLink() = s.spouse;
    b.spouseALink() = s.spouseA;
    b.fatherLink() = s.father;
    b.motherLink() = s.mother;
    b.textStyle().lineWidths(0) = static_cast<int16_t>(s.w);
    ListHandle list = CurrentDoc().boxes();
    ASSERT_TRUE(ListPut(list, ListCount(list), buf, kBoxFixedSize, "name"));
  }

  // A copy of the box list, and putting such a copy back.
  ListHandle Snapshot() const { return MemDuplicate(CurrentDoc().boxes()); }
  void Restore(ListHandle copy) {
    ListDestroy(CurrentDoc().boxes());
    CurrentDoc().boxes() = copy;
  }

  MemHandle handle() const { return handle_; }
  ChartDocRef doc() const { return CurrentDoc(); }
  int32_t count() const { return ListCount(CurrentDoc().boxes()); }

  // A copy of box i's fixed part (safe to keep after the list changes).
  struct Placed {
    int32_t x, y, w, h, sd, shape;
  };
  Placed box(int32_t i) const {
    uint8_t buf[kBoxFixedSize] = {};
    ListCopyOut(CurrentDoc().boxes(), i, buf, kBoxFixedSize);
    BoxRecord b(buf);
    return {b.x(), b.y(), b.width(), b.height(), b.shadowDepth(), b.lineShape()};
  }
  std::vector<Placed> all() const {
    std::vector<Placed> v;
    for (int32_t i = 0; i < count(); ++i) v.push_back(box(i));
    return v;
  }
  std::vector<uint8_t> listBytes() const {
    ListHandle l = CurrentDoc().boxes();
    uint8_t* p = MemLock(l);
    std::vector<uint8_t> v(p, p + ListBytesUsed(l));
    MemUnlock(l);
    return v;
  }

 private:
  Preferences prefs_;
  MemHandle handle_ = 0;
};

}  // namespace q::test
