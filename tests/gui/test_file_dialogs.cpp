/*
 * Checks the windows the frame opens around a chart: the open and save dialogs, welcome and about,
 * and the menu commands for the companion program and help. Calls that open a modal window block,
 * so a test first creates an OnModal, which waits inside the window's event loop, fills it in and
 * closes it. Afterwards the test looks at the frame's charts, the collected messages or the files
 * on disk. The companion and help tests create the files those commands depend on and watch the
 * menu entries turn from grey to enabled.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "gui/test_frame_support.h"
#include "platform/export_devices.h"
#include "shell/about.h"
#include "shell/companion.h"
#include "shell/file_dialogs.h"
#include "shell/help.h"
#include "shell/welcome.h"

using namespace q;
using namespace q::test;

namespace {

// Runs `act` on the next modal window as soon as it is open.
class OnModal {
 public:
  // Must be created before the call that opens the window, since that call blocks. The timer then
  // fires in the window's own event loop, every 10 ms, until a modal window is found. The lambda
  // captures this, so the object has to stay in place until the call returns.
  explicit OnModal(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      // Stopped before act_ runs: if act_ processes events, a running timer would find the same
      // window and act on it a second time.
      poll_.stop();
      seen = true;
      act_(w);
    });
    poll_.start();
  }
  // Set before the action runs, so it stays true even if an ASSERT inside the action returns
  // early. False after the call means that no modal window came up.
  bool seen = false;

 private:
  std::function<void(QWidget*)> act_;
  QTimer poll_;
};

// Creates or overwrites the file. Binary mode keeps the bytes as given, and the temporary stream
// closes the file at the end of the statement.
void Touch(const std::string& path, const std::string& text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

// The script is completely written and closed before it becomes executable, so it can be started
// right after this returns.
void MakeExecutable(const std::string& path, const std::string& script) {
  Touch(path, script);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

TEST(FileDialogs, ConfigurationsComeFromTheStringTable) {
  // One expected configuration: the dialog, its set number and what it should show. The suffix is
  // the fallback and need not match the filters: set 2 has "txt" although its filter is *.tlp.
  struct Case {
    bool save;
    int set;
    const char* title;
    const char* suffix;
    QStringList filters;
  } cases[] = {
      {false, 1, "Open Chart File", "cht", {"Chart File (*.cht)", "Family File (*.ged *.gramps)"}},
      {false, 2, "Open Perspectives File", "txt", {"Perspectives File (*.tlp)"}},
      {false, 3, "Open Family File", "ged", {"Family File (*.ged *.gramps)"}},
      {true, 7, "Save Chart File", "cht", {"Chart File (*.cht)"}},
      {true, 11, "Save Perspectives File", "txt", {"Perspectives File (*.tlp)"}},
      {true,
       12,
       "Save Graphic File",
       "bmp",
       {"Bitmap Formats (*.bmp *.dib)", "Enhanced Metafile (*.emf)", "PNG Image (*.png)",
        "SVG Drawing (*.svg)", "PDF Document (*.pdf)"}},
  };
  for (const Case& c : cases) {
    FileDialogConfig got = FileDialogConfigFor(c.save, c.set);
    EXPECT_TRUE(got.valid) << c.set;
    EXPECT_EQ(got.title, c.title);
    EXPECT_EQ(got.defaultSuffix, c.suffix);
    EXPECT_EQ(got.filters, c.filters);
  }
  // Each dialog knows only its own sets.
  for (auto [save, set] : {std::pair{false, 0}, {false, 4}, {false, 7}, {true, 1}, {true, 8}})
    EXPECT_FALSE(FileDialogConfigFor(save, set).valid) << save << " " << set;
  // The checks up to here are made without the application object; the dialog calls below are
  // widget code and need it.
  GuiApp();
  FileSpec file;
  // Set 7 belongs to the save dialog and set 2 to the open dialog. Both calls must return 0
  // without showing a window, because nothing here would close one.
  EXPECT_EQ(OpenFileDialog(nullptr, 7, file), 0);
  EXPECT_EQ(SaveFileDialog(nullptr, 2, "", file), 0);

  // A name typed bare takes the extension of the chosen filter.
  EXPECT_EQ(SuffixForFilter("Enhanced Metafile (*.emf)", "bmp"), "emf");
  // With several patterns in a filter the first one counts, so *.bmp wins over *.dib.
  EXPECT_EQ(SuffixForFilter("Bitmap Formats (*.bmp *.dib)", "x"), "bmp");
  EXPECT_EQ(SuffixForFilter("Perspectives File (*.tlp)", "txt"), "tlp");
  // "*" names no extension, so the fallback passed as second argument is returned.
  EXPECT_EQ(SuffixForFilter("Anything (*)", "txt"), "txt");
}

TEST_F(FrameTest, OpenDialogStartsInTheChartsFolderAndOpensTheChosenFile) {
  // The folder has to exist before the dialog opens, both to start in it and to hold the file that
  // is picked.
  std::filesystem::create_directories(shellState().chartsDirectory);
  const std::string chosen = shellState().chartsDirectory + "/family.txt";
  std::filesystem::copy_file(Sample("descendant.txt"), chosen);

  QString title, dir;
  QStringList filters;
  OnModal pick([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    title = d->windowTitle();
    dir = d->directory().absolutePath();
    filters = d->nameFilters();
    d->selectFile(QString::fromStdString(chosen));
    // QFileDialog makes accept protected, while it is public in QDialog. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog*>(d)->accept();
  });
  frame->routeCommand(101);
  EXPECT_TRUE(pick.seen);
  EXPECT_EQ(title, "Open Chart File");
  EXPECT_EQ(dir.toStdString(), shellState().chartsDirectory);
  EXPECT_EQ(filters, (QStringList{"Chart File (*.cht)", "Family File (*.ged *.gramps)"}));
  // Has to stop the test on failure, because the next line uses the active chart.
  ASSERT_EQ(frame->charts().size(), 1);
  EXPECT_EQ(frame->activeChart()->windowTitle().toStdString(), chosen);

  // Cancelled, nothing more is opened.
  OnModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  frame->routeCommand(101);
  EXPECT_TRUE(cancel.seen);
  EXPECT_EQ(frame->charts().size(), 1);
  EXPECT_TRUE(messages.ui.messages.empty());
}

TEST_F(FrameTest, CancellingTheFirstOpenLeavesTheFrameWithoutAChart) {
  OnModal cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  frame->routeCommand(101);
  EXPECT_TRUE(cancel.seen);
  EXPECT_TRUE(frame->charts().isEmpty());
  // No chart was open before, so the frame must still have its chartless menus after the cancelled
  // dialog.
  EXPECT_EQ(frame->installedFamily(), MenuFamily::Frame);
}

TEST_F(FrameTest, SaveGraphicDialogProposesUntitledAndTheFilterGivesTheExtension) {
  std::filesystem::create_directories(shellState().chartsDirectory);
  QString proposed;
  bool confirms = false;
  OnModal pick([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    // The line edit and the combo box are found by the object names Qt gives them in its own file
    // dialog.
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    proposed = name->text();
    confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
    auto* types = d->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(1);
    // As the user picks "Enhanced Metafile".
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    name->setText("family");
    static_cast<QDialog*>(d)->accept();
  });
  FileSpec out;
  EXPECT_EQ(SaveFileDialog(frame, kSaveGraphicSet, "", out), 1);
  EXPECT_TRUE(pick.seen);
  EXPECT_EQ(proposed, "Untitled");
  EXPECT_TRUE(confirms);
  // The typed name has no extension. Filter 1 is the metafile, so "emf" is added and not the
  // default "bmp" of this set.
  EXPECT_EQ(FileSpecName(out), "family.emf");
  EXPECT_EQ(JoinPath(out), shellState().chartsDirectory + "/family.emf");

  // A chart keeps its name; perspective sets get theirs from the filter too.
  OnModal keep([&](QWidget* w) {
    auto* d = static_cast<QFileDialog*>(w);
    proposed = d->findChild<QLineEdit*>("fileNameEdit")->text();
    d->findChild<QLineEdit*>("fileNameEdit")->setText("events");
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(SaveFileDialog(frame, kSavePerspectivesSet, "", out), 1);
  EXPECT_EQ(proposed, "");
  // The set's default suffix is "txt", yet its filter *.tlp decides.
  EXPECT_EQ(FileSpecName(out), "events.tlp");
}

TEST(Welcome, ClosesByItselfWhenItsTimerRunsOut) {
  GuiApp();
  // Closes after 40 ms, short enough for a test. It is shown without blocking first, so that the
  // timer can be looked at while the window is open.
  WelcomeScreen w(40);
  EXPECT_EQ(w.windowTitle(), "Welcome to Quorrel");
  EXPECT_EQ(w.size(), WelcomePicture().size());
  EXPECT_TRUE(w.timer().isSingleShot());
  w.show();
  EXPECT_TRUE(w.timer().isActive());
  // SpinUntil keeps events running, without which the timer could not fire.
  EXPECT_TRUE(SpinUntil([&] { return !w.isVisible(); }));
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // The blocking form returns on its own as well.
  ShowWelcome(40);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FrameTest, AboutBoxClosesWithOk) {
  QString title;
  OnModal ok([&](QWidget* w) {
    title = w->windowTitle();
    auto* buttons = w->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // Clicks the real Ok button instead of calling accept, so the button's connection is tested as
    // well.
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  frame->routeCommand(40021);
  EXPECT_TRUE(ok.seen);
  EXPECT_EQ(title, "About Quorrel");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Adds settings kept in memory to the frame fixture, so a test can configure the companion program
// without touching a real settings file.
class CompanionTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    setSettings(&ini);
  }
  void TearDown() override {
    // The settings pointer refers to a member of this fixture and must be cleared before the
    // fixture is gone.
    setSettings(nullptr);
    FrameTest::TearDown();
  }
  void configure(const std::string& value) {
    ini.writeString("ostrel.ini", "Vadu7m", kCompanionKey, value);
  }
  // The menu state is brought up to date first, because the files and settings it depends on were
  // changed behind the frame's back.
  bool greyed(int command) {
    frame->refreshMenuState();
    return !frame->menus().action(MenuFamily::Frame, command)->isEnabled();
  }
  MemorySettings ini;
};

TEST_F(CompanionTest, ReturnToNeedsAnExecutableFileAndDoesNothingWithout) {
  // Nothing is configured here, so the path falls back to the standard name in the home folder.
  const std::string standard = home.file(kCompanionName);
  EXPECT_EQ(CompanionPath().toStdString(), standard);
  // Missing: greyed, and the command does nothing visible.
  EXPECT_TRUE(greyed(93));
  EXPECT_FALSE(StartCompanion());
  frame->routeCommand(93);
  EXPECT_TRUE(messages.ui.messages.empty());

  Touch(standard);  // there, but not a program
  EXPECT_FALSE(CompanionAvailable());
  // The file has to go first, as a directory cannot be created under a name already taken.
  // Directories usually carry execute permission, so a check of that permission alone would accept
  // one.
  std::filesystem::remove(standard);
  std::filesystem::create_directory(standard);  // a folder of that name
  EXPECT_FALSE(CompanionAvailable());
  EXPECT_TRUE(greyed(93));
}

TEST_F(CompanionTest, StartsTheConfiguredProgramItselfNeverAShellLine) {
  // A name that a shell would read as two commands.
  const std::string name = "tamsel; touch hijacked";
  // The script writes this file when it runs, which proves that the program was really started.
  const std::string marker = home.file("started");
  MakeExecutable(home.file(name), "#!/bin/sh\necho ran > '" + marker + "'\n");
  configure(name);  // relative: from the program directory
  EXPECT_EQ(CompanionPath().toStdString(), home.file(name));
  EXPECT_TRUE(CompanionAvailable());
  EXPECT_FALSE(greyed(93));
  frame->routeCommand(93);
  // The program runs as a process of its own and may take a while, so the marker is awaited for up
  // to 5 seconds.
  EXPECT_TRUE(SpinUntil([&] { return std::filesystem::exists(marker); }, 5000));
  // A shell would have run the part after the semicolon and created this file in its working
  // directory. That could be the home folder or the test's own, so both are looked at, after the
  // program has run.
  EXPECT_FALSE(std::filesystem::exists(home.file("hijacked")));
  EXPECT_FALSE(std::filesystem::exists("hijacked"));

  // An absolute value is taken as it is, while the bare name above was looked up in the program
  // directory.
  configure(home.file("elsewhere/none"));  // absolute, missing
  EXPECT_EQ(CompanionPath().toStdString(), home.file("elsewhere/none"));
  EXPECT_TRUE(greyed(93));
}

TEST_F(FrameTest, HelpIsGreyedUntilTheHelpFileExists) {
  auto greyed = [&](int c) {
    frame->refreshMenuState();
    return !frame->menus().action(MenuFamily::Frame, c)->isEnabled();
  };
  // The three help commands depend on the same file, so they must turn grey and enabled together.
  for (int c : {40022, 40023, 40024}) EXPECT_TRUE(greyed(c)) << c;
  EXPECT_FALSE(HelpAvailable());
  EXPECT_FALSE(OpenHelp(40022));
  Touch(shellState().helpFile);
  EXPECT_TRUE(HelpAvailable());
  for (int c : {40022, 40023, 40024}) EXPECT_FALSE(greyed(c)) << c;
}

// Save Graphic File writes the kind the typed extension names, and the kind
// of the chosen filter for a name without a known one.
TEST_F(FrameTest, SaveGraphicFileWritesTheTypedOrChosenKind) {
  std::filesystem::create_directories(shellState().chartsDirectory);
  InstallQtExportDevices();
  // The save command needs an open chart, and this one stays open for all the cases below.
  ASSERT_NE(build(Sample("descendant.txt")), nullptr);
  // filter is the position in the type list, file the expected name on disk, and magic the bytes
  // that identify the format at offset at, with npos meaning anywhere. "typed.png" under the
  // bitmap filter gives a PNG, because a known extension wins. "image" under filter 2 becomes
  // "image.png". "chart.old" has an unknown extension, so the name is kept and filter 4 makes the
  // contents a PDF.
  struct Case {
    int filter;
    const char* typed;
    const char* file;
    std::string magic;
    size_t at;
  } cases[] = {
      {0, "typed.png", "typed.png", "\x89PNG", 0},
      {2, "odd.bmp", "odd.bmp", "BM", 0},
      {1, "meta", "meta.emf", " EMF", 40},
      {2, "image", "image.png", "\x89PNG", 0},
      {3, "drawing", "drawing.svg", "<svg", std::string::npos},
      {4, "pages", "pages.pdf", "%PDF-", 0},
      {4, "chart.old", "chart.old", "%PDF-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OnModal pick([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      auto* types = d->findChild<QComboBox*>("fileTypeCombo");
      ASSERT_NE(types, nullptr);
      // The cases use positions 0 to 4, so the list must hold exactly these five filters.
      ASSERT_EQ(types->count(), 5);
      types->setCurrentIndex(c.filter);
      emit types->activated(c.filter);
      emit types->textActivated(types->itemText(c.filter));
      d->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
      static_cast<QDialog*>(d)->accept();
    });
    frame->routeCommand(105);
    EXPECT_TRUE(pick.seen);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(shellState().chartsDirectory + "/" + c.file, bytes));
    if (c.at == std::string::npos)
      EXPECT_NE(bytes.find(c.magic), std::string::npos);
    else
      EXPECT_EQ(bytes.substr(c.at, c.magic.size()), c.magic);
  }
  EXPECT_TRUE(messages.ui.messages.empty());
}
