// Opening a family file: GEDCOM or Gramps XML, told apart by their first
// bytes, whatever the file is called.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "family/family_internal.h"

namespace q::family {

namespace {

enum class Kind { None, Gedcom, Gramps };

// substr clamps to the length of s, so an s shorter than p compares unequal instead of throwing.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool IsGzip(std::string_view head) { return StartsWith(head, "\x1F\x8B"); }

// "0 HEAD" after a byte-order mark and white space, in UTF-8 or UTF-16.
bool LooksLikeGedcom(std::string_view head) {
  // Lives outside the block below because head is made to point into it and is read until the
  // return.
  std::string narrow;
  if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF") ||
      (head.size() >= 2 && (head[0] == 0 || head[1] == 0))) {
    size_t i = (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF")) ? 2 : 0;
    // Dropping the zero bytes turns UTF-16 ASCII of either byte order into plain ASCII: 30 00 20
    // 00 becomes "0 ". Other characters come out garbled, which does no harm to a test for "0
    // HEAD".
    for (; i < head.size(); ++i)
      if (head[i] != 0) narrow += head[i];
    head = narrow;
  }
  if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  size_t i = head.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return false;
  head.remove_prefix(i);
  if (!StartsWith(head, "0")) return false;
  head.remove_prefix(1);
  i = head.find_first_not_of(" \t");
  // At least one blank must follow the zero: "0HEAD" gives i == 0 and is refused.
  if (i == 0 || i == std::string_view::npos) return false;
  head.remove_prefix(i);
  // The character after HEAD is looked at so that a longer word such as "HEADER" does not pass; a
  // head that ends right after HEAD does.
  return StartsWith(head, "HEAD") && (head.size() == 4 || std::strchr(" \t\r\n", head[4]));
}

// An XML document whose root is a Gramps database.
bool LooksLikeGrampsXml(std::string_view head) {
  if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  size_t i = head.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos || head[i] != '<') return false;
  return head.find("<database") != std::string_view::npos ||
         head.find("<!DOCTYPE database") != std::string_view::npos;
}

// The start of a gzip stream, inflated as far as the bytes go.
std::string InflateHead(std::string_view head) {
  std::string out(4096, '\0');
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than its own
  // format.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(head.data()));
  z.avail_in = static_cast<uInt>(head.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // The return code is not looked at: the head is usually cut off in mid-stream, and whatever came
  // out before that is enough to tell the kind.
  inflate(&z, Z_SYNC_FLUSH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

// Gzip is tested first and accepted only around Gramps XML, so a compressed GEDCOM file gives
// None.
Kind KindOf(std::string_view head) {
  if (IsGzip(head)) return LooksLikeGrampsXml(InflateHead(head)) ? Kind::Gramps : Kind::None;
  if (LooksLikeGedcom(head)) return Kind::Gedcom;
  if (LooksLikeGrampsXml(head)) return Kind::Gramps;
  return Kind::None;
}

// Raw bytes from memory or a file descriptor, inflated when they are gzip.
class InflatingSource final : public detail::ByteSource {
 public:
  InflatingSource(std::string_view memory, int fd, uint64_t total)
      : memory_(memory), fd_(fd), total_(total) {}
  ~InflatingSource() override {
    if (gzip_) inflateEnd(&z_);
  }

  bool Start() {
    if (!Fill()) return false;
    // The two bytes are only looked at, not consumed, so inflate still gets the whole gzip header.
    if (avail_ >= 2 && IsGzip(std::string_view(next_, avail_))) {
      gzip_ = true;
      if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) return false;
    }
    return true;
  }
  bool truncated() const { return truncated_; }

  int64_t Read(char* buf, size_t n) override {
    if (!gzip_) {
      // At the end of the input Fill succeeds with avail_ still 0, so k is 0 and the caller sees
      // the end.
      if (avail_ == 0 && !Fill()) return -1;
      size_t k = std::min(n, avail_);
      std::memcpy(buf, next_, k);
      next_ += k;
      avail_ -= k;
      return static_cast<int64_t>(k);
    }
    // Inflate can take input without giving output, for example while it reads the gzip header.
    // Returning 0 then would look like the end, so the loop goes on until there are bytes, an end
    // or an error.
    while (true) {
      // A finished member is the end only if no raw bytes follow, so more are fetched before
      // deciding.
      if (ended_ && avail_ == 0 && !Fill()) return -1;
      if (ended_) {
        if (avail_ == 0) return 0;
        // Another gzip member follows.
        inflateReset(&z_);
        ended_ = false;
      }
      if (avail_ == 0) {
        if (!Fill()) return -1;
        if (avail_ == 0) {
          // The raw bytes ran out before the member's end mark. Read reports a plain end here;
          // ReadGrampsFrom asks truncated() afterwards to tell the two apart.
          truncated_ = true;
          return 0;
        }
      }
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next_));
      // zlib counts in uInt, so both sizes are capped at 1 GiB before narrowing; the rest waits
      // for a later round.
      z_.avail_in = static_cast<uInt>(std::min<size_t>(avail_, 1u << 30));
      z_.next_out = reinterpret_cast<Bytef*>(buf);
      z_.avail_out = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
      int rc = inflate(&z_, Z_NO_FLUSH);
      size_t used = static_cast<size_t>(z_.next_in - reinterpret_cast<const Bytef*>(next_));
      next_ += used;
      avail_ -= used;
      size_t produced = static_cast<size_t>(reinterpret_cast<char*>(z_.next_out) - buf);
      if (rc == Z_STREAM_END) {
        // Output made together with the end mark is still returned below; ended_ is acted on in
        // the next round or call. Z_BUF_ERROR only means no progress was possible, so it does not
        // count as damage.
        ended_ = true;
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        corrupt_ = true;
        return -1;
      }
      if (produced) return static_cast<int64_t>(produced);
    }
  }
  // Counts raw bytes consumed, not inflated ones, to match Total: with 1,048,576 fetched and
  // 300,000 unused it gives 748,576.
  uint64_t Done() const override { return done_ - avail_; }
  uint64_t Total() const override { return total_; }
  bool corrupt() const { return corrupt_; }
  int error() const { return error_; }

 private:
  // More raw bytes; false on a read error. At the end avail_ stays 0.
  bool Fill() {
    // Unused bytes must not be overwritten, so the buffer is refilled only once it is empty.
    if (avail_) return true;
    if (fd_ < 0) {
      // The memory view is handed out once; later calls leave avail_ at 0, which marks the end.
      if (!memoryTaken_) {
        memoryTaken_ = true;
        next_ = memory_.data();
        avail_ = memory_.size();
        done_ += avail_;
      }
      return true;
    }
    buffer_.resize(1 << 20);
    ssize_t k;
    do {
      k = ::read(fd_, buffer_.data(), buffer_.size());
    } while (k < 0 && errno == EINTR);
    if (k < 0) {
      error_ = errno;
      return false;
    }
    next_ = buffer_.data();
    avail_ = static_cast<size_t>(k);
    done_ += avail_;
    return true;
  }

  std::string_view memory_;
  bool memoryTaken_ = false;
  int fd_;
  uint64_t total_;
  std::string buffer_;
  const char* next_ = nullptr;
  size_t avail_ = 0;
  uint64_t done_ = 0;
  z_stream z_{};
  bool gzip_ = false, ended_ = false, truncated_ = false, corrupt_ = false;
  int error_ = 0;
};

ReadResult ReadGrampsFrom(InflatingSource& src, FamilyModel& out, const ReadProgress& progress) {
  ReadResult r;
  if (!src.Start()) {
    r.status = ReadStatus::IoError;
    r.detail = std::strerror(src.error());
    return r;
  }
  r = detail::ReadGramps(src, out, progress);
  // The source's own failure outranks the reader's result, because the reader sees only a failed
  // or early end and may blame the XML. A cancelled read stays cancelled.
  if (src.error() && r.status != ReadStatus::Cancelled) {
    r = {};
    r.status = ReadStatus::IoError;
    r.detail = std::strerror(src.error());
  } else if ((src.truncated() || src.corrupt()) && r.status != ReadStatus::Cancelled) {
    // Starting afresh also clears the line number, which would point into XML that was merely cut
    // short.
    r = {};
    r.status = src.corrupt() ? ReadStatus::Syntax : ReadStatus::Truncated;
    r.detail = src.corrupt() ? "the compressed data is damaged" : "the compressed data ends early";
  }
  return r;
}

ReadResult NotFamily() {
  ReadResult r;
  r.status = ReadStatus::NotFamilyFile;
  r.detail = "it is neither GEDCOM nor Gramps XML";
  return r;
}

ReadResult IoFailure(int err) {
  ReadResult r;
  r.status = ReadStatus::IoError;
  r.detail = std::strerror(err);
  return r;
}

void Reset(FamilyModel& out, const std::string& name) {
  out = FamilyModel{};
  out.fileName = name;
}

}  // namespace

bool LooksLikeFamilyFile(std::string_view head) { return KindOf(head) != Kind::None; }

ReadResult ReadFamilyBytes(std::string_view bytes, const std::string& nameForMessages,
                           FamilyModel& out, const ReadProgress& progress) {
  Reset(out, nameForMessages);
  ReadResult r;
  // The same 4096-byte limit as in ReadFamilyFile, so both judge the kind from the same bytes.
  switch (KindOf(bytes.substr(0, 4096))) {
    case Kind::Gedcom: r = detail::ReadGedcom(bytes, out, progress); break;
    case Kind::Gramps: {
      InflatingSource src(bytes, -1, bytes.size());
      r = ReadGrampsFrom(src, out, progress);
      break;
    }
    case Kind::None: r = NotFamily(); break;
  }
  // After any failure, cancelling included, the caller gets an empty model with only its file
  // name, never half-read records.
  if (r.status != ReadStatus::Ok) Reset(out, nameForMessages);
  return r;
}

ReadResult ReadFamilyFile(const std::string& path, FamilyModel& out, const ReadProgress& progress) {
  Reset(out, path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoFailure(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Kept before close, which may change errno.
    int e = errno;
    ::close(fd);
    return IoFailure(e);
  }
  // Opening a directory read-only succeeds, so it has to be turned away here to get a fitting
  // message.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return IoFailure(EISDIR);
  }
  char head[4096];
  ssize_t n;
  do {
    // pread leaves the file offset at 0, so the readers below still start at the first byte.
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int e = errno;
    ::close(fd);
    return IoFailure(e);
  }
  ReadResult r;
  const auto size = static_cast<uint64_t>(st.st_size);
  switch (KindOf(std::string_view(head, static_cast<size_t>(n)))) {
    case Kind::Gedcom: {
      // The whole file is mapped: lines are cut straight out of it.
      void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
      // Without a mapping the file is read into memory instead, and the reader gets the same kind
      // of view.
      if (map == MAP_FAILED) {
        std::string all;
        all.resize(size);
        size_t got = 0;
        while (got < size) {
          ssize_t k = ::read(fd, all.data() + got, size - got);
          if (k < 0 && errno == EINTR) continue;
          if (k <= 0) break;
          got += static_cast<size_t>(k);
        }
        // If the file shrank meanwhile, read stops early; trimming keeps the unfilled zero bytes
        // from the reader.
        all.resize(got);
        r = detail::ReadGedcom(all, out, progress);
      } else {
        ::madvise(map, size, MADV_SEQUENTIAL);
        r = detail::ReadGedcom(std::string_view(static_cast<const char*>(map), size), out,
                               progress);
        ::munmap(map, size);
      }
      break;
    }
    case Kind::Gramps: {
      // src is destroyed at the end of this block, before the descriptor it reads from is closed.
      InflatingSource src({}, fd, size);
      r = ReadGrampsFrom(src, out, progress);
      break;
    }
    case Kind::None: r = NotFamily(); break;
  }
  ::close(fd);
  if (r.status != ReadStatus::Ok) Reset(out, path);
  return r;
}

std::string DescribeReadError(const std::string& path, const ReadResult& r) {
  const std::string file = "\"" + path + "\"";
  switch (r.status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::NotFamilyFile: return file + " is not a GEDCOM or Gramps XML family file.";
    case ReadStatus::Syntax:
      if (r.line > 0)
        return file + " cannot be read: line " + std::to_string(r.line) +
               (r.detail.empty() ? std::string(".") : ": " + r.detail + ".");
      return file + " cannot be read" +
             (r.detail.empty() ? std::string(".") : ": " + r.detail + ".");
    case ReadStatus::Truncated:
      return file + " is incomplete" +
             (r.detail.empty() ? std::string(".") : ": " + r.detail + ".");
    case ReadStatus::IoError:
      return file + " cannot be opened" +
             (r.detail.empty() ? std::string(".") : ": " + r.detail + ".");
    case ReadStatus::Cancelled: return "Reading " + file + " was cancelled.";
  }
  return {};
}

namespace detail {

// link must be a valid position in targets; it is not checked here, so callers test for -1 first
// where a link may be absent.
int32_t ResolveLink(FamilyModel& m, const std::vector<LinkTarget>& targets, int32_t link,
                    char kind) {
  const LinkTarget& t = targets[link];
  if (t.kind != kind) {
    ++m.droppedLinks;
    return -1;
  }
  return t.index;
}

// Must run once only: afterwards the lists hold indices, which a second pass would take for link
// numbers.
void ResolveModelLinks(FamilyModel& m, const std::vector<LinkTarget>& targets) {
  // Compacts v in place; k never passes the element being read. With links 4, 7, 4, where 4 is
  // family 2 and 7 is a person, kind 'F' gives 2, then a dropped link, then a repeat, leaving just
  // 2. Repeats do not add to droppedLinks.
  const auto remap = [&](std::vector<int32_t>& v, char kind) {
    size_t k = 0;
    for (int32_t link : v)
      if (int32_t i = ResolveLink(m, targets, link, kind);
          i >= 0 && std::find(v.begin(), v.begin() + k, i) == v.begin() + k)
        v[k++] = i;
    v.resize(k);
  };
  for (Person& p : m.people) {
    remap(p.childOf, 'F');
    remap(p.partnerIn, 'F');
  }
  for (Family& f : m.families) {
    if (f.father >= 0) f.father = ResolveLink(m, targets, f.father, 'I');
    if (f.mother >= 0) f.mother = ResolveLink(m, targets, f.mother, 'I');
    remap(f.children, 'I');
  }
}

bool IsImageFile(std::string_view path, std::string_view form) {
  const auto lower = [](std::string_view s) {
    std::string o(s);
    for (char& c : o)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return o;
  };
  static constexpr std::string_view kImages[] = {"jpg", "jpeg", "png",  "gif", "bmp",
                                                 "tif", "tiff", "webp", "pcx"};
  std::string f = lower(form);
  // Any image subtype passes, even one absent from kImages.
  if (StartsWith(f, "image/")) return true;
  if (!f.empty() && f.find('/') != std::string::npos) return false;  // another MIME type
  // A format word settles the matter alone: "pdf" gives false even for a path ending in .jpg.
  if (!f.empty()) {
    for (std::string_view k : kImages)
      if (f == k) return true;
    return false;
  }
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: in "scans.d/portrait" the dot is at 5 and the
  // slash at 7, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
    return false;
  std::string ext = lower(path.substr(dot + 1));
  for (std::string_view k : kImages)
    if (ext == k) return true;
  return false;
}

}  // namespace detail

}  // namespace q::family
