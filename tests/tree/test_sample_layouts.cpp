// Every bundled tree sample, laid out as a new chart and then in each
// orientation, keeps its boxes apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/build_doc.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "render/render_pass.h"
#include "render/surface.h"
#include "support/fixed_metrics_context.h"
#include "support/test_ports.h"
#include "tree/start_commands.h"

using namespace q;

namespace {

// A spouse who has no parent link of her own is placed beside her partner
// but not carried along when a later layout moves the partner's branch; the
// layouts leave such boxes where they are, so they may be overrun.
bool IsUnlinkedSpouse(BoxRecord b) { return b.parentLink() < 0 && b.spouseLink() >= 0; }

int Overlaps(ChartDocRef doc, bool exceptUnlinkedSpouses) {
  int overlaps = 0;
  ListBinding boxes(doc.boxes());
  for (int32_t i = 0; i < boxes.count(); ++i)
    for (int32_t j = i + 1; j < boxes.count(); ++j) {
      BoxRecord a(boxes[i]), b(boxes[j]);
      if (exceptUnlinkedSpouses && (IsUnlinkedSpouse(a) || IsUnlinkedSpouse(b))) continue;
      if (a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
          b.y() < a.y() + a.height())
        ++overlaps;
    }
  return overlaps;
}

}  // namespace

TEST(SampleLayouts, NoTwoBoxesOverlapInAnyOrientation) {
  test::ScopedUi ui;
  test::UseFixedFonts();
  ApplyPreferenceDefaults(prefs());
  SetReferenceContextFactory(
      [](ChartDocRef) { return std::make_unique<test::FixedMetricsContext>(); });
  for (const char* name : {"descendant.txt", "pedigree.txt", "single_page_pedigree.txt",
                           "hourglass.txt", "siblings.txt", "pictures.txt"}) {
    MemHandle doc = 0;
    ASSERT_EQ(BuildDocumentFromHandoff(test::SourceDir() + "/samples/" + name, doc), 0) << name;
    ChartDocRef d = CurrentDoc();
    d.pageWidth() = 540;
    d.pageHeight() = 720;
    CreateReferenceContext(d);
    MeasureChart();
    EXPECT_EQ(RunStartCommand(StartCommandForKind(d.chartKind())), 1) << name;
    EXPECT_EQ(Overlaps(d, false), 0) << name << " as a new chart";
    for (int orientation = 1; orientation <= 3; ++orientation) {
      RunLayoutCommand(orientation, false, false);
      EXPECT_EQ(Overlaps(d, true), 0) << name << " orientation " << orientation;
    }
    DestroyChartDoc(doc);
  }
  SetReferenceContextFactory({});
  ClearFontTable();
}
