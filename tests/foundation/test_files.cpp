#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/files.h"
#include "support/test_ports.h"

using namespace q;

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
