/*
 * Checks how a later start of the program passes its file to the copy already running, from the
 * fixed-size file and the message bytes up to the frame that opens the chart. In the tests with
 * two starts, the first start lives on the test thread and the later one on a worker thread, which
 * reports through an atomic that begins at -1. The test thread waits for that answer before it
 * joins the worker, and then looks at what the requestReceived signal delivered. A temporary
 * folder serves as the home, so the lock and the socket belong to one test.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QFile>
#include <QHostInfo>
#include <QSysInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "gui/test_frame_support.h"
#include "platform/single_instance.h"
#include "view/chart_child.h"

using namespace q;
using namespace q::test;

// The path goes out and back through SplitPath, WriteHandOverFile, ReadHandOverFile and JoinPath.
// The size is checked apart from the content, since a reader that relies on the layout needs
// exactly 520 bytes however short the path is.
TEST(HandOverFile, KeepsTheFileLocationIn520Bytes) {
  TempDir dir;
  FileSpec location;
  ASSERT_TRUE(SplitPath("/home/anna/charts/family.cht", location));
  std::string path = dir.file("cheader.tmp");
  ASSERT_TRUE(WriteHandOverFile(path, location));
  EXPECT_EQ(FileByteSize(path), 520u);
  FileSpec back;
  ASSERT_TRUE(ReadHandOverFile(path, back));
  EXPECT_EQ(JoinPath(back), "/home/anna/charts/family.cht");
  // A folder that does not fit the layout leaves the previous file alone.
  FileSpec longSpec;
  // A folder of 300 characters is too long for the layout. The refusal has to come before the file
  // is touched, or the read below would no longer find "family".
  SplitPath("/" + std::string(300, 'a') + "/x.cht", longSpec);
  EXPECT_FALSE(WriteHandOverFile(path, longSpec));
  ASSERT_TRUE(ReadHandOverFile(path, back));
  EXPECT_EQ(back.name, "family");
}

// A cut message is incomplete but not malformed, so a reader can wait for the rest. A byte too
// many, a wrong tag or an impossible length is malformed, and waiting would not help. An empty
// path still makes a complete message.
TEST(HandOverRequest, DecodesOnlyWholeWellFormedMessages) {
  QByteArray whole = EncodeHandOverRequest("/tmp/ä.txt");
  struct Case {
    QByteArray data;
    bool complete, malformed;
  } cases[] = {
      {whole, true, false},
      {whole.left(6), false, false},
      {whole.left(whole.size() - 1), false, false},
      {whole + "x", false, true},
      {QByteArray("XRL1\0\0\0\0", 8), false, true},
      {QByteArray("QRL1\xff\xff\xff\x7f", 8), false, true},
      {EncodeHandOverRequest(""), true, false},
  };
  for (const Case& c : cases) {
    QString path;
    // Starts as true so that the decoder has to clear it itself; a decoder that left it alone
    // would fail on the good and the cut messages.
    bool malformed = true;
    EXPECT_EQ(DecodeHandOverRequest(c.data, path, malformed), c.complete) << c.data.toHex().data();
    EXPECT_EQ(malformed, c.malformed) << c.data.toHex().data();
  }
  QString path;
  bool malformed;
  ASSERT_TRUE(DecodeHandOverRequest(whole, path, malformed));
  EXPECT_EQ(path, QString("/tmp/ä.txt"));
}

TEST(SingleInstance, ASecondStartHandsItsFileToTheFirst) {
  GuiApp();
  TempDir dir;
  QString home = QString::fromStdString(dir.path());
  SingleInstance first(home);
  ASSERT_EQ(first.start(""), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::requestReceived,
                   [&](const QString& p) { received << p; });

  // The later start runs on its own thread, as another process would.
  std::atomic<int> role{-1};
  // The role is stored as the thread's last step, so a value of 0 or more means that start() has
  // returned.
  std::thread second([&] {
    SingleInstance other(home);
    role = static_cast<int>(other.start("/data/family.txt", 3000));
  });
  // Spinning keeps this thread's events running while the other start waits. The limit of 5000 is
  // longer than the 3000 given to start(), so a failed hand-over is reported as a role and not as
  // a test that gave up early.
  EXPECT_TRUE(SpinUntil([&] { return role.load() >= 0; }, 5000));
  second.join();
  EXPECT_EQ(role.load(), static_cast<int>(SingleInstance::Role::HandedOver));
  // The second start may have its answer before the signal is delivered here, so the list needs a
  // wait of its own.
  EXPECT_TRUE(SpinUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{"/data/family.txt"});
  EXPECT_TRUE(first.lockPath().startsWith(home));
}

TEST(SingleInstance, ARequestBeforeTheReceiverIsConnectedIsKept) {
  // The first copy shows its welcome screen before the frame that takes
  // requests exists: a start in that time must not be lost.
  GuiApp();
  TempDir dir;
  QString home = QString::fromStdString(dir.path());
  SingleInstance first(home);
  ASSERT_EQ(first.start(""), SingleInstance::Role::First);
  std::atomic<int> role{-1};
  std::thread second([&] {
    SingleInstance other(home);
    role = static_cast<int>(other.start("/data/early.txt", 3000));
  });
  EXPECT_TRUE(SpinUntil([&] { return role.load() >= 0; }, 5000));
  second.join();
  EXPECT_EQ(role.load(), static_cast<int>(SingleInstance::Role::HandedOver));
  // The condition is never true, so this runs events for the whole 200 ms with no receiver
  // connected. A request that was simply emitted in that time would be lost.
  SpinUntil([] { return false; }, 200);  // the welcome screen's events
  QStringList received;
  QObject::connect(&first, &SingleInstance::requestReceived,
                   [&](const QString& p) { received << p; });
  EXPECT_TRUE(SpinUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{"/data/early.txt"});
}

TEST(SingleInstance, ABusyFirstCopyStillAcknowledgesAtOnce) {
  GuiApp();
  TempDir dir;
  QString home = QString::fromStdString(dir.path());
  SingleInstance first(home);
  ASSERT_EQ(first.start(""), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&first, &SingleInstance::requestReceived,
                   [&](const QString& p) { received << p; });
  std::atomic<int> role{-1};
  // The answer has to come without help from the first copy's event loop, because the test thread
  // only sleeps until the role is set.
  std::thread second([&] {
    SingleInstance other(home);
    // Far shorter than the first copy's busy spell below.
    role = static_cast<int>(other.start("/data/busy.txt", 1000, 1000));
  });
  // The user interface thread is busy (a long export, a print job) and runs
  // no events until the second start has its answer.
  for (int waited = 0; role.load() < 0 && waited < 5000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  second.join();
  EXPECT_EQ(role.load(), static_cast<int>(SingleInstance::Role::HandedOver));
  EXPECT_TRUE(received.isEmpty());  // opened only once the program gets to it
  // Events run again from here on, and that is what brings the kept request to the receiver.
  EXPECT_TRUE(SpinUntil([&] { return !received.isEmpty(); }));
  EXPECT_EQ(received, QStringList{"/data/busy.txt"});
}

TEST(SingleInstance, TheSocketIsTheUsersAlone) {
  GuiApp();
  TempDir dir;
  QString home = QString::fromStdString(dir.path());
  SingleInstance first(home);
  ASSERT_EQ(first.start(""), SingleInstance::Role::First);
  struct stat st {};
  // The server name is used as a path in the file system, which is what lets stat look at the
  // socket's owner and mode.
  ASSERT_EQ(stat(SingleInstance::serverNameFor(home).toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask 077 picks the bits of the group and of others: mode 0700 gives 0 and passes, 0755
  // gives 055 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
  EXPECT_EQ(st.st_uid, getuid());
}

TEST(SingleInstance, AStaleLockAfterACrashDoesNotBlockStartUp) {
  GuiApp();
  TempDir dir;
  QString home = QString::fromStdString(dir.path());
  // A child that ends at once supplies a process number that was real but is no longer running. It
  // leaves by _exit so that the parent's exit handlers do not run a second time in the child.
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an ended child remains as a zombie and its number still counts as in
  // use, so the lock would not look stale.
  waitpid(child, nullptr, 0);
  // A lock file left by a copy that died; its socket file may be left too.
  QFile lock(home + "/quorrel.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The lock names the dead child and this machine, one entry per line, so it points to a local
  // process that is gone.
  lock.write(QByteArray::number(child) + "\nquorrel\n" + QSysInfo::machineHostName().toUtf8() +
             "\n");
  lock.close();
  // An ordinary file on the socket's path is enough to make a bind there fail, so start() has to
  // clear it away first.
  QFile stale(SingleInstance::serverNameFor(home));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();

  SingleInstance instance(home);
  ASSERT_EQ(instance.start("", 500), SingleInstance::Role::First);
  // It listens in place of the dead copy's socket.
  std::atomic<int> sent{-1};
  // Sent from another thread because the receiving copy lives on this one, which runs its events
  // meanwhile. The result 1 shows that the new copy really answers on the old name.
  std::thread later(
      [&] { sent = SendToRunningCopy(SingleInstance::serverNameFor(home), "", 2000); });
  EXPECT_TRUE(SpinUntil([&] { return sent.load() >= 0; }, 5000));
  later.join();
  EXPECT_EQ(sent.load(), 1);
}

TEST_F(FrameTest, AHandedOverFileIsBuiltOnlyWhenTheProgramIsIdle) {
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  // Without an active modal dialog the wait below would prove nothing about holding the request
  // back.
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  frame->queueRequest(QString::fromStdString(Sample("descendant.txt")));
  SpinUntil([] { return false; }, 400);
  EXPECT_TRUE(frame->charts().isEmpty());
  dialog.close();
  // No second request is made: closing the dialog is enough for the queued file to be built.
  EXPECT_TRUE(SpinUntil([&] { return frame->charts().size() == 1; }));
  EXPECT_EQ(frame->activeChart()->windowTitle().toStdString(), Sample("descendant.txt"));
  // Without a file the first copy only comes to the front.
  frame->queueRequest("");
  SpinUntil([] { return false; }, 300);
  EXPECT_EQ(frame->charts().size(), 1);
}
