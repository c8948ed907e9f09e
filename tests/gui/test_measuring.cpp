#include <QApplication>
#include <functional>
#include <limits>

#include "app/export_cli.h"
#include "dialogs/caption_dialog.h"
#include "document/chart_file.h"
#include "document/records.h"
#include "foundation/files.h"
#include "foundation/record_list.h"
#include "gui/dialog_steps.h"
#include "gui/test_frame_support.h"
#include "gui/view_input.h"
#include "render/font_table.h"
#include "render/render_pass.h"
#include "textctl/styled_edit.h"
#include "view/caption_mouse.h"
#include "view/chart_child.h"
#include "view/chart_view.h"

using namespace q;
using namespace q::test;

namespace {

struct Measured {
  int32_t x, y, w, h, widest;
  bool operator==(const Measured&) const = default;
};

// Every record's rectangle and widest measured line.
template <class Record>
std::vector<Measured> Sizes(ListHandle list) {
  std::vector<Measured> out;
  ListBinding bound(list);
  for (int32_t i = 0; i < bound.count(); ++i) {
    Record r(bound[i]);
    TextStyleRef s = r.textStyle();
    int32_t widest = 0;
    for (int k = 0; k < 50 && s.lineWidths(k) != 0; ++k)
      widest = std::max<int32_t>(widest, s.lineWidths(k));
    out.push_back({r.x(), r.y(), r.width(), r.height(), widest});
  }
  return out;
}

// Replaces every zero-ended `from` in the file by `to` (no longer than it
// leaves room for in the zero-filled name field).
int ReplaceName(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  const std::string key = from + '\0';
  int n = 0;
  for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
    std::string field = to + std::string(std::max(from.size(), to.size()) + 1 - to.size(), '\0');
    bytes.replace(at, field.size(), field);
    ++n;
  }
  return WriteFileAtomically(path, bytes.data(), bytes.size()) ? n : 0;
}

struct MeasuringTest : FrameTest {};

}  // namespace

// A chart whose box font is missing here, saved with the sizes of its own
// font: once another font is chosen for it, every box is sized to its text
// before the chart is shown, and the screen keeps what an export measures,
// after a Trim too.
TEST_F(MeasuringTest, BoxesFitTheirTextInAReplacedFont) {
  ChartChildWindow* built = build(Sample("descendant.txt"));
  ASSERT_NE(built, nullptr);
  const std::string path = home.file("stale.cht");
  std::string face;
  {
    CurrentDocScope scope(built->doc());
    ChartDocRef d = docOf(built);
    ASSERT_EQ(d.trimMode(), 1);
    face = FontNameOf(d.boxFontNumber());
    {
      // Boxes as narrow as a narrower font made them.
      ListBinding bound(d.boxes());
      for (int32_t i = 0; i < bound.count(); ++i) {
        BoxRecord b(bound[i]);
        b.width() = 20;
        for (int k = 0; k < 50 && b.textStyle().lineWidths(k) != 0; ++k)
          b.textStyle().lineWidths(k) = 12;
      }
    }
    FileSpec file;
    ASSERT_TRUE(SplitPath(path, file));
    ASSERT_TRUE(SaveChartFile(file));
  }
  ASSERT_FALSE(face.empty());
  ASSERT_GT(ReplaceName(path, face, "Missing Face"), 0);

  const int serif = FontNumberOf("Liberation Serif");
  ASSERT_GE(serif, 0);
  messages.ui.missingFontAnswer = serif;
  ChartChildWindow* child = build(path);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(messages.ui.fontQuestions, std::vector<std::string>{"Missing Face"});
  CurrentDocScope scope(child->doc());
  ChartDocRef d = docOf(child);
  EXPECT_EQ(d.boxFontNumber(), serif);

  const std::vector<Measured> shown = Sizes<BoxRecord>(d.boxes());
  ASSERT_FALSE(shown.empty());
  for (const Measured& s : shown) {
    EXPECT_GT(s.widest, 20);
    EXPECT_EQ(s.w, s.widest);  // each box to its text
  }
  MeasureChart();
  EXPECT_EQ(Sizes<BoxRecord>(d.boxes()), shown);

  // Trim Uniform works from the measured widths; the export measures again
  // and finds the sizes the screen shows.
  child->command(234);
  QApplication::processEvents();
  const std::vector<Measured> trimmed = Sizes<BoxRecord>(d.boxes());
  int32_t widest = 0;
  for (const Measured& s : shown) widest = std::max(widest, s.widest);
  for (const Measured& s : trimmed) EXPECT_EQ(s.w, widest);
  std::string error;
  ASSERT_EQ(ExportChartFile(home.file("chart.png"), child->doc(), error), 0) << error;
  EXPECT_EQ(Sizes<BoxRecord>(d.boxes()), trimmed);
}

// A Pedigree chart trims its boxes by generation level; a caption added to it
// still takes the width of its text, and all of it answers the mouse.
TEST_F(MeasuringTest, ACaptionOnAPedigreeChartIsAsWideAsItsText) {
  ChartChildWindow* child = build(Sample("pedigree.txt"));
  ASSERT_NE(child, nullptr);
  child->view()->viewport()->resize(600, 400);
  CurrentDocScope scope(child->doc());
  ChartDocRef d = docOf(child);
  ASSERT_EQ(d.trimMode(), 2);
  WhenShown({[](DialogHost& dlg) {
               auto* edit = qobject_cast<StyledEdit*>(dlg.control(102));
               ASSERT_NE(edit, nullptr);
               edit->setStyledText("Family reunion, summer of 1921");
             },
             [](DialogHost& dlg) { dlg.command(1); }});
  ASSERT_EQ(AddCaption(frame), kCaptionOk);
  QApplication::processEvents();
  const Measured c = Sizes<CaptionRecord>(d.captions()).back();
  EXPECT_GT(c.widest, 100);
  EXPECT_EQ(c.w, c.widest);

  // Near its right end the caption takes a double click (Control and Shift
  // delete it).
  const QPoint end = child->view()->pixelOf(QPoint(c.x + c.w - 4, c.y + c.h / 2));
  Pause();
  DoubleClick(child->view()->viewport(), end, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ListOccupied(d.captions()), 0);
}

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// A dialog that changed the chart shows the change when it closes, without
// a Refresh.
TEST_F(MeasuringTest, DialogsThatChangeTheChartRepaintIt) {
  struct Case {
    const char* name;
    const char* sample;
    int command;
    std::vector<std::function<void(DialogHost&)>> steps;
  };
  const Case cases[] = {
      {"Lines, Change", "descendant.txt", 205, {[](DialogHost& d) { d.command(1); }}},
      {"Edit Frame, OK", "descendant.txt", 157, {[](DialogHost& d) { d.command(1); }}},
      {"Fonts, Redraw with only Center changed",
       "descendant.txt",
       206,
       {[](DialogHost& d) { d.setChecked(109, !d.checked(109)); },
        [](DialogHost& d) { d.command(1); }}},
      {"Perspectives, Add One", "timeline.txt", 351, {[](DialogHost& d) { d.command(1); }}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ChartChildWindow* child = build(Sample(k.sample));
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    PaintCounter counter(child->view()->viewport());
    WhenShown(k.steps);
    child->command(k.command);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
  }
}

// A large chart's boxes are measured on several threads, each with a
// reference context of its own: every width, height and line width comes
// out as on one thread, in every size and weight.
TEST_F(MeasuringTest, BoxesMeasureAlikeOnOneThreadAndOnMany) {
  for (const char* sample : {"descendant.txt", "hourglass.txt", "siblings.txt"}) {
    ChartChildWindow* built = build(Sample(sample));
    ASSERT_NE(built, nullptr) << sample;
    CurrentDocScope scope(built->doc());
    ChartDocRef d = docOf(built);
    auto boxBytes = [&] {
      MemLockGuard lock(d.boxes());
      return std::string(reinterpret_cast<const char*>(lock.bytes()), MemSize(d.boxes()));
    };
    auto forEachBox = [&](const std::function<void(BoxRecord, int32_t)>& f) {
      ListBinding bound(d.boxes());
      for (int32_t i = 0; i < bound.count(); ++i)
        if (bound[i]) f(BoxRecord(bound[i]), i);
    };
    forEachBox([](BoxRecord b, int32_t i) {
      b.textStyle().firstPointSize() = static_cast<int16_t>(8 + i % 5);
      b.textStyle().otherPointSize() = static_cast<int16_t>(6 + i % 4);
      b.textStyle().firstLineBold() = static_cast<uint32_t>(i % 2);
    });
    SetParallelMeasureFrom(std::numeric_limits<int32_t>::max());
    MeasureChart();
    const std::string oneThread = boxBytes();
    // Nothing of the first run may survive into the second.
    const bool widthsMeasured = d.trimMode() <= 1;
    forEachBox([&](BoxRecord b, int32_t) {
      if (widthsMeasured) b.width() = 0;
      b.height() = 0;
      for (int k = 0; k < kMaxTextLines; ++k) b.textStyle().lineWidths(k) = 0;
    });
    SetParallelMeasureFrom(1);
    MeasureChart();
    EXPECT_EQ(boxBytes(), oneThread) << sample;
  }
}
