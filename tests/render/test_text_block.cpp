/*
 * Checks how text blocks are measured and painted, how fonts follow the font state, and how
 * document coordinates map to a target. Measuring fills a box record's height, width and per-line
 * widths using a reference context; painting then reads those widths to centre lines and to place
 * glyphs on another context. Contexts that record their calls let the tests compare the exact
 * operations and their order. Font state, screen resolution and the current document are shared
 * settings, so set-up and restoring matter here.
 */
#include <gtest/gtest.h>

#include "render/text_block.h"
#include "render_fixture.h"

using namespace q;
using q::test::DrawCall;
using q::test::RecordingContext;

namespace {

struct TextBlockTest : test::RenderFixture {
  void SetUp() override {
    // The font scope is given the base fixture's ref, so it must open after the base set-up and
    // close before the base tear-down.
    RenderFixture::SetUp();
    fonts = std::make_unique<FontStateScope>(ref, ref);
  }
  void TearDown() override {
    fonts.reset();
    RenderFixture::TearDown();
  }
  // Measures box `i` and returns it (the list stays bound while in use).
  BoxRecord Measure(int32_t i) {
    // The new binding is constructed before the assignment releases the old one, so a caller that
    // measures repeatedly resets it in between.
    binding = std::make_unique<ListBinding>(doc.boxes());
    BoxRecord b((*binding)[i]);
    MeasureBox(b);
    return b;
  }
  std::unique_ptr<FontStateScope> fonts;
  std::unique_ptr<ListBinding> binding;
};

}  // namespace

// Fixed metrics: a 9-point line is 11 high (ascent 9, descent 2) and each
// character 4 wide; a 14-point line 17 high (descent 3).
TEST_F(TextBlockTest, MeasuresHeightsAndLineWidthsByTheRules) {
  struct Case {
    const char* text;
    int first, other;
    int32_t height;
    std::vector<int16_t> widths;  // lineWidths up to and including the end mark
  };
  // Each line's width is its characters plus 8: "Smith" gives 5 * 4 + 8 = 28. Heights add 1 above
  // and 4 below the lines, so "Anna\rBo" is 1 + 17 + 14 + 4 = 36. A tab breaks a line just as a
  // carriage return does.
  const Case cases[] = {
      {"Smith", 9, 9, 1 + 11 + 4, {5 * 4 + 8, 0}},
      // An empty second line ends the block, even with text after it.
      {"Smith\r\rJones", 9, 9, 16, {28, 0}},
      {"Ann\tBo", 9, 9, 1 + 11 + (2 + 11) + 4, {20, 16, 0}},
      // Line 2 adds its own height plus line 1's descent.
      {"Anna\rBo", 14, 9, 1 + 17 + (3 + 11) + 4, {4 * 7 + 8, 2 * 4 + 8, 0}},
      {"", 9, 9, 1 + 4, {0}},
  };
  for (const Case& c : cases) {
    // The 999 size matches no expected result, so a width or height that measuring fails to write
    // shows up.
    int32_t i = AddBox(0, 0, 999, 999, c.text);
    {
      // The inner scope releases this binding before Measure binds the same list.
      ListBinding b(doc.boxes());
      BoxRecord box(b[i]);
      box.textStyle().firstPointSize() = static_cast<uint16_t>(c.first);
      box.textStyle().otherPointSize() = static_cast<uint16_t>(c.other);
    }
    BoxRecord box = Measure(i);
    EXPECT_EQ(box.height(), c.height) << c.text;
    EXPECT_EQ(box.width(), c.widths.front() ? c.widths.front() : 0) << c.text;
    for (size_t k = 0; k < c.widths.size(); ++k)
      EXPECT_EQ(box.textStyle().lineWidths(static_cast<int>(k)), c.widths[k]) << c.text << " " << k;
    // Released before the next AddBox adds to the list; box must not be used past this point.
    binding.reset();
  }
}

TEST_F(TextBlockTest, SixtyLinesMeasureFiftyAndLeaveNoEndMark) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i ? "\r" : "") + std::string("ab");
  int32_t i = AddBox(0, 0, 0, 0, text);
  BoxRecord box = Measure(i);
  EXPECT_EQ(box.height(), 1 + 11 + 49 * (2 + 11) + 4);
  EXPECT_EQ(box.textStyle().lineWidths(49), 16);
  // The block ends at lineWidths[49]; the record's text follows unharmed.
  EXPECT_EQ(box.p[BoxRecord::kSize], 'a');
}

TEST_F(TextBlockTest, TrimModeThreeSetsOnlyTheHeight) {
  // Height goes from 5 to 16 while width keeps its 123, yet the line widths are still filled in.
  doc.trimMode() = 3;
  int32_t i = AddBox(0, 0, 123, 5, "Smith");
  BoxRecord box = Measure(i);
  EXPECT_EQ(box.width(), 123);
  EXPECT_EQ(box.height(), 16);
  EXPECT_EQ(box.textStyle().lineWidths(0), 28);
}

TEST_F(TextBlockTest, MeasureBoxUsesTheChartFontAndSkipsStubs) {
  doc.boxFontNumber() = static_cast<uint16_t>(FontNumberOf("Liberation Serif"));
  int32_t i = AddBox(0, 0, 7, 7, "Smith");
  BoxRecord box = Measure(i);
  // Measuring also stores the chart's font number in the record, read here as raw bytes at offset
  // 20.
  EXPECT_EQ(LeField<uint16_t>(box.p + 20).get(), doc.boxFontNumber());
  EXPECT_EQ(ref->font().face, "Liberation Serif");

  // A record length of 2 marks a stub. Measuring "Smith" would give 16, so a height still at 7
  // proves the record was skipped.
  box.recordLength() = 2;
  box.height() = 7;
  MeasureBox(box);
  EXPECT_EQ(box.height(), 7);
}

TEST_F(TextBlockTest, ScreenLinesUseTheReferenceAdvancesAtTheirBaselines) {
  RecordingContext screen;
  FontStateScope viewFonts(&screen, ref);
  doc.originX() = 10;
  doc.originY() = 20;
  int32_t i = AddBox(110, 220, 60, 40, "Anna\rBo");
  ListBinding b(doc.boxes());
  BoxRecord box(b[i]);
  box.textStyle().firstPointSize() = 14;
  box.textStyle().fillColor() = 80;
  box.textStyle().otherTextColor() = 12;
  MeasureBox(box);
  // Set after measuring, so only the painting sees it; the clear below then drops calls recorded
  // so far.
  box.textStyle().centered() = 1;
  screen.clear();
  DrawTextBlock(doc, On(screen), box.p, box.textStyle(), RecordText(box.p, kBoxFixedSize));

  // Fill on the converted rectangle, then each line at its baseline, centred
  // from the measured widths, placed with the reference advances.
  const int32_t w = box.width();
  // With w = 36, "Anna" starts at 100 + 18 + 4 - 18 = 104 and "Bo" at 114. The 4 is half of the 8
  // included in each measured width. The trailing numbers are the advances per character.
  std::vector<DrawCall> expected = {
      {"fillRect", {100, 200, 100 + w, 200 + 36, 0, 80}, ""},
      {"extTextOut", {100 + w / 2 + 4 - 36 / 2, 200 + 1 + 14, 7, 7, 7, 7}, "Anna"},
      {"extTextOut", {100 + w / 2 + 4 - 16 / 2, 200 + 15 + 3 + 9, 4, 4}, "Bo"},
  };
  EXPECT_EQ(screen.only({"fillRect", "extTextOut", "textOut"}), expected);
  EXPECT_EQ(screen.only({"setTextColor"}),
            (std::vector<DrawCall>{{"setTextColor", {117}, ""}, {"setTextColor", {12}, ""}}));
  // The caller's text alignment comes back.
  EXPECT_EQ(screen.textAlign(), kTaLeft | kTaTop);
}

TEST_F(TextBlockTest, AtZoomTwoOnlyTheFillIsDrawn) {
  doc.zoom() = 2;
  int32_t i = AddBox(11, 21, 60, 40, "Smith");
  ListBinding b(doc.boxes());
  BoxRecord box(b[i]);
  box.textStyle().fillColor() = 33;
  RecordingContext screen;
  DrawTextBlock(doc, On(screen), box.p, box.textStyle(), "Smith");
  // Edges are halved separately: 11 / 2 = 5 and (11 + 60) / 2 = 35. Comparing the whole call list
  // also rules out any font or text call.
  EXPECT_EQ(screen.calls, (std::vector<DrawCall>{{"useChartPalette", {}, ""},
                                                 {"fillRect", {5, 10, 35, 30, 0, 33}, ""}}));

  // No fill colour: nothing.
  box.textStyle().fillColor() = 102;
  screen.clear();
  DrawTextBlock(doc, On(screen), box.p, box.textStyle(), "Smith");
  EXPECT_TRUE(screen.only({"fillRect"}).empty());
}

TEST_F(TextBlockTest, PrintingDrawsPlainTextOnTheReferenceContext) {
  int32_t i = AddBox(0, 0, 60, 40, "Smith");
  ListBinding b(doc.boxes());
  BoxRecord box(b[i]);
  ref->clear();
  DrawTextBlock(doc, On(*ref), box.p, box.textStyle(), "Smith");
  // The text starts 4 in from the left, with its baseline at 1 + 9 = 10, and carries no advances.
  EXPECT_EQ(ref->only({"textOut", "extTextOut"}),
            (std::vector<DrawCall>{{"textOut", {4, 10}, "Smith"}}));
}

TEST_F(TextBlockTest, FontSelectorMakesFontsOnlyOnChangeAndRestores) {
  RecordingContext a, c;
  FontSpec own{"Own", -20, 400, false, false};
  a.selectFont(own);
  c.selectFont(own);
  FontState* fs = FontStateCreate(&a, &c);
  ASSERT_NE(fs, nullptr);
  SetCurrentFontState(fs);
  EXPECT_EQ(a.font(), (FontSpec{"Liberation Sans", -9, 400, false, false}));
  EXPECT_EQ(c.font(), a.font());

  FontStateApply();  // nothing changed
  // The initial font is not counted.
  EXPECT_EQ(fs->fontsCreated, 0);
  FontStateSetSize(12);
  FontStateSetBold(1);
  // Both setters only change the wanted state; one apply turns them into a single font, selected
  // into both contexts.
  FontStateApply();
  EXPECT_EQ(fs->fontsCreated, 1);
  EXPECT_EQ(c.font(), (FontSpec{"Liberation Sans", -12, 700, false, false}));
  // Forces a new font although no attribute changed, taking the count from 1 to 2.
  FontStateInvalidate();
  FontStateApply();
  EXPECT_EQ(fs->fontsCreated, 2);
  // A face with no entry leaves the choice to the context.
  FontStateSetFace(999);
  FontStateApply();
  EXPECT_EQ(a.font().face, "");

  FontStateDestroy(fs);
  EXPECT_EQ(currentFontState(), nullptr);
  EXPECT_EQ(a.font(), own);
  EXPECT_EQ(c.font(), own);
}

TEST(UiFonts, FollowTheScreenResolution) {
  test::UseFixedFonts();
  struct Case {
    int code, dpi;
    int32_t height, weight;
    const char* face;
  };
  // Height does not simply scale with resolution: code 104 gives -12 at 96 but -9 at 97.
  const Case cases[] = {
      {101, 96, -12, 400, "Helv"},
      {102, 96, -12, 700, "Helv"},
      {104, 96, -12, 400, "Liberation Sans"},
      {104, 97, -9, 400, "Liberation Sans"},
      {105, 120, -12, 700, "Liberation Sans"},
      {7, 72, -9, 400, "Liberation Sans"},
  };
  for (const Case& c : cases) {
    SetScreenLogPixelsY(c.dpi);
    FontSpec f = CreateUiFont(c.code);
    EXPECT_EQ(f.height, c.height) << c.code << "@" << c.dpi;
    EXPECT_EQ(f.weight, c.weight) << c.code;
    EXPECT_EQ(f.face, c.face) << c.code;
  }
  // The resolution outlives this test, so it is put back for later ones.
  SetScreenLogPixelsY(96);
}

TEST(Surface, MappingTruncatesEachEdgeAndRegistryOwnsContexts) {
  test::UseFixedFonts();
  MemHandle h = NewChartDoc();
  SetCurrentDoc(h);
  ChartDocRef doc = CurrentDoc();
  doc.zoom() = 3;
  doc.originX() = 10;
  // The top edge shows the truncation: (-12 + 5) / 3 is -2, where flooring would give -3. The
  // bottom is (-12 + 10 + 5) / 3 = 1.
  doc.originY() = static_cast<uint32_t>(-5);
  // (x - origin) / zoom truncates toward zero, each edge on its own.
  EXPECT_EQ(ToTargetRect(StoredView(doc), 4, -12, 9, 10), (Rect{-2, -2, 1, 1}));
  EXPECT_EQ(MulDiv(9, 96, 72), 12);
  // -21 / 2 = -10.5 rounds away from zero; a zero divisor yields -1.
  EXPECT_EQ(MulDiv(-7, 3, 2), -11);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);

  SetReferenceContextFactory(
      [](ChartDocRef) { return std::make_unique<test::RecordingContext>(); });
  // Counted relatively, since other contexts may already be registered.
  size_t before = DrawContextCount();
  uint32_t id = CreateReferenceContext(doc);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(DrawContextCount(), before + 1);
  // Destroying the document releases its context.
  SetCurrentDoc(0);
  DestroyChartDoc(h);
  EXPECT_EQ(DrawContextCount(), before);
  EXPECT_EQ(DrawContextOf(id), nullptr);
  SetReferenceContextFactory(nullptr);
}
