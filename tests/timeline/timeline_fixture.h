// A current timeline chart with an empty bar list, an empty event list, a
// timeline header and a recording reference context with fixed metrics.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/record_list.h"
#include "render/surface.h"
#include "support/recording_context.h"
#include "support/test_ports.h"
#include "timeline/timeline_layout.h"

namespace q::test {

struct TimelineFixture : ::testing::Test {
  void SetUp() override {
    UseFixedFonts();
    ApplyPreferenceDefaults(prefs);
    handle = NewChartDoc();
    ASSERT_NE(handle, 0u);
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, prefs);
    doc.chartKind() = kTimeline;
    doc.boxes() = ListCreate(20, 2000, "BOXS");
    doc.events() = ListCreate(10, 1000, "EVEN");
    doc.timeline() = MemAlloc(TimelineHeader::kSize);
    doc.zoom() = 1;
    doc.pageWidth() = 540;
    doc.pageHeight() = 720;
    doc.pagesAcross() = 1;
    doc.viewWidth() = 800;
    doc.viewHeight() = 600;
    doc.viewRect(2) = 800;
    doc.viewRect(3) = 600;
    header = TimelineHeader(MemLock(doc.timeline()));
    header.x() = 10;
    header.y() = 20;
    header.width() = 400;
    header.height() = 100;
    header.labelWidth() = 72;
    header.firstYear() = 1900;
    header.lastYear() = 2000;
    header.legendPointSize() = 10;
    header.legendFontNumber() = 1;
    header.textFontNumber() = 1;
    header.textPointSize() = 8;
    header.barHeight() = 10;
    header.barShadowDepth() = 2;
    header.gridEveryBars() = 5;
    header.yearLinesEvery() = 10;
    header.labelYearsEvery() = 50;
    header.boldYearsEvery() = 100;
    SetReferenceContextFactory([](ChartDocRef) { return std::make_unique<RecordingContext>(); });
    CreateReferenceContext(doc);
    ref = static_cast<RecordingContext*>(ReferenceDC());
    ASSERT_NE(ref, nullptr);
  }
  void TearDown() override {
    MemUnlock(doc.timeline());
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
    SetReferenceContextFactory(nullptr);
  }

  // `dc` with the view the document keeps, to draw on.
  DrawContext& On(DrawContext& dc) {
    dc.setView(StoredView(doc));
    return dc;
  }

  // Appends a bar; returns its index.
  int32_t AddBar(int16_t start, int16_t stop, const std::string& name = "Ann") {
    uint8_t buf[TimelineBarRecord::kSize] = {};
    TimelineBarRecord b(buf);
    b.x() = 1000;
    b.y() = 1000;
    b.width() = 10;
    b.height() = 10;
    b.startYear() = start;
    b.stopYear() = stop;
    b.pointSize() = 9;
    b.barBorderColor() = 1;
    b.barShadowColor() = 101;
    b.shadowDepth() = 2;
    b.barFillColor() = 40;
    b.barTextColor() = 117;
    int32_t index = ListCount(doc.boxes());
    EXPECT_TRUE(ListPut(doc.boxes(), index, buf, TimelineBarRecord::kSize, name.c_str()));
    return index;
  }
  // Bar i, valid while no record is added or the list replaced.
  TimelineBarRecord Bar(int32_t i) {
    ListBinding list(doc.boxes());
    return TimelineBarRecord(list[i]);
  }
  std::string Name(int32_t i) { return ListRecordText(doc.boxes(), i, kBarFixedSize); }

  // The bytes of a block as stored, for comparing whole states.
  static std::string Bytes(MemHandle h) {
    if (!h) return {};
    const uint8_t* p = MemLock(h);
    std::string bytes(reinterpret_cast<const char*>(p), MemSize(h));
    MemUnlock(h);
    return bytes;
  }
  // The timeline header, the bars and the perspectives, byte for byte.
  struct State {
    std::string header, bars, events;
    bool operator==(const State&) const = default;
  };
  State Snapshot() { return {Bytes(doc.timeline()), Bytes(doc.boxes()), Bytes(doc.events())}; }

  Preferences prefs;
  MemHandle handle = 0;
  ChartDocRef doc;
  TimelineHeader header;
  RecordingContext* ref = nullptr;
};

}  // namespace q::test
