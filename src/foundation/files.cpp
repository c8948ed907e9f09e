/*
 * Splits and joins paths in two styles, packs them into a fixed 520-byte record, and reads and
 * replaces whole files. Readers go through OpenRegularFile, which turns away whatever is not a
 * regular file before a byte is read. Writers go through AtomicFile in the order open, write,
 * commit: bytes gather in a temporary file in the target's folder, and only the rename in commit
 * makes them visible under the real name. The first failure sticks in the object, so later writes
 * and the commit return false. A FileFailure carries the cause back to the caller.
 */
#include "foundation/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace q {
namespace fs = std::filesystem;

namespace {

// Takes the path apart from both ends, so "C:\CHARTS\SMITH.QFC" gives drive 'C', folder "CHARTS",
// name "SMITH" and extension "QFC". JoinPath puts back the leading backslash dropped here.
bool splitWindows(std::string_view path, FileSpec& out) {
  out.windowsStyle = true;
  if (path.size() >= 2 && path[1] == ':') {
    out.drive = static_cast<uint8_t>(path[0]);
    path.remove_prefix(2);
  }
  if (!path.empty() && path[0] == '\\') path.remove_prefix(1);
  size_t slash = path.rfind('\\');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    out.directory = std::string(path.substr(0, slash));
    file = path.substr(slash + 1);
  }
  size_t dot = file.rfind('.');
  if (dot != std::string_view::npos) {
    // Three characters is also what the 4-byte extension field of the stored record holds beside
    // its terminator.
    out.extension = std::string(file.substr(dot + 1, 3));
    file = file.substr(0, dot);
  }
  out.name = std::string(file);
  return true;
}

}  // namespace

bool SplitPath(std::string_view path, FileSpec& out) {
  out = FileSpec{};
  if (path.empty()) return false;
  // One '/' anywhere settles it as a native path, because a backslash is an ordinary file name
  // character here. Without one, a backslash or a colon in second place selects the Windows rules.
  bool windows =
      path.find('/') == std::string_view::npos &&
      (path.find('\\') != std::string_view::npos || (path.size() >= 2 && path[1] == ':'));
  if (windows) return splitWindows(path, out);
  size_t slash = path.rfind('/');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    // For "/a.txt" the folder must stay "/", since an empty folder means a relative path to
    // JoinPath.
    out.directory = std::string(path.substr(0, slash == 0 ? 1 : slash));
    file = path.substr(slash + 1);
  }
  size_t dot = file.rfind('.');
  // A dot in first place belongs to the name: ".profile" has no extension, while "a.tar.gz" splits
  // into "a.tar" and "gz".
  if (dot != std::string_view::npos && dot > 0) {
    out.extension = std::string(file.substr(dot + 1));
    file = file.substr(0, dot);
  }
  out.name = std::string(file);
  return true;
}

std::string JoinPath(const FileSpec& path) {
  std::string file = path.name;
  if (!path.extension.empty()) file += "." + path.extension;
  if (path.windowsStyle) {
    std::string result = path.directory;
    // With an empty folder this leaves one leading backslash, the root of the current drive. If a
    // drive letter follows, that backslash is taken off again below, because the ":\" prefix
    // already supplies it.
    if (result.empty() || result.back() != '\\') result += '\\';
    result += file;
    char d = static_cast<char>(path.drive);
    // The drive is written in lower case whatever the stored case; a byte that is not a letter
    // adds no prefix.
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (d >= 'a' && d <= 'z') {
      if (!result.empty() && result[0] == '\\') result.erase(0, 1);
      result = std::string(1, d) + ":\\" + result;
    }
    return result;
  }
  if (path.directory.empty()) return file;
  if (path.directory.back() == '/') return path.directory + file;
  return path.directory + "/" + file;
}

std::string FileSpecName(const FileSpec& path) {
  return path.extension.empty() ? path.name : path.name + "." + path.extension;
}

std::string JoinDirName(std::string_view dir, std::string_view name) {
  std::string result(dir);
  // A folder written purely with backslashes is continued with one; a mixed or plain one gets '/'.
  // An empty folder returns the bare name.
  char sep = (dir.find('\\') != std::string_view::npos && dir.find('/') == std::string_view::npos)
                 ? '\\'
                 : '/';
  if (!result.empty() && result.back() != sep) result += sep;
  result += name;
  return result;
}

bool FileSpecToBytes(const FileSpec& path, uint8_t out[kFileSpecSize]) {
  std::memset(out, 0, kFileSpecSize);
  // At most 255 characters in a 256-byte field, and 3 in the 4-byte one, leave a zero from the
  // memset as terminator. When a part is too long the output stays all zeros.
  if (path.directory.size() > 255 || path.name.size() > 255 || path.extension.size() > 3)
    return false;
  out[0] = path.drive;
  std::memcpy(out + 4, path.directory.data(), path.directory.size());
  std::memcpy(out + 260, path.name.data(), path.name.size());
  std::memcpy(out + 516, path.extension.data(), path.extension.size());
  return true;
}

FileSpec FileSpecFromBytes(const uint8_t in[kFileSpecSize]) {
  auto field = [&](size_t off, size_t n) {
    const char* c = reinterpret_cast<const char*>(in + off);
    // The bounded length keeps a field that has no terminator from running into the next one.
    return std::string(c, strnlen(c, n));
  };
  FileSpec s;
  s.drive = in[0];
  s.directory = field(4, 256);
  s.name = field(260, 256);
  s.extension = field(516, 4);
  // The style is not stored, so it is inferred from a drive or a backslash in the folder.
  s.windowsStyle = s.drive != 0 || s.directory.find('\\') != std::string::npos;
  return s;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

uint64_t FileByteSize(const std::string& path) {
  std::error_code ec;
  // The error_code form reports failure without throwing. An empty file also gives 0, so 0 alone
  // does not prove an error.
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(n);
}

// EDQUOT is a used-up quota, which stops the user just as a full disk does.
bool FileFailure::diskFull() const { return error == ENOSPC || error == EDQUOT; }

void FileFailure::set(std::string_view file, int err) {
  error = err;
  path = std::string(file);
  reason = std::strerror(err);
}

void FileFailure::set(std::string_view file, std::string_view why) {
  error = 0;
  path = std::string(file);
  reason = std::string(why);
}

namespace {

constexpr const char* kNotRegular = "Not a regular file";

// The reason a path that exists is not a regular file, by what it is.
int notRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : 0; }

void setNotRegular(FileFailure* why, const std::string& path, mode_t mode) {
  if (!why) return;
  if (int err = notRegularError(mode))
    why->set(path, err);
  else
    why->set(path, kNotRegular);
}

}  // namespace

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  if (path.empty()) return PathKind::Missing;
  // ENOTDIR means a parent in the path is a file, so nothing can exist below it. Other errors,
  // such as a denied folder, leave open whether the file exists.
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unreadable;
  return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::NotRegular;
}

std::FILE* OpenRegularFile(const std::string& path, FileFailure* why) {
  struct stat st;
  // Asked first so that a device is never even opened; the open itself does
  // not block on a pipe, and what was opened is checked again.
  if (::stat(path.c_str(), &st) != 0) {
    if (why) why->set(path, errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    setNotRegular(why, path, st.st_mode);
    return nullptr;
  }
  // Without O_NONBLOCK, opening a pipe for reading would wait until a writer appears.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (why) why->set(path, errno);
    return nullptr;
  }
  // The path may have been replaced between the stat and the open; fstat asks about the descriptor
  // actually held.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    setNotRegular(why, path, st.st_mode);
    ::close(fd);
    return nullptr;
  }
  int flags = ::fcntl(fd, F_GETFL);
  // The flag was needed only for the open, so the stream is handed out in ordinary blocking mode.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose releases both; only on failure must it be
  // closed here.
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (why) why->set(path, errno);
    ::close(fd);
  }
  return f;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  FILE* f = OpenRegularFile(path);
  if (!f) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    size_t want = sizeof buf;
    // With maxBytes 100000 the loop asks for 65536, then 34464, then reaches zero and probes for
    // one byte more. A file of exactly 100000 bytes therefore still succeeds.
    if (maxBytes - out.size() < want) want = maxBytes - out.size();
    if (want == 0) {
      // At the limit: more data means the file is too large.
      ok = std::fgetc(f) == EOF;
      break;
    }
    size_t n = std::fread(buf, 1, want, f);
    out.append(buf, n);
    // A short read is either the end of the file or an error, and ferror tells which.
    if (n < want) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

namespace {

constexpr std::string_view kTempEnding = ".qrl-tmp";
constexpr size_t kTempNameRoom = 200;  // of the target's name, within NAME_MAX

// Follows symbolic links to the file they finally name (which need not
// exist); false with the error number on a loop or an unreadable link.
bool resolveLinks(const std::string& path, std::string& out, int& err) {
  std::string current = path;
  // The limit on hops ends a chain of links that loops.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    // A failing lstat also ends the walk successfully, as the final file may not exist yet; open()
    // does its own stat and reports other errors.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = current;
      return true;
    }
    // Some file systems report size 0 for a link, hence the fallback length.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    fs::path next(link);
    // A relative link counts from the folder holding the link, not from the working directory:
    // "/data/current" pointing to "v2/list" means "/data/v2/list".
    if (next.is_relative()) next = fs::path(current).parent_path() / next;
    current = next.lexically_normal().string();
  }
  err = ELOOP;
  return false;
}

void syncFolder(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporary files of killed saves: only our own pattern, only our own files,
// only when older than a minute (a save still running elsewhere is younger).
void removeStaleTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    if (!IsAtomicTempName(e->d_name)) continue;
    struct stat st;
    // Looks at the entry itself, so a link that carries a matching name fails the regular-file
    // test and stays.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime > now - 60) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

bool IsAtomicTempName(std::string_view name) {
  // "." name "." 8 hex digits ".qrl-tmp"
  if (name.size() < 1 + 1 + 1 + 8 + kTempEnding.size() || name[0] != '.') return false;
  if (name.substr(name.size() - kTempEnding.size()) != kTempEnding) return false;
  std::string_view stem = name.substr(0, name.size() - kTempEnding.size());
  // In ".chart.0a1b2c3d.qrl-tmp" the stem is 15 characters long, so the dot before the digits is
  // at index 6.
  if (stem[stem.size() - 9] != '.') return false;
  for (char c : stem.substr(stem.size() - 8))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
  if (file_) std::fclose(file_);
  // temp_ is set only while an uncommitted temporary file exists; commit clears it after the
  // rename.
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicFile::fail(int err) {
  // Later errors are usually consequences of the first, so only that one is kept. The result is
  // false so that callers can return it directly.
  if (!failed_) failure_.set(final_.empty() ? target_ : final_, err);
  failed_ = true;
  return false;
}

bool AtomicFile::fail(std::string_view why) {
  if (!failed_) failure_.set(final_.empty() ? target_ : final_, why);
  failed_ = true;
  return false;
}

bool AtomicFile::open() {
  if (target_.empty()) return fail(ENOENT);
  int err = 0;
  if (!resolveLinks(target_, final_, err)) return fail(err);
  struct stat st;
  bool exists = ::stat(final_.c_str(), &st) == 0;
  if (exists) {
    // Replacing a device, a pipe or a folder by a file would destroy it.
    if (!S_ISREG(st.st_mode)) {
      if (int e = notRegularError(st.st_mode)) return fail(e);
      return fail(kNotRegular);
    }
    mode_ = st.st_mode & 07777;
    keepOwner_ = st.st_uid != ::geteuid() || st.st_gid != ::getegid();
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  fs::path target(final_);
  std::string dir = target.parent_path().string();
  std::error_code ec;
  // An error here is not reported at once: the temporary file then cannot be created, and that
  // open supplies the error.
  if (!dir.empty() && !fs::exists(dir, ec)) fs::create_directory(dir, ec);
  removeStaleTemps(dir);
  std::string name = target.filename().string();
  // The full temporary name is at most 1 + 200 + 9 + 8 = 218 bytes, below the usual limit of 255.
  if (name.size() > kTempNameRoom) name.resize(kTempNameRoom);
  std::random_device rd;
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(rd()));
    std::string candidate = "." + name + suffix + std::string(kTempEnding);
    if (!dir.empty()) candidate = (fs::path(dir) / candidate).string();
    // A new file gets the usual permissions; a replaced one its own, later.
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0) {
      // Recorded only after creation, so the destructor never unlinks a file this object did not
      // make.
      temp_ = candidate;
    } else if (errno != EEXIST) {
      return fail(errno);
    }
  }
  if (fd < 0) return fail(EEXIST);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    // Saved first because close may change errno.
    int e = errno;
    ::close(fd);
    return fail(e);
  }
  return true;
}

bool AtomicFile::write(const void* data, size_t size) {
  if (!file_ || failed_) return false;
  // A size of zero skips fwrite, so an empty write may come with a null pointer. EIO stands in
  // when the library left no error number.
  if (size && std::fwrite(data, 1, size, file_) != size) return fail(errno ? errno : EIO);
  return true;
}

bool AtomicFile::commit() {
  if (!file_) return false;
  FILE* f = file_;
  // The stream is given up before anything can fail, so the destructor does not close it twice and
  // a second commit returns false.
  file_ = nullptr;
  const int fd = ::fileno(f);
  // fflush moves the stream's buffer to the kernel and fsync moves that to the disk; in the other
  // order the buffered bytes would miss the sync.
  if (!failed_ && std::fflush(f) != 0) fail(errno);
  if (!failed_ && ::fsync(fd) != 0) fail(errno);
  if (!failed_ && mode_) {
    // The owner first: changing it clears the set-id bits the mode restores.
    if (keepOwner_ && ::fchown(fd, uid_, gid_) != 0) {
      // Only a privileged user may give a file away; the mode is still kept.
    }
    if (::fchmod(fd, mode_) != 0) fail(errno);
  }
  // Closed even after a failure, to release the descriptor.
  if (std::fclose(f) != 0 && !failed_) fail(errno);
  if (failed_) return false;
  // Both names lie in one folder, so the rename swaps the file in a single step. If it fails,
  // temp_ stays set and the destructor cleans up.
  if (::rename(temp_.c_str(), final_.c_str()) != 0) return fail(errno);
  temp_.clear();
  // The rename is durable once the folder is; a folder that cannot be opened
  // for it (write-only) or synced still holds the complete new file.
  syncFolder(fs::path(final_).parent_path().string());
  return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, FileFailure* why) {
  AtomicFile f(path);
  bool ok = f.open() && f.write(data, size) && f.commit();
  // Copied while the object still lives; its destructor then removes the temporary file.
  if (!ok && why) *why = f.failure();
  return ok;
}

}  // namespace q
