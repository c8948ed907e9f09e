#include "document/chart_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/chart_doc.h"
#include "document/older_chart_file.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "render/font_table.h"

namespace q {
namespace {

constexpr uint32_t kTimelineSize = TimelineHeader::kSize;
// The four list fields of the header hold handles in memory and nothing in a
// file; they are written as 0 so that a file never carries a handle.
constexpr uint32_t kHdrListHandles = 684;
constexpr uint32_t kPictureDataOff = 84;

struct ListKind {
  const char* tag;
  uint32_t handleOff;  // header offset of the list field
  uint32_t bytesOff;   // header offset of the stored size
};
constexpr ListKind kLists[4] = {
    {"BOXS", 684, 700}, {"CAPS", 688, 704}, {"PICT", 692, 708}, {"EVEN", 696, 712}};
enum { kBoxes, kCaptions, kPictures, kEvents };

// Box links that must name a box of the same list.
constexpr uint32_t kBoxLinkOffsets[] = {168, 172, 176, 180, 184};

// ---- reading --------------------------------------------------------------

struct Span {
  size_t offset = 0;
  uint32_t size = 0;
};

// Everything a file holds once checked, as places in the file's bytes.
struct CheckedFile {
  uint8_t header[kHeaderSize] = {};
  bool timelineKind = false;
  Span timeline, devMode, devNames;
  Span lists[4];
  std::vector<Span> pictures;  // one per picture record, in index order
};

class Cursor {
 public:
  explicit Cursor(const std::string& d) : data_(d) {}
  bool take(uint64_t n, Span& out) {
    if (n > data_.size() - pos_) return false;
    out.offset = pos_;
    out.size = static_cast<uint32_t>(n);
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool takeU32(uint32_t& v) {
    Span s;
    if (!take(4, s)) return false;
    v = rdU32(bytes(), s.offset);
    return true;
  }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data_.data()); }

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

// A list block as stored: usedEnd bytes of header, offset table and records.
// Every field that later code trusts is checked here, so that the list
// operations never read or write outside the block.
bool checkListBlock(const uint8_t* b, uint32_t size, const char* tag, int16_t fixedSize,
                    bool checkBoxLinks, int32_t& countOut) {
  if (size < kListHeaderSize || size > 0xFFFFFFFFu - kListReadSpare) return false;
  ListHeader head(const_cast<uint8_t*>(b));
  if (head.usedEnd() != size) return false;
  if (std::memcmp(head.tag().data(), kListTag, 4) != 0 ||
      std::memcmp(head.kind().data(), tag, 4) != 0)
    return false;
  int32_t capacity = head.capacity(), count = head.count();
  if (capacity < 0 || count < 0 || count > capacity) return false;
  uint64_t tableEnd = kListHeaderSize + 4ull * static_cast<uint64_t>(capacity);
  if (tableEnd > size) return false;

  std::vector<std::pair<uint32_t, uint32_t>> extents;
  extents.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < capacity; ++i) {
    uint32_t off = rdU32(b, kListHeaderSize + 4u * static_cast<uint32_t>(i));
    if (i >= count) {
      // Slots past the count must be empty: storing at the count reuses a
      // slot's offset when it has one.
      if (off != 0) return false;
      continue;
    }
    if (off < tableEnd || off > size - 2u) return false;
    int16_t length = rdI16(b, off);
    if (length < fixedSize || static_cast<uint64_t>(off) + static_cast<uint32_t>(length) > size)
      return false;
    // Text behind the fixed part ends with its zero byte inside the record.
    if (length > fixedSize && b[off + static_cast<uint32_t>(length) - 1] != 0) return false;
    extents.emplace_back(off, off + static_cast<uint32_t>(length));
  }
  // Records may not overlap: changing one would otherwise corrupt another.
  std::sort(extents.begin(), extents.end());
  for (size_t i = 1; i < extents.size(); ++i)
    if (extents[i].first < extents[i - 1].second) return false;

  if (checkBoxLinks) {
    for (int32_t i = 0; i < count; ++i) {
      uint32_t off = rdU32(b, kListHeaderSize + 4u * static_cast<uint32_t>(i));
      for (uint32_t linkOff : kBoxLinkOffsets) {
        int32_t link = rdI32(b, off + linkOff);
        if (link < -1 || link >= count) return false;
      }
    }
  }
  countOut = count;
  return true;
}

// Checks the whole file; on success `out` says where every part lies.
int16_t checkFile(const std::string& data, CheckedFile& out) {
  Cursor cur(data);
  // The version word alone says a newer program wrote the file, however its
  // header may have grown or shrunk since.
  if (data.size() >= 2 && rdU16(cur.bytes(), 0) > kFileVersion) return kReadNewerVersion;
  Span hdr;
  if (!cur.take(kHeaderSize, hdr)) return kReadDamaged;
  std::memcpy(out.header, cur.bytes(), kHeaderSize);
  ChartHeader h(out.header);
  uint16_t version = h.fileVersion();
  if (version > kFileVersion) return kReadNewerVersion;
  if (version != kFileVersion) return kReadDamaged;
  if (h.checkWord() != ChartCheckWordOfHeader(out.header)) return kReadDamaged;

  out.timelineKind = IsTimelineKind(h.chartKind());
  if (out.timelineKind && !cur.take(kTimelineSize, out.timeline)) return kReadDamaged;
  if (!cur.take(h.devMode(), out.devMode) || !cur.take(h.devNames(), out.devNames))
    return kReadDamaged;

  const int16_t fixed[4] = {out.timelineKind ? kBarFixedSize : kBoxFixedSize, kCaptionFixedSize,
                            kPictureFixedSize, kEventFixedSize};
  int32_t counts[4] = {};
  for (int k = 0; k < 4; ++k) {
    uint32_t size = rdU32(out.header, kLists[k].bytesOff);
    if (!cur.take(size, out.lists[k])) return kReadDamaged;
    bool links = k == kBoxes && !out.timelineKind;
    if (!checkListBlock(cur.bytes() + out.lists[k].offset, size, kLists[k].tag, fixed[k], links,
                        counts[k]))
      return kReadDamaged;
  }
  // A chart without boxes keeps the 0 a new document starts with.
  int32_t source = h.sourceBox();
  if (source < -1 || source > std::max(counts[kBoxes] - 1, 0)) return kReadDamaged;

  for (int32_t i = 0; i < counts[kPictures]; ++i) {
    uint32_t n = 0;
    Span s;
    if (!cur.takeU32(n) || !cur.take(n, s)) return kReadDamaged;
    out.pictures.push_back(s);
  }
  return kReadOk;
}

// Matches a stored font name to a number; the field is rewritten only when the
// font was replaced, so a found name keeps its bytes exactly.
uint16_t matchFont(CharsField field, bool ask) {
  std::string name = field.str();
  std::string before = name;
  int n = MapFontName(name, ask);
  if (name != before) field = name;
  return static_cast<uint16_t>(n);
}

void freePictureList(ListHandle list) {
  if (!list) return;
  int32_t n = ListCount(list);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t buf[PictureRecord::kSize] = {};
    if (ListCopyOut(list, i, buf, PictureRecord::kSize) >= PictureRecord::kSize)
      MemFree(PictureRecord(buf).pictureData());
  }
  ListDestroy(list);
}

// The blocks a read allocates, freed together unless handed to the document.
struct ReadBlocks {
  MemHandle timeline = 0, devMode = 0, devNames = 0;
  ListHandle lists[4] = {};
  bool kept = false;
  ~ReadBlocks() {
    if (kept) return;
    MemFree(timeline);
    MemFree(devMode);
    MemFree(devNames);
    ListDestroy(lists[kBoxes]);
    ListDestroy(lists[kCaptions]);
    freePictureList(lists[kPictures]);
    ListDestroy(lists[kEvents]);
  }
};

MemHandle blockFrom(const uint8_t* src, uint32_t size, uint32_t allocSize) {
  MemHandle h = MemAlloc(allocSize);
  if (!h) return 0;
  std::memcpy(MemLock(h), src, size);
  MemUnlock(h);
  return h;
}

// ---- writing --------------------------------------------------------------

class FileWriter {
 public:
  explicit FileWriter(const std::string& path) : file_(path) { ok_ = file_.open(); }
  const FileFailure& failure() const { return file_.failure(); }
  void write(const void* p, size_t n) {
    if (ok_ && n) ok_ = file_.write(p, n);
  }
  void writeU32(uint32_t v) {
    uint8_t b[4];
    wrU32(b, 0, v);
    write(b, 4);
  }
  void writeBlock(MemHandle h, uint32_t n) {
    if (!n) return;
    const uint8_t* p = MemLock(h);
    if (p)
      write(p, n);
    else
      ok_ = false;
    MemUnlock(h);
  }
  bool opened() const { return ok_; }
  bool commit() { return ok_ && file_.commit(); }

 private:
  AtomicFile file_;
  bool ok_ = false;
};

void setFontName(CharsField field, int number) { field = FontNameOf(number); }

// A document without one of its lists is saved with an empty list of that
// kind, so that the file always reads back.
void emptyListBlock(uint8_t out[kListHeaderSize], const char* tag) {
  std::memset(out, 0, kListHeaderSize);
  InitListHeader(ListHeader(out), 0, tag);
}

uint32_t storedListSize(ListHandle list) { return list ? ListBytesUsed(list) : kListHeaderSize; }

}  // namespace

int16_t ChartFileType(const FileSpec& file, FileFailure* why) {
  std::string path = JoinPath(file);
  if (KindOfPath(path) == PathKind::Missing) return kFileNotFound;
  // A pipe, a device or a folder is refused without being read.
  FILE* f = OpenRegularFile(path, why);
  if (!f) return kFileRefused;
  uint8_t b[2];
  size_t n = std::fread(b, 1, 2, f);
  std::fclose(f);
  if (n < 2) return kFileNotChart;
  int16_t first = rdI16(b, 0);
  if (first == static_cast<int16_t>(kFileVersion) ||
      first == static_cast<int16_t>(kOlderFileVersion))
    return kFileIsChart;
  if (first == 0x4F4C) return kFileIsHandoff;
  return kFileNotChart;
}

int16_t ReadChartFile(const FileSpec& file) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kReadDamaged;
  std::string data;
  // A chart's blocks are sized by 32-bit fields; anything larger is not ours.
  if (!ReadWholeFile(JoinPath(file), data, kMaxChartFileBytes)) return kReadDamaged;
  if (data.size() >= 2 &&
      rdU16(reinterpret_cast<const uint8_t*>(data.data()), 0) == kOlderFileVersion)
    return ReadOlderChartData(data);
  CheckedFile cf;
  int16_t result = checkFile(data, cf);
  if (result != kReadOk) return result;
  ui().setBusyCursor(-1);

  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
  ReadBlocks blocks;
  if (cf.timelineKind) {
    blocks.timeline = blockFrom(bytes + cf.timeline.offset, kTimelineSize, kTimelineSize);
    if (!blocks.timeline) {
      ui().setBusyCursor(0);
      return kReadDamaged;
    }
  }
  // A setup block that cannot be kept is dropped; the printer settings then
  // fall back to the default printer.
  if (cf.devMode.size)
    blocks.devMode = blockFrom(bytes + cf.devMode.offset, cf.devMode.size, cf.devMode.size);
  if (cf.devNames.size)
    blocks.devNames = blockFrom(bytes + cf.devNames.offset, cf.devNames.size, cf.devNames.size);
  for (int k = 0; k < 4; ++k) {
    const Span& s = cf.lists[k];
    blocks.lists[k] = blockFrom(bytes + s.offset, s.size, s.size + kListReadSpare);
    if (!blocks.lists[k]) {
      ui().setBusyCursor(0);
      return kReadDamaged;
    }
  }

  ChartHeader h(cf.header);
  if (static_cast<uint32_t>(ListCount(blocks.lists[kPictures])) != h.pictureCount()) ui().beep(10);

  // Picture data: the handle field of a stored record means nothing here.
  {
    uint8_t* b = MemLock(blocks.lists[kPictures]);
    for (size_t i = 0; i < cf.pictures.size(); ++i) {
      uint8_t* rec = b + rdU32(b, kListHeaderSize + 4u * static_cast<uint32_t>(i));
      wrU32(rec, kPictureDataOff, 0);
      const Span& s = cf.pictures[i];
      if (s.size == 0) continue;
      MemHandle pic = blockFrom(bytes + s.offset, s.size, s.size);
      if (!pic)
        result = kReadPictureMemory;
      else
        wrU32(rec, kPictureDataOff, pic);
    }
    MemUnlock(blocks.lists[kPictures]);
  }

  // Fonts by name, now that the file is known to be sound.
  h.boxFontNumber() = matchFont(h.boxFontName(), true);
  h.captionFontNumber() = matchFont(h.captionFontName(), false);
  if (blocks.timeline) {
    TimelineHeader t(MemLock(blocks.timeline));
    t.legendFontNumber() = matchFont(t.legendFontName(), true);
    t.textFontNumber() = matchFont(t.textFontName(), true);
    MemUnlock(blocks.timeline);
    h.eventFontNumber() = matchFont(h.eventFontName(), true);
  }
  {
    uint8_t* b = MemLock(blocks.lists[kCaptions]);
    int32_t n = ListHeader(b).count();
    for (int32_t i = 0; i < n; ++i) {
      CaptionRecord c(b + rdU32(b, kListHeaderSize + 4u * static_cast<uint32_t>(i)));
      c.fontNumber() = matchFont(c.fontName(), true);
    }
    MemUnlock(blocks.lists[kCaptions]);
  }

  // Hand everything to the document, freeing what it replaces first.
  ListDestroy(doc.boxes());
  ListDestroy(doc.captions());
  freePictureList(doc.pictures());
  ListDestroy(doc.events());
  MemFree(doc.timeline());
  MemFree(doc.devMode());
  MemFree(doc.devNames());
  std::memcpy(doc.headerBytes(), cf.header, kHeaderSize);
  doc.devMode() = blocks.devMode;
  doc.devNames() = blocks.devNames;
  doc.boxes() = blocks.lists[kBoxes];
  doc.captions() = blocks.lists[kCaptions];
  doc.pictures() = blocks.lists[kPictures];
  doc.events() = blocks.lists[kEvents];
  doc.timeline() = blocks.timeline;
  blocks.kept = true;
  // Not stored: the highest level is read off the boxes again, as the hourglass
  // drags need it.
  int32_t top = 0;
  if (!cf.timelineKind) {
    ListBinding boxes(doc.boxes());
    for (int32_t i = 0; i < boxes.count(); ++i)
      if (uint8_t* p = boxes[i]) top = std::max<int32_t>(top, BoxRecord(p).generation());
  }
  doc.maxGeneration() = static_cast<uint16_t>(top);
  ui().setBusyCursor(0);
  return result;
}

int16_t WriteChartFile(const FileSpec& file, FileFailure* why) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kWriteFailed;
  // A file the reader would refuse is never written: nothing could open it.
  if (ChartFileBytes() > kMaxChartFileBytes) return kWriteTooLarge;
  FileWriter out(JoinPath(file));
  auto failed = [&] {
    if (why) *why = out.failure();
    return kWriteFailed;
  };
  if (!out.opened()) return failed();
  ui().setBusyCursor(-1);

  // Font names beside their numbers, in the document as in the file.
  {
    ListBinding captions(doc.captions());
    for (int32_t i = 0; i < captions.count(); ++i) {
      uint8_t* r = captions[i];
      if (!r) continue;
      CaptionRecord c(r);
      setFontName(c.fontName(), c.fontNumber());
    }
  }
  ListHandle lists[4] = {doc.boxes(), doc.captions(), doc.pictures(), doc.events()};
  for (int k = 0; k < 4; ++k)
    wrU32(doc.headerBytes(), kLists[k].bytesOff, storedListSize(lists[k]));
  doc.pictureCount() = static_cast<uint32_t>(ListCount(lists[kPictures]));
  doc.fileVersion() = kFileVersion;
  setFontName(doc.boxFontName(), doc.boxFontNumber());
  setFontName(doc.captionFontName(), doc.captionFontNumber());
  setFontName(doc.eventFontName(), doc.eventFontNumber());
  doc.checkWord() = ChartCheckWord(doc);

  uint32_t devModeSize = MemSize(doc.devMode()), devNamesSize = MemSize(doc.devNames());
  uint8_t header[kHeaderSize];
  std::memcpy(header, doc.headerBytes(), kHeaderSize);
  wrU32(header, 676, devModeSize);
  wrU32(header, 680, devNamesSize);
  std::memset(header + kHdrListHandles, 0, 16);
  out.write(header, kHeaderSize);

  bool timeline = IsTimelineKind(doc.chartKind());
  if (timeline) {
    uint8_t* tp = MemLock(doc.timeline());
    if (tp) {
      TimelineHeader t(tp);
      t.eventFontNumber() = doc.eventFontNumber();
      setFontName(t.legendFontName(), t.legendFontNumber());
      setFontName(t.textFontName(), t.textFontNumber());
      setFontName(t.eventFontName(), t.eventFontNumber());
      out.write(tp, kTimelineSize);
    } else {
      // A timeline kind always carries its header; keep the layout intact.
      uint8_t zero[kTimelineSize] = {};
      out.write(zero, kTimelineSize);
    }
    MemUnlock(doc.timeline());
  }
  out.writeBlock(doc.devMode(), devModeSize);
  out.writeBlock(doc.devNames(), devNamesSize);

  for (int k = 0; k < 4; ++k) {
    uint32_t used = ListBytesUsed(lists[k]);
    if (!lists[k]) {
      uint8_t empty[kListHeaderSize];
      emptyListBlock(empty, kLists[k].tag);
      out.write(empty, kListHeaderSize);
      continue;
    }
    if (k != kPictures) {
      out.writeBlock(lists[k], used);
      continue;
    }
    // The picture records hold handles in memory; the file gets 0 there.
    std::vector<uint8_t> copy(used);
    std::memcpy(copy.data(), MemLock(lists[k]), used);
    MemUnlock(lists[k]);
    int32_t n = rdI32(copy.data(), 16);
    for (int32_t i = 0; i < n; ++i) {
      uint32_t off = rdU32(copy.data(), kListHeaderSize + 4u * static_cast<uint32_t>(i));
      if (off && off + PictureRecord::kSize <= used) wrU32(copy.data(), off + kPictureDataOff, 0);
    }
    out.write(copy.data(), used);
  }
  {
    ListBinding pictures(lists[kPictures]);
    for (int32_t i = 0; i < pictures.count(); ++i) {
      uint8_t* r = pictures[i];
      if (!r) continue;
      MemHandle data = PictureRecord(r).pictureData();
      uint32_t n = MemSize(data);
      out.writeU32(n);
      out.writeBlock(data, n);
    }
  }
  bool ok = out.commit();
  ui().setBusyCursor(0);
  return ok ? kWriteOk : failed();
}

namespace {
// The file's bytes, counting `perPicture` more for each picture entry.
uint64_t storedBytes(ChartDocRef doc, uint64_t perPicture) {
  uint64_t size = kHeaderSize;
  if (IsTimelineKind(doc.chartKind())) size += kTimelineSize;
  size += MemSize(doc.devMode());
  size += MemSize(doc.devNames());
  size += storedListSize(doc.boxes());
  size += storedListSize(doc.captions());
  size += storedListSize(doc.pictures());
  size += storedListSize(doc.events());
  ListBinding pictures(doc.pictures());
  for (int32_t i = 0; i < pictures.count(); ++i)
    if (uint8_t* r = pictures[i]) size += perPicture + MemSize(PictureRecord(r).pictureData());
  return size;
}
}  // namespace

uint64_t ChartFileBytes() {
  ChartDocRef doc = CurrentDoc();
  return doc ? storedBytes(doc, 4) : 0;
}

uint32_t ChartFileSize() {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 0;
  const uint64_t size = storedBytes(doc, 0);
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

bool SaveChartFile(const FileSpec& file) {
  MemHandle handle = CurrentDocHandle();
  ChartDocRef doc = CurrentDoc();
  if (!doc) return false;
  FileFailure why;
  switch (WriteChartFile(file, &why)) {
    case kWriteOk: break;
    case kWriteTooLarge: ShowMessage(kMsgSaveTooLarge); return false;
    default: ShowWriteFailure(why); return false;
  }
  ChartFileOf(handle) = file;
  if (!FileSpecToBytes(file, doc.p)) std::memset(doc.p, 0, kFileSpecSize);
  doc.modified() = 0;
  doc.hasFile() = 1;
  return true;
}

void ShowChartFileMessage(int16_t result, bool fromFileType, const FileFailure* why) {
  if (fromFileType) {
    if (result == kFileRefused && why) ShowMessage(kMsgOpenRefused, FileFailureText(*why));
    if (result == kFileNotFound) ShowMessage(kMsgFileNotFound);
    if (result == kFileNotChart) ShowMessage(kMsgNotChartFile);
    return;
  }
  switch (result) {
    case kReadNewerVersion: ShowMessage(kMsgNewerVersion); break;
    case kReadPictureMemory: ShowMessage(kMsgPictureMemory); break;
    case kReadDamaged: ShowMessage(kMsgCannotOpen); break;
    default: break;
  }
}

}  // namespace q
