#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <fstream>
#include <memory>

#include "dialogs/new_chart_dialog.h"
#include "family/chart_builder.h"
#include "gui/test_frame_support.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

namespace {

std::string FamilyFixture() { return SourceDir() + "/tests/cli/data/family.ged"; }

// Runs `step` on the New Chart dialog once it is on screen.
void WhenDialogShown(std::function<void(NewChartDialog&)> step) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, step, ticks] {
    auto* d = qobject_cast<NewChartDialog*>(QApplication::activeModalWidget());
    // A dialog that never comes leaves no timer behind for the next test.
    if ((!d || !d->isVisible()) && ++*ticks < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (d) step(*d);
  });
  timer->start();
}

QStringList ShownNames(NewChartDialog& d) {
  QStringList names;
  QAbstractItemModel* m = d.personList()->model();
  for (int r = 0; r < m->rowCount(); ++r) names << m->index(r, 1).data().toString();
  return names;
}

class NewChartTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    setSettings(&memory);
  }
  void TearDown() override {
    setSettings(nullptr);
    FrameTest::TearDown();
  }
  MemorySettings memory;
};

// A family file on the command line opens the dialog; typing part of a name
// finds the person, OK builds the chart as its hand-off rows would.
TEST_F(NewChartTest, TypingPicksThePersonAndOkBuildsEachKind) {
  family::FamilyModel model;
  ASSERT_EQ(family::ReadFamilyFile(FamilyFixture(), model).status, family::ReadStatus::Ok);
  for (int k = 0; k < family::kChartKindCount; ++k) {
    auto kind = static_cast<family::ChartKind>(k);
    QStringList shown;
    WhenDialogShown([&](NewChartDialog& d) {
      QTest::keyClicks(d.searchField(), QString::fromUtf8(k % 2 ? "jÜrgen wEIß" : "WILHELM wEIß"));
      QTest::keyClick(d.searchField(), Qt::Key_Backspace);
      QTest::keyClicks(d.searchField(), "ss");  // accent- and case-blind
      shown = ShownNames(d);
      d.kindBox()->setCurrentIndex(k);
      QTest::keyClick(d.searchField(), Qt::Key_Return);
      // Should Return not build, the test fails instead of waiting forever.
      QTimer::singleShot(100, &d, [&d] { d.reject(); });
    });
    const int before = static_cast<int>(frame->charts().size());
    ChartChildWindow* child = build(FamilyFixture());
    ASSERT_NE(child, nullptr) << family::ChartKindName(kind);
    ASSERT_EQ(static_cast<int>(frame->charts().size()), before + 1);
    const char* expected = k % 2 ? "Jürgen Weiß" : "Wilhelm Weiß";
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(expected)});
    EXPECT_EQ(child->windowTitle(), QString::fromUtf8(expected) + " - family.ged");

    family::ChartOptions o{.kind = kind, .root = model.FindPerson(k % 2 ? "I14" : "I8")};
    family::BuildReport report;
    std::string error;
    family::BuildHandoffBytes(model, o, report, error);
    ChartDocRef d = docOf(child);
    const uint16_t kinds[] = {kDescendant,         kPedigree,          kPedigreeWithSiblings,
                              kSinglePagePedigree, kEnhancedHourglass, kTimeline,
                              kTimelineDescendants};
    EXPECT_EQ(d.chartKind(), kinds[k]);
    EXPECT_EQ(ListCount(d.boxes()), report.rows) << family::ChartKindName(kind);
    EXPECT_EQ(d.hasFile(), 0);
    // Laid out by the kind's start command, as a new chart from a hand-off file.
    if (!family::IsTimeline(kind)) {
      uint8_t head[kBoxFixedSize] = {};
      EXPECT_TRUE(SpinUntil([&] {
        ListCopyOut(d.boxes(), 0, head, kBoxFixedSize);
        return BoxRecord(head).x() != 1000;
      }));
    }
  }
  EXPECT_TRUE(messages.ui.messages.size() >= 1);  // the transliteration notice, once per chart
}

TEST_F(NewChartTest, RemembersFilePersonAndKind) {
  WhenDialogShown([](NewChartDialog& d) {
    // The arrow keys pick among the matches while the typing goes on.
    QTest::keyClicks(d.searchField(), "weiss");
    QTest::keyClick(d.searchField(), Qt::Key_Down);
    QTest::keyClick(d.searchField(), Qt::Key_Down);
    EXPECT_EQ(d.options().root, 5);  // Johann, Friedrich, Elise
    d.searchField()->clear();
    QTest::keyClicks(d.searchField(), "helga");
    d.kindBox()->setCurrentIndex(3);
    d.accept();
  });
  ASSERT_NE(build(FamilyFixture()), nullptr);
  // Ctrl+N goes straight to the remembered file with its person and kind.
  family::ChartOptions again;
  int row = -1;
  WhenDialogShown([&](NewChartDialog& d) {
    again = d.options();
    row = d.personList()->currentIndex().row();
    d.reject();
  });
  frame->activateWindow();
  QApplication::setActiveWindow(frame);
  QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(again.kind, family::ChartKind::SinglePagePedigree);
  EXPECT_EQ(again.root, 14);  // I15, Helga
  EXPECT_EQ(row, 14);
  EXPECT_EQ(frame->charts().size(), 1);
}

TEST_F(NewChartTest, ABadFamilyFileIsToldAndOpensNothing) {
  std::ofstream(home.file("broken.ged"), std::ios::binary) << "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n";
  EXPECT_EQ(build(home.file("broken.ged")), nullptr);
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_NE(messages.ui.messages[0].text.find("broken.ged"), std::string::npos);
  EXPECT_TRUE(frame->charts().isEmpty());
}

TEST_F(NewChartTest, ReadingALargeFileShowsProgressAndEscCancels) {
  std::ofstream f(home.file("large.ged"), std::ios::binary);
  f << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  for (int i = 1; i <= 40000; ++i)
    f << "0 @I" << i << "@ INDI\n1 NAME Person /Number" << i << "/\n1 BIRT\n2 DATE 1900\n";
  f << "0 TRLR\n";
  f.close();
  messages.ui.cancelAtStep = 1;
  bool dialogShown = false;
  WhenDialogShown([&](NewChartDialog& d) {
    dialogShown = true;
    d.reject();
  });
  EXPECT_EQ(build(home.file("large.ged")), nullptr);
  EXPECT_EQ(messages.ui.progressOpened.size(), 1u);
  EXPECT_GE(messages.ui.progressCloses, 1);
  EXPECT_FALSE(dialogShown);
  EXPECT_TRUE(messages.ui.messages.empty());  // a cancel is no failure to report
}

}  // namespace
