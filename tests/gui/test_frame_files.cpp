// Opening files by dropping them on the frame, and the File menu's list of
// recently opened files.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "gui/test_frame_support.h"
#include "shell/help.h"
#include "shell/recent_files.h"

using namespace q;
using namespace q::test;

namespace {

QMimeData* UrlsOf(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  return mime;
}

// What a drag over the frame is answered with; drops it too when asked.
bool Drag(FrameWindow* frame, const std::vector<std::string>& paths, bool drop) {
  std::unique_ptr<QMimeData> mime(UrlsOf(paths));
  const QPoint at(200, 200);
  QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &enter);
  if (!enter.isAccepted() || !drop) return enter.isAccepted();
  QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &dropped);
  return dropped.isAccepted();
}

// The File menu's entries between the last fixed item before them and Exit.
QStringList RecentItems(FrameWindow* frame, MenuFamily f) {
  QStringList out;
  for (QAction* a : frame->menus().menuTitled(f, "&File")->actions()) {
    const int c = a->data().toInt();
    if (c >= kFirstRecentCommand && c < kFirstRecentCommand + kRecentFileCount) out << a->text();
  }
  return out;
}

class FrameFilesTest : public FrameTest {
 protected:
  void SetUp() override {
    setSettings(&stored);
    FrameTest::SetUp();
  }
  void TearDown() override {
    FrameTest::TearDown();
    setSettings(nullptr);
  }
  std::string copyOf(const char* sample, const std::string& name) {
    std::string to = home.file(name);
    std::filesystem::copy_file(Sample(sample), to);
    return to;
  }
  MemorySettings stored;
};

// Takes the file URLs the program hands to the desktop's browser.
class Browser : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

}  // namespace

TEST_F(FrameFilesTest, HelpOpensTheGuideItsIndexAndThePageOnUsingIt) {
  // Run from the build folder, the program finds the guide built there.
  const QString built = HelpGuidePath();
  EXPECT_TRUE(QFileInfo(built).isFile()) << built.toStdString();
  EXPECT_TRUE(built.startsWith(QCoreApplication::applicationDirPath()));

  Browser browser;
  QDesktopServices::setUrlHandler("file", &browser, "open");
  const std::string dir = home.file("help");
  std::filesystem::create_directory(dir);
  shellState().helpFile = dir + "/user-guide.html";
  for (const char* page : {"user-guide.html", "index.html"}) std::ofstream(dir + "/" + page) << "x";
  frame->refreshMenuState();
  for (int c : {40022, 40023, 40024}) {
    EXPECT_TRUE(frame->menus().action(MenuFamily::Frame, c)->isEnabled()) << c;
    frame->routeCommand(c);
  }
  // Using Help has no page of its own here: the guide stands in.
  const QString d = QString::fromStdString(dir);
  EXPECT_EQ(browser.opened,
            (QStringList{d + "/user-guide.html", d + "/index.html", d + "/user-guide.html"}));
  std::ofstream(dir + "/using-help.html") << "x";
  frame->routeCommand(40024);
  EXPECT_EQ(browser.opened.last(), d + "/using-help.html");
  QDesktopServices::unsetUrlHandler("file");
}

TEST_F(FrameFilesTest, DroppedChartAndHandoffFilesOpenOthersAreRefused) {
  const std::string handoff = copyOf("descendant.txt", "family");  // known by its "LO"
  const std::string chart = SourceDir() + "/tests/cli/data/tree.cht";
  const std::string notes = home.file("notes.txt");
  std::ofstream(notes) << "LIST of things\n";  // an "L" but not "LO"
  EXPECT_FALSE(Drag(frame, {notes}, false));
  EXPECT_FALSE(Drag(frame, {home.file("missing.cht")}, false));
  EXPECT_TRUE(Drag(frame, {notes, handoff}, false));

  EXPECT_TRUE(Drag(frame, {handoff, notes, chart}, true));
  ASSERT_TRUE(SpinUntil([&] { return frame->charts().size() == 2; }));
  QStringList titles;
  for (ChartChildWindow* c : frame->charts()) titles << c->windowTitle();
  // Each window is named by its file's name.
  EXPECT_EQ(titles, (QStringList{QString::fromStdString(std::filesystem::path(handoff).filename()),
                                 QString::fromStdString(std::filesystem::path(chart).filename())}));
  EXPECT_TRUE(messages.ui.messages.empty());

  // No window inside the frame takes a drop for itself, so a file dropped
  // anywhere on it reaches the frame.
  for (QWidget* w : frame->findChildren<QWidget*>()) EXPECT_FALSE(w->acceptDrops()) << w;
}

TEST_F(FrameFilesTest, TheLastFourFilesOpenedSitAboveExitNewestFirst) {
  std::vector<std::string> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
    files.push_back(copyOf("descendant.txt", name));
  EXPECT_TRUE(RecentItems(frame, MenuFamily::Frame).isEmpty());
  for (const std::string& f : files) ASSERT_NE(build(f), nullptr) << f;
  ASSERT_NE(build(files[1]), nullptr);  // opened again: moves to the top

  const QStringList expected{
      "&1 " + QString::fromStdString(files[1]), "&2 " + QString::fromStdString(files[4]),
      "&3 " + QString::fromStdString(files[3]), "&4 " + QString::fromStdString(files[2])};
  for (MenuFamily f : {MenuFamily::Frame, MenuFamily::Tree, MenuFamily::Timeline})
    EXPECT_EQ(RecentItems(frame, f), expected) << static_cast<int>(f);
  // Exit stays the last item, below the list and a separator.
  QList<QAction*> items = frame->menus().menuTitled(MenuFamily::Tree, "&File")->actions();
  EXPECT_EQ(items.last()->data().toInt(), 112);
  EXPECT_TRUE(items[items.size() - 2]->isSeparator());
  EXPECT_EQ(items[items.size() - 3]->text(), expected.last());

  // Kept through the settings: a new frame shows the same list.
  EXPECT_EQ(stored.values[MemorySettings::key("quorrel.ini", "Recent Files", "File1")], files[1]);
  {
    FrameWindow other(FrameWindow::Options{false});
    EXPECT_EQ(RecentItems(&other, MenuFamily::Frame), expected);
  }

  // Choosing an entry opens it; one whose file has gone says so and leaves.
  const int before = static_cast<int>(frame->charts().size());
  frame->routeCommand(kFirstRecentCommand + 2);
  EXPECT_EQ(frame->charts().size(), before + 1);
  EXPECT_EQ(frame->activeChart()->windowTitle().toStdString(),
            std::filesystem::path(files[3]).filename().string());
  std::filesystem::remove(files[2]);
  frame->routeCommand(kFirstRecentCommand + 3);
  ASSERT_EQ(messages.ui.messages.size(), 1u);
  EXPECT_EQ(messages.ui.messages[0].text, "File not found.\r" + files[2]);
  EXPECT_EQ(RecentFiles(), (std::vector<std::string>{files[3], files[1], files[4]}));
  EXPECT_EQ(RecentItems(frame, MenuFamily::Tree).size(), 3);
  frame->routeCommand(kFirstRecentCommand + 3);  // no fourth entry now: nothing happens
  EXPECT_EQ(messages.ui.messages.size(), 1u);

  // Saving a chart under its name puts it first too.
  const std::string saved = home.file("saved.cht");
  std::filesystem::copy_file(SourceDir() + "/tests/cli/data/tree.cht", saved);
  ChartChildWindow* chart = build(saved);
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(build(files[4]), nullptr);
  EXPECT_EQ(RecentFiles().front(), files[4]);
  frame->mdiArea()->setActiveSubWindow(chart);
  ASSERT_EQ(frame->activeChart(), chart);
  frame->routeCommand(103);
  EXPECT_EQ(RecentFiles().front(), saved);
  EXPECT_EQ(messages.ui.messages.size(), 1u);
}

#include "test_frame_files.moc"
