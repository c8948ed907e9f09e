#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "foundation/files.h"
#include "support/test_ports.h"

using namespace q;
namespace fs = std::filesystem;

namespace {

FileSpec Split(std::string_view path) {
  FileSpec s;
  EXPECT_TRUE(SplitPath(path, s)) << path;
  return s;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Slurp(const std::string& path) {
  std::string data;
  EXPECT_TRUE(ReadWholeFile(path, data)) << path;
  return data;
}

}  // namespace

TEST(Paths, SplitAndJoin) {
  struct Case {
    const char* path;
    uint8_t drive;
    const char* dir;
    const char* name;
    const char* ext;
    const char* joined;
  };
  const Case cases[] = {
      // Windows style: drive letter, folder without its leading backslash,
      // extension of at most three characters, joined with a lower-case drive.
      {"C:\\charts\\family.cht", 'C', "charts", "family", "cht", "c:\\charts\\family.cht"},
      {"C:\\family.cht", 'C', "", "family", "cht", "c:\\family.cht"},
      {"\\charts\\sub\\my.old.archive", 0, "charts\\sub", "my.old", "arc",
       "charts\\sub\\my.old.arc"},
      {"d:family", 'd', "", "family", "", "d:\\family"},
      // This platform: '/' folders, absolute stays absolute, whole extension.
      {"/home/ann/family.chart", 0, "/home/ann", "family", "chart", "/home/ann/family.chart"},
      {"/family.cht", 0, "/", "family", "cht", "/family.cht"},
      {"charts/family.cht", 0, "charts", "family", "cht", "charts/family.cht"},
      {"family", 0, "", "family", "", "family"},  // empty folder joins to the bare name
      {"family.tar.gz", 0, "", "family.tar", "gz", "family.tar.gz"},
      {".hidden", 0, "", ".hidden", "", ".hidden"},
  };
  for (const Case& c : cases) {
    FileSpec s = Split(c.path);
    EXPECT_EQ(s.drive, c.drive) << c.path;
    EXPECT_EQ(s.directory, c.dir) << c.path;
    EXPECT_EQ(s.name, c.name) << c.path;
    EXPECT_EQ(s.extension, c.ext) << c.path;
    EXPECT_EQ(JoinPath(s), c.joined) << c.path;
  }

  FileSpec none;
  EXPECT_FALSE(SplitPath("", none));
  EXPECT_TRUE(none.empty());

  // A bare Windows-style name joins with a leading backslash: an empty folder
  // does not end with one.
  FileSpec bare;
  bare.windowsStyle = true;
  bare.name = "family";
  EXPECT_EQ(JoinPath(bare), "\\family");

  EXPECT_EQ(FileSpecName(Split("C:\\charts\\family.cht")), "family.cht");
  EXPECT_EQ(FileSpecName(Split("/tmp/family")), "family");
  EXPECT_EQ(JoinDirName("/opt/q", "chart.dat"), "/opt/q/chart.dat");
  EXPECT_EQ(JoinDirName("/opt/q/", "chart.dat"), "/opt/q/chart.dat");
  EXPECT_EQ(JoinDirName("C:\\Q", "chart.dat"), "C:\\Q\\chart.dat");
}

TEST(Paths, StoredLayoutRoundTrip) {
  for (const char* path : {"C:\\charts\\family.cht", "/home/ann/family.cht", "family"}) {
    FileSpec s = Split(path);
    uint8_t bytes[kFileSpecSize];
    ASSERT_TRUE(FileSpecToBytes(s, bytes)) << path;
    FileSpec back = FileSpecFromBytes(bytes);
    EXPECT_EQ(back, s) << path;
    EXPECT_EQ(JoinPath(back), JoinPath(s)) << path;
  }
  // Fixed offsets: drive, folder at 4, name at 260, extension at 516.
  uint8_t bytes[kFileSpecSize];
  ASSERT_TRUE(FileSpecToBytes(Split("C:\\charts\\family.cht"), bytes));
  EXPECT_EQ(bytes[0], 'C');
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 4), "charts");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 260), "family");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 516), "cht");

  // What does not fit the layout is refused, not cut.
  EXPECT_FALSE(FileSpecToBytes(Split("/tmp/family.chart"), bytes));
  EXPECT_FALSE(FileSpecToBytes(Split("/" + std::string(300, 'd') + "/x.cht"), bytes));

  // Unterminated fields read back at most their size.
  std::memset(bytes, 'z', sizeof bytes);
  bytes[0] = 0;
  FileSpec junk = FileSpecFromBytes(bytes);
  EXPECT_EQ(junk.directory.size(), 256u);
  EXPECT_EQ(junk.name.size(), 256u);
  EXPECT_EQ(junk.extension.size(), 4u);
}

TEST(AtomicFileTest, ReplacesTheTargetOnlyWhenCommitted) {
  test::TempDir dir;
  std::string target = dir.file("chart.cht");
  ASSERT_TRUE(WriteFileAtomically(target, "old", 3));
  {
    AtomicFile f(target);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.writeText("new contents"));
    EXPECT_EQ(Slurp(target), "old");  // untouched until committed
    // Dropped without commit: the old file stays, the temporary goes.
  }
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"chart.cht"});

  AtomicFile f(target);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(f.writeText("new"));
  ASSERT_TRUE(f.commit());
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"chart.cht"});
}

TEST(AtomicFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  test::TempDir dir;
  std::string target = dir.file("chart.cht");
  ASSERT_TRUE(WriteFileAtomically(target, "old", 3));

  // A disk that fills up: the file size limit makes writes fail with EFBIG.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(1 << 20, 'x');
  bool ok = WriteFileAtomically(target, big.data(), big.size());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"chart.cht"});
}

TEST(AtomicFileTest, FolderHandling) {
  test::TempDir dir;
  // One missing folder level is created.
  std::string nested = dir.file("new") + "/chart.dat";
  ASSERT_TRUE(WriteFileAtomically(nested, "x", 1));
  EXPECT_EQ(Slurp(nested), "x");
  // Two missing levels are not: a clear failure, nothing written.
  std::string deep = dir.file("a") + "/b/chart.dat";
  EXPECT_FALSE(WriteFileAtomically(deep, "x", 1));
  EXPECT_FALSE(FileExists(deep));
  // A target that is a folder cannot be replaced; no temporary stays behind.
  std::filesystem::create_directory(dir.file("taken"));
  std::filesystem::create_directory(dir.file("taken") + "/inside");
  EXPECT_FALSE(WriteFileAtomically(dir.file("taken"), "x", 1));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"new", "taken"}));
}

TEST(FilesTest, SizesAndReading) {
  test::TempDir dir;
  std::string path = dir.file("data.bin");
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(FileByteSize(path), 0u);
  std::string data;
  EXPECT_FALSE(ReadWholeFile(path, data));
  ASSERT_TRUE(WriteFileAtomically(path, "0123456789", 10));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(FileByteSize(path), 10u);
  EXPECT_TRUE(ReadWholeFile(path, data, 10));
  EXPECT_EQ(data, "0123456789");
  EXPECT_FALSE(ReadWholeFile(path, data, 4));  // larger than allowed
  EXPECT_EQ(data, "0123");
  EXPECT_FALSE(ReadWholeFile(dir.path(), data));  // a folder is not a file
}

TEST(AtomicFileTest, KeepsPermissionsAndFollowsLinks) {
  test::TempDir dir;
  std::string target = dir.file("private.cht");
  ASSERT_TRUE(WriteFileAtomically(target, "old", 3));
  for (auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    fs::permissions(target, mode);
    ASSERT_TRUE(WriteFileAtomically(target, "new", 3));
    EXPECT_EQ(fs::status(target).permissions(), mode);
  }

  // A link is kept and the file it names is replaced, in another folder too.
  fs::create_directory(dir.file("real"));
  std::string real = dir.file("real/chart.cht");
  ASSERT_TRUE(WriteFileAtomically(real, "old", 3));
  fs::permissions(real, fs::perms(0600));
  fs::create_symlink("real/chart.cht", dir.file("link.cht"));
  AtomicFile f(dir.file("link.cht"));
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.finalPath(), real);
  ASSERT_TRUE(f.writeText("through the link"));
  ASSERT_TRUE(f.commit());
  EXPECT_TRUE(fs::is_symlink(dir.file("link.cht")));
  EXPECT_EQ(Slurp(real), "through the link");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0600));
  // A link to a file that does not exist yet makes that file.
  fs::create_symlink("real/later.cht", dir.file("later.cht"));
  ASSERT_TRUE(WriteFileAtomically(dir.file("later.cht"), "x", 1));
  EXPECT_TRUE(fs::is_symlink(dir.file("later.cht")));
  EXPECT_EQ(Slurp(dir.file("real/later.cht")), "x");
}

TEST(AtomicFileTest, RefusesTargetsThatAreNotRegularFilesAndNamesTheCause) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  fs::create_directory(dir.file("folder"));
  ASSERT_TRUE(WriteFileAtomically(dir.file("plain"), "x", 1));
  fs::create_symlink("pipe", dir.file("link-to-pipe"));
  struct Case {
    std::string target;
    int error;
    std::string reason;
  } cases[] = {
      {dir.file("pipe"), 0, "Not a regular file"},
      {dir.file("link-to-pipe"), 0, "Not a regular file"},
      {"/dev/full", 0, "Not a regular file"},
      {dir.file("folder"), EISDIR, "Is a directory"},
      {dir.file("plain/inside.cht"), ENOTDIR, "Not a directory"},
  };
  for (const Case& c : cases) {
    FileFailure why;
    EXPECT_FALSE(WriteFileAtomically(c.target, "x", 1, &why)) << c.target;
    EXPECT_EQ(why.error, c.error) << c.target;
    EXPECT_EQ(why.reason, c.reason) << c.target;
    EXPECT_FALSE(why.diskFull());
  }
  // Nothing was replaced and no temporary file is left anywhere.
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_EQ(FilesIn(dir.path()),
            (std::vector<std::string>{"folder", "link-to-pipe", "pipe", "plain"}));
}

TEST(AtomicFileTest, RemovesOnlyItsOwnStaleTemporaries) {
  test::TempDir dir;
  auto make = [&](const std::string& name, int ageSeconds) {
    std::string p = dir.file(name);
    ASSERT_TRUE(WriteFileAtomically(p, "left", 4));
    timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  make(".chart.cht.0123abcd.qrl-tmp", 120);  // a killed save: removed
  make(".other.cht.89abcdef.qrl-tmp", 120);  // another chart's: removed too
  make(".chart.cht.fedc9876.qrl-tmp", 5);    // a save still running: kept
  make(".chart.cht.0123abcd.tmp", 120);      // not our pattern: kept
  make("notes.cht.0123abcd.qrl-tmp", 120);   // not our pattern: kept
  ASSERT_TRUE(WriteFileAtomically(dir.file("chart.cht"), "new", 3));
  EXPECT_EQ(FilesIn(dir.path()),
            (std::vector<std::string>{".chart.cht.0123abcd.tmp", ".chart.cht.fedc9876.qrl-tmp",
                                      "chart.cht", "notes.cht.0123abcd.qrl-tmp"}));
  EXPECT_TRUE(IsAtomicTempName(".a.00000000.qrl-tmp"));
  EXPECT_FALSE(IsAtomicTempName(".a.0000000g.qrl-tmp"));
  EXPECT_FALSE(IsAtomicTempName("..qrl-tmp"));
}

TEST(FilesTest, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  test::TempDir dir;
  // Nobody ever writes to this pipe: reading it would wait for ever.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  for (std::string path : {dir.file("pipe"), std::string("/dev/zero"), dir.path()}) {
    EXPECT_EQ(KindOfPath(path), PathKind::NotRegular) << path;
    FileFailure why;
    EXPECT_EQ(OpenRegularFile(path, &why), nullptr) << path;
    EXPECT_FALSE(why.reason.empty());
    std::string data;
    EXPECT_FALSE(ReadWholeFile(path, data)) << path;
  }
  EXPECT_EQ(KindOfPath(dir.file("none")), PathKind::Missing);
  EXPECT_EQ(KindOfPath(dir.file("none/deeper")), PathKind::Missing);
}
