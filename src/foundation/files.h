// Paths and files.
//
// A FileSpec is a path split into drive, folder, name and extension. On this
// platform '/' separates folders, an absolute folder keeps its leading '/',
// and the extension is kept whole. Paths written with backslashes (from files
// made on Windows) are split and joined the Windows way: drive letter, folder
// without its leading backslash, extension of at most three characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace q {

struct FileSpec {
  uint8_t drive = 0;  // Windows drive letter, 0 for none
  std::string directory;
  std::string name;       // without extension
  std::string extension;  // without the dot
  bool windowsStyle = false;
  bool empty() const { return name.empty() && directory.empty() && extension.empty(); }
  bool operator==(const FileSpec&) const = default;
};

constexpr size_t kFileSpecSize = 520;

// Splits a path; false (and an empty location) for an empty path.
bool SplitPath(std::string_view path, FileSpec& out);
std::string JoinPath(const FileSpec& path);
// The name with its extension, as a saved chart's window shows it.
std::string FileSpecName(const FileSpec& path);
std::string JoinDirName(std::string_view dir, std::string_view name);

// The stored 520-byte layout (the hand-over file): u8 drive, 3 reserved
// bytes, char[256] folder, char[256] name, char[4] extension. Returns false
// when the path does not fit it.
bool FileSpecToBytes(const FileSpec& path, uint8_t out[kFileSpecSize]);
FileSpec FileSpecFromBytes(const uint8_t in[kFileSpecSize]);

bool FileExists(const std::string& path);
// Size in bytes, 0 when the file cannot be read.
uint64_t FileByteSize(const std::string& path);

// Why a file operation failed: the system's error number (0 when the cause is
// ours, then `reason` says it) and the path it was about.
struct FileFailure {
  int error = 0;
  std::string path;
  std::string reason;  // the system's text for `error`, or our own
  bool diskFull() const;
  void set(std::string_view file, int err);
  void set(std::string_view file, std::string_view why);
};

// What a path names, asked without opening it (so a pipe never blocks).
enum class PathKind { Missing, Regular, NotRegular, Unreadable };
PathKind KindOfPath(const std::string& path);

// Opens a regular file for reading; a pipe, device or folder is refused at
// once instead of being read. Null with `why` filled on failure.
std::FILE* OpenRegularFile(const std::string& path, FileFailure* why = nullptr);

// Reads the whole file; false when it cannot be opened, is not a regular file
// or is larger than maxBytes (then `out` holds the first maxBytes bytes).
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = SIZE_MAX);
// Writes data to a new temporary file beside `path`, flushes it and renames it
// over `path`. On any failure the old file is left as it was and the
// temporary file removed. When the folder does not exist, one level of it is
// created first.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         FileFailure* why = nullptr);

// A file being written through a temporary file beside its target.
//
// A symbolic link is followed: the file it points to is replaced and the link
// stays. A target that exists but is not a regular file (a device, a pipe, a
// folder) is refused. The new file keeps the old one's permission bits (and,
// where allowed, its owner). The data and then the folder are synced, so that
// after a crash the target is the old or the complete new file. Temporary
// files of earlier saves into the folder that were left behind (by a killed
// process) are removed once they are more than a minute old.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  bool open();
  bool write(const void* data, size_t size);
  bool writeText(std::string_view text) { return write(text.data(), text.size()); }
  // Flushes, syncs, closes and renames over the target; false when any step
  // (or an earlier write) failed.
  bool commit();
  const std::string& target() const { return target_; }
  // The file that is replaced: the target with its links followed.
  const std::string& finalPath() const { return final_; }
  const std::string& tempPath() const { return temp_; }
  // The first failure; error 0 and an empty reason while none happened.
  const FileFailure& failure() const { return failure_; }

 private:
  bool fail(int err);
  bool fail(std::string_view why);
  std::string target_, final_, temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  FileFailure failure_;
  unsigned mode_ = 0;
  bool keepOwner_ = false;
  unsigned uid_ = 0, gid_ = 0;
};

// Whether a name is one of the temporary files AtomicFile writes.
bool IsAtomicTempName(std::string_view name);

}  // namespace q
