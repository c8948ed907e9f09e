// A current chart document with an empty box list, fixed fonts and a
// recording reference context, for the render tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "render/font_state.h"
#include "render/surface.h"
#include "support/recording_context.h"
#include "support/test_ports.h"

namespace q::test {

struct RenderFixture : ::testing::Test {
  void SetUp() override {
    UseFixedFonts();
    ApplyPreferenceDefaults(prefs);
    handle = NewChartDoc();
    ASSERT_NE(handle, 0u);
    SetCurrentDoc(handle);
    doc = CurrentDoc();
    InitChartDoc(doc, prefs);
    doc.boxes() = ListCreate(10, 4000, "BOXS");
    doc.zoom() = 1;
    doc.viewWidth() = 600;
    doc.viewHeight() = 400;
    doc.viewRect(0) = 0;
    doc.viewRect(1) = 0;
    doc.viewRect(2) = 600;
    doc.viewRect(3) = 400;
    SetReferenceContextFactory([](ChartDocRef) { return std::make_unique<RecordingContext>(); });
    CreateReferenceContext(doc);
    ref = static_cast<RecordingContext*>(ReferenceDC());
    ASSERT_NE(ref, nullptr);
  }
  void TearDown() override {
    SetCurrentDoc(0);
    DestroyChartDoc(handle);
    SetReferenceContextFactory(nullptr);
  }

  // Appends a box with the given rectangle and text; returns its index.
  int32_t AddBox(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text = "") {
    uint8_t buf[BoxRecord::kSize] = {};
    BoxRecord b(buf);
    b.x() = x;
    b.y() = y;
    b.width() = w;
    b.height() = h;
    b.parentLink() = -1;
    b.spouseLink() = -1;
    b.spouseALink() = -1;
    b.fatherLink() = -1;
    b.motherLink() = -1;
    b.textStyle().fillColor() = 102;
    b.textStyle().firstTextColor() = 117;
    b.textStyle().otherTextColor() = 117;
    b.textStyle().firstPointSize() = 9;
    b.textStyle().otherPointSize() = 9;
    int32_t index = ListCount(doc.boxes());
    EXPECT_TRUE(ListPut(doc.boxes(), index, buf, BoxRecord::kSize, text.c_str()));
    return index;
  }

  // `dc` with the view the document keeps (zoom, origin, view size and
  // clipping rectangle as the test set them), to draw on.
  DrawContext& On(DrawContext& dc) {
    dc.setView(StoredView(doc));
    return dc;
  }

  Preferences prefs;
  MemHandle handle = 0;
  ChartDocRef doc;
  RecordingContext* ref = nullptr;
};

}  // namespace q::test
