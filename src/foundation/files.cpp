#include "foundation/files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace q {
namespace fs = std::filesystem;

namespace {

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
  bool windows =
      path.find('/') == std::string_view::npos &&
      (path.find('\\') != std::string_view::npos || (path.size() >= 2 && path[1] == ':'));
  if (windows) return splitWindows(path, out);
  size_t slash = path.rfind('/');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    out.directory = std::string(path.substr(0, slash == 0 ? 1 : slash));
    file = path.substr(slash + 1);
  }
  size_t dot = file.rfind('.');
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
    if (result.empty() || result.back() != '\\') result += '\\';
    result += file;
    char d = static_cast<char>(path.drive);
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
  char sep = (dir.find('\\') != std::string_view::npos && dir.find('/') == std::string_view::npos)
                 ? '\\'
                 : '/';
  if (!result.empty() && result.back() != sep) result += sep;
  result += name;
  return result;
}

bool FileSpecToBytes(const FileSpec& path, uint8_t out[kFileSpecSize]) {
  std::memset(out, 0, kFileSpecSize);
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
    return std::string(c, strnlen(c, n));
  };
  FileSpec s;
  s.drive = in[0];
  s.directory = field(4, 256);
  s.name = field(260, 256);
  s.extension = field(516, 4);
  s.windowsStyle = s.drive != 0 || s.directory.find('\\') != std::string::npos;
  return s;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

uint64_t FileByteSize(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(n);
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    size_t want = sizeof buf;
    if (maxBytes - out.size() < want) want = maxBytes - out.size();
    if (want == 0) {
      // At the limit: more data means the file is too large.
      ok = std::fgetc(f) == EOF;
      break;
    }
    size_t n = std::fread(buf, 1, want, f);
    out.append(buf, n);
    if (n < want) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
  if (file_) std::fclose(static_cast<FILE*>(file_));
  if (!temp_.empty()) std::remove(temp_.c_str());
}

bool AtomicFile::open() {
  fs::path target(target_);
  fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::exists(dir, ec)) fs::create_directory(dir, ec);
  std::random_device rd;
  for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
    std::string candidate = target_ + suffix;
    file_ = std::fopen(candidate.c_str(), "wbx");
    if (file_) temp_ = candidate;
  }
  if (!file_) failed_ = true;
  return file_ != nullptr;
}

bool AtomicFile::write(const void* data, size_t size) {
  if (!file_ || failed_) return false;
  if (size && std::fwrite(data, 1, size, static_cast<FILE*>(file_)) != size) failed_ = true;
  return !failed_;
}

bool AtomicFile::commit() {
  if (!file_) return false;
  FILE* f = static_cast<FILE*>(file_);
  file_ = nullptr;
  if (std::fflush(f) != 0) failed_ = true;
  if (std::fclose(f) != 0) failed_ = true;
  if (failed_) return false;
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) return false;
  temp_.clear();
  return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  AtomicFile f(path);
  return f.open() && f.write(data, size) && f.commit();
}

}  // namespace q
