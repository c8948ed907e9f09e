#include "document/handoff_import.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "foundation/text.h"

namespace q {
namespace {

constexpr size_t kMaxLineLength = 1024;
constexpr uint32_t kMinFreeMemory = 150000;
// Asking the system for free memory costs a file read; every few hundred
// records is often enough to stop well before the 150000-byte floor.
constexpr int32_t kMemoryCheckEvery = 256;
constexpr int kColumnFieldsExamined = 20;
constexpr uint32_t kUnresolved = 0x80000000u;
constexpr uint32_t kIdentifierBits = 0x7FFFFFFFu;
constexpr uint32_t kLastPictureEntry = kImageBlockEntries - 1;

// --- lines ----------------------------------------------------------------

// Lines of the file held in memory: any run of CR, LF and NUL ends a line, so
// empty lines vanish; a line longer than 1024 characters is cut there and
// its rest read as the next line.
class LineReader {
 public:
  LineReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool next(std::string_view& line) {
    std::string_view all(reinterpret_cast<const char*>(data_), size_);
    size_t consumed = TextLineAt(all, pos_, line);
    pos_ += consumed;
    return consumed != 0 && !line.empty();
  }
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// --- columns --------------------------------------------------------------

enum Column {
  kTitle,
  kGen,
  kId,
  kStart,
  kStop,
  kSex,
  kNod,
  kNob,
  kParent,
  kSpouse,
  kSpouseA,
  kSequ,
  kLname,
  kFather,
  kMother,
  kRlink,
  kBold,
  kImage,
  kColumnCount
};
constexpr const char* kColumnNames[kColumnCount] = {
    "TITLE",  "GEN",     "ID",   "START", "STOP",   "SEX",    "NOD",   "NOB",  "PARENT",
    "SPOUSE", "SPOUSEA", "SEQU", "LNAME", "FATHER", "MOTHER", "RLINK", "BOLD", "IMAGE"};

struct Columns {
  int pos[kColumnCount];

  explicit Columns(std::string_view line) {
    for (int& p : pos) p = -1;
    // A name listed twice counts at its last position.
    for (int f = 0; f < kColumnFieldsExamined && HasField(line, f); ++f) {
      std::string name = GetField(line, f);
      for (int c = 0; c < kColumnCount; ++c)
        if (name == kColumnNames[c]) pos[c] = f;
    }
  }
  bool has(Column c) const { return pos[c] >= 0; }
  // A row is asked for several columns in turn: split() cuts it once, and
  // the fields come out as GetField would give them.
  void split(std::string_view line) {
    split_ = line;
    fields_.clear();
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i)
      if (i == line.size() || line[i] == '\t' || line[i] == '\r') {
        fields_.push_back(line.substr(start, i - start));
        start = i + 1;
      }
  }
  std::string_view view(std::string_view line, Column c) const {
    if (!has(c)) return {};
    if (line.data() != split_.data() || line.size() != split_.size())
      return GetFieldView(line, pos[c]);
    if (static_cast<size_t>(pos[c]) >= fields_.size()) return {};
    return fields_[pos[c]].substr(0, kMaxFieldLength);
  }
  std::string text(std::string_view line, Column c) const { return std::string(view(line, c)); }
  int16_t shortValue(std::string_view line, Column c) const { return ParseShort(view(line, c)); }
  uint32_t longValue(std::string_view line, Column c) const { return ParseLong(view(line, c)); }

 private:
  std::string_view split_;
  std::vector<std::string_view> fields_;
};

// --- header ---------------------------------------------------------------

struct HeaderValues {
  int16_t currentYear = 1997;
  int16_t minYear = 32767;
  int16_t maxYear = 0;
  int16_t defaultAge = 100;
  uint32_t home = 0;  // 0: no source person named
  bool hasMinYear = false, hasMaxYear = false;
};

uint16_t chartKindOf(std::string_view code) {
  static const std::pair<const char*, uint16_t> kinds[] = {
      {"PEDI", kPedigree},           {"PEDS", kPedigreeWithSiblings}, {"PED1", kSinglePagePedigree},
      {"DESC", kDescendant},         {"ALL1", kEnhancedHourglass},    {"TIME", kTimeline},
      {"TIMD", kTimelineDescendants}};
  for (const auto& [name, kind] : kinds)
    if (code == name) return kind;
  return 0;
}

// Applies the header lines up to and including STRT. False for a keyword the
// format does not know or a header that never ends.
bool readHeader(LineReader& reader, ChartDocRef doc, HeaderValues& h) {
  std::string_view line;
  while (reader.next(line)) {
    std::string key = GetField(line, 0);
    std::string value = GetField(line, 1);
    if (key == "LOGO" || key == "CMDS" || key == "NOTE") continue;
    if (key == "RUFF") {
      doc.rootName() = value;
    } else if (key == "TYPE") {
      if (uint16_t kind = chartKindOf(value)) doc.chartKind() = kind;
    } else if (key == "CURY") {
      h.currentYear = ParseShort(value);
    } else if (key == "MINY") {
      h.minYear = ParseShort(value);
      h.hasMinYear = true;
    } else if (key == "MAXY") {
      h.maxYear = ParseShort(value);
      h.hasMaxYear = true;
    } else if (key == "DAGE") {
      h.defaultAge = ParseShort(value);
    } else if (key == "HOME") {
      h.home = ParseLong(value);
    } else if (key == "STRT") {
      doc.startName() = value;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

int16_t clampYear(int32_t year) {
  return static_cast<int16_t>(year > 32767 ? 32767 : (year < -32768 ? -32768 : year));
}

bool createTimelineHeader(ChartDocRef doc, const HeaderValues& h) {
  MemFree(doc.timeline());
  doc.timeline() = 0;
  MemHandle th = MemAlloc(TimelineHeader::kSize);
  if (!th) return false;
  PreferencesRef pr = prefs().fields();
  TimelineHeader t(MemLock(th));
  t.x() = 10;
  t.y() = 2000;
  t.width() = 100;
  t.height() = 100;
  t.legendFontNumber() = pr.legendFontNumber();
  t.labelWidth() = 72;
  t.currentYear() = static_cast<uint16_t>(h.currentYear);
  t.defaultAge() = static_cast<uint16_t>(h.defaultAge);
  // The axis runs from MINY down to a decade to MAXY up to one; a year at
  // the top of the range stays there instead of wrapping.
  int32_t minYear = h.minYear, maxYear = h.maxYear;
  t.firstYear() = clampYear(minYear - minYear % 10);
  t.lastYear() = clampYear(maxYear % 10 != 0 ? maxYear + (10 - maxYear % 10) : maxYear);
  t.boldYearsEvery() = 100;
  t.yearLinesEvery() = 10;
  t.labelYearsEvery() = 50;
  t.gridEveryBars() = 5;
  t.barHeight() = pr.barHeight();
  t.barShadowDepth() = pr.barShadowDepth();
  t.textFontNumber() = pr.textFontNumber();
  t.textPointSize() = pr.textPointSize();
  t.legendPointSize() = pr.legendPointSize();
  MemUnlock(th);
  doc.timeline() = th;
  doc.orientation() = 1;
  return true;
}

// --- picture queue --------------------------------------------------------

std::map<MemHandle, ImageList>& imageLists() {
  static std::map<MemHandle, ImageList> lists;
  return lists;
}

void registerDestroyHook() {
  static const bool registered = [] {
    AddChartDocDestroyHook([](MemHandle doc) { ClearPendingImages(doc); });
    return true;
  }();
  (void)registered;
}

void putEntry(uint8_t* block, uint32_t entry, uint32_t key, MemHandle value) {
  wrU32(block, 8u * entry, key);
  wrU32(block, 8u * entry + 4, value);
}
uint32_t entryKey(const uint8_t* block, uint32_t entry) { return rdU32(block, 8u * entry); }
MemHandle entryValue(const uint8_t* block, uint32_t entry) { return rdU32(block, 8u * entry + 4); }

// Appends pictures to a document's queue in box order.
class ImageListWriter {
 public:
  ImageListWriter(MemHandle doc, std::string folder, const PictureFit& fit)
      : doc_(doc), folder_(std::move(folder)), fit_(fit) {}

  bool add(uint32_t boxIndex, std::string_view path) {
    MemHandle text = MemAlloc(static_cast<uint32_t>(path.size() + 1));
    if (!text) return false;
    std::memcpy(MemLock(text), path.data(), path.size());
    MemUnlock(text);
    if (!block_) {
      block_ = MemAlloc(kImageBlockSize);
      if (!block_) {
        MemFree(text);
        return false;
      }
      registerDestroyHook();
      imageLists()[doc_] = ImageList{block_, 0, folder_, fit_};
      entry_ = 0;
    } else if (entry_ == kLastPictureEntry) {
      MemHandle next = MemAlloc(kImageBlockSize);
      if (!next) {
        MemFree(text);
        return false;
      }
      putEntry(MemLock(block_), kLastPictureEntry, 0, next);
      MemUnlock(block_);
      block_ = next;
      entry_ = 0;
    }
    uint8_t* b = MemLock(block_);
    putEntry(b, entry_, boxIndex, text);
    putEntry(b, entry_ + 1, kImageListEnd, 0);
    MemUnlock(block_);
    ++entry_;
    ++count_;
    return true;
  }
  uint32_t count() const { return count_; }

 private:
  MemHandle doc_;
  std::string folder_;
  PictureFit fit_;
  MemHandle block_ = 0;
  uint32_t entry_ = 0;
  uint32_t count_ = 0;
};

// Moves the read position past a full block's link. False at the end marker
// (the queue is then freed) or when there is no queue.
bool settle(MemHandle doc) {
  auto it = imageLists().find(doc);
  if (it == imageLists().end()) return false;
  ImageList& l = it->second;
  for (;;) {
    uint8_t* b = MemLock(l.block);
    if (!b || l.imageCursor >= kImageBlockEntries) {
      MemUnlock(l.block);
      ClearPendingImages(doc);
      return false;
    }
    uint32_t key = entryKey(b, l.imageCursor);
    MemHandle value = entryValue(b, l.imageCursor);
    MemUnlock(l.block);
    if (key == kImageListEnd) {
      ClearPendingImages(doc);
      return false;
    }
    if (l.imageCursor < kLastPictureEntry) return true;
    MemFree(l.block);
    l.block = value;
    l.imageCursor = 0;
  }
}

// --- records --------------------------------------------------------------

struct ImportState {
  ChartDocRef doc;
  MemHandle docHandle = 0;
  ListHandle boxes = 0;
  Columns columns;
  HeaderValues header;
  int32_t added = 0;
  int32_t sourceFound = -1;
  std::vector<std::pair<int32_t, uint32_t>> needIds;  // (box, picture number)
};

bool storeTreeRecord(ImportState& s, std::string_view line, ImageListWriter& images) {
  const Columns& c = s.columns;
  PreferencesRef pr = prefs().fields();
  uint8_t scratch[BoxRecord::kSize] = {};
  BoxRecord box(scratch);
  box.x() = 1000;
  box.y() = 1000;
  box.width() = 10;
  box.height() = 10;
  // A missing or too small GEN puts the person on the top level rather than
  // on a level that does not exist.
  int32_t level = static_cast<int32_t>(c.shortValue(line, kGen)) - 1;
  box.generation() = static_cast<int16_t>(level < 0 ? 0 : level);
  box.relatedLink() = c.shortValue(line, kRlink);
  box.sequence() = c.shortValue(line, kSequ);
  box.spouseALink() = static_cast<int32_t>(c.longValue(line, kSpouseA) | kUnresolved);
  box.spouseLink() = static_cast<int32_t>(c.longValue(line, kSpouse) | kUnresolved);
  box.parentLink() = static_cast<int32_t>(c.longValue(line, kParent) | kUnresolved);
  box.motherLink() = static_cast<int32_t>(c.longValue(line, kMother) | kUnresolved);
  box.fatherLink() = static_cast<int32_t>(c.longValue(line, kFather) | kUnresolved);
  uint32_t id = c.longValue(line, kId);
  box.personId() = static_cast<int32_t>(id);
  box.borderColor() = 117;
  box.borderWidth() = pr.borderWidth();
  box.shadowColor() = 101;
  box.shadowDepth() = pr.shadowDepth();
  std::memcpy(box.lineStyle().p, s.doc.connectLine().p, LineStyleRef::kSize);
  TextStyleRef ts = box.textStyle();
  ts.fillColor() = 101;
  ts.otherTextColor() = 117;
  ts.firstTextColor() = 117;
  ts.firstPointSize() = pr.pointSize1();
  ts.otherPointSize() = pr.pointSize2();
  ts.centered() = s.doc.boxCentered();
  ts.firstLineBold() = static_cast<uint32_t>(static_cast<int32_t>(c.shortValue(line, kBold)));

  std::string title = c.text(line, kTitle);
  for (char& ch : title)
    if (static_cast<uint8_t>(ch) == 0xC2) ch = '\r';

  int32_t index = s.added;
  std::string_view image = c.view(line, kImage);
  if (!image.empty()) {
    if (!images.add(static_cast<uint32_t>(index), image)) return false;
    if (id == 0) s.needIds.emplace_back(index, images.count());
  }
  if (!ListPut(s.boxes, index, scratch, BoxRecord::kSize, title.c_str())) return false;
  // Each box naming the source person takes the role in turn, so with
  // duplicate identifiers the last one holds it.
  if (s.header.home != 0 && id == s.header.home) {
    s.sourceFound = index;
    s.doc.sourceBox() = index;
  }
  if (box.generation() >= static_cast<int16_t>(s.doc.maxGeneration()))
    s.doc.maxGeneration() = static_cast<uint16_t>(box.generation());
  return true;
}

bool storeBarRecord(ImportState& s, std::string_view line) {
  const Columns& c = s.columns;
  uint8_t scratch[TimelineBarRecord::kSize] = {};
  TimelineBarRecord bar(scratch);
  bar.x() = 1000;
  bar.y() = 1000;
  bar.width() = 10;
  bar.height() = 10;
  bar.pointSize() = 9;
  bar.barBorderColor() = 1;
  bar.barShadowColor() = 101;
  bar.shadowDepth() = 2;
  bar.barFillColor() = 102;
  bar.barTextColor() = 117;
  if (c.has(kBold))
    bar.bold() = static_cast<uint32_t>(static_cast<int32_t>(c.shortValue(line, kBold)));
  if (c.has(kRlink)) bar.relatedLink() = c.longValue(line, kRlink);
  if (c.has(kSequ)) bar.sequence() = c.longValue(line, kSequ);
  if (c.has(kLname)) bar.lastNameRank() = c.longValue(line, kLname);
  if (c.has(kStart)) bar.startYear() = c.shortValue(line, kStart);
  if (c.has(kStop)) bar.stopYear() = c.shortValue(line, kStop);
  if (c.has(kSex)) {
    std::string_view sex = c.view(line, kSex);
    bar.sex() = sex.empty() ? 0 : static_cast<uint8_t>(sex[0]);
  }
  if (c.has(kNod)) bar.nod() = c.shortValue(line, kNod);
  if (c.has(kNob)) bar.nob() = c.shortValue(line, kNob);
  if (c.has(kGen)) bar.generation() = c.shortValue(line, kGen);
  std::string title = c.text(line, kTitle);
  return ListPut(s.boxes, s.added, scratch, TimelineBarRecord::kSize, title.c_str());
}

// Turns the identifiers in the five links into box indexes: the first other
// box (in index order) with that identifier, -1 when there is none or the
// identifier is 0. Boxes that got an identifier only for their picture are
// given it afterwards, so that no link can reach them by accident.
void resolveLinks(ImportState& s) {
  struct Owners {
    int32_t first = -1, second = -1;
  };
  ListBinding bound(s.boxes);
  int32_t n = bound.count();
  std::unordered_map<uint32_t, Owners> owners;
  owners.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    int32_t id = BoxRecord(bound[i]).personId();
    if (id < 1) continue;
    Owners& o = owners[static_cast<uint32_t>(id)];
    if (o.first < 0)
      o.first = i;
    else if (o.second < 0)
      o.second = i;
  }
  auto resolve = [&](LeField<int32_t> link, int32_t self) {
    uint32_t v = static_cast<uint32_t>(link.get());
    if (!(v & kUnresolved)) return;
    int32_t target = -1;
    auto it = owners.find(v & kIdentifierBits);
    if (it != owners.end())
      target = it->second.first != self ? it->second.first : it->second.second;
    link = target;
  };
  for (int32_t i = 0; i < n; ++i) {
    BoxRecord box(bound[i]);
    resolve(box.parentLink(), i);
    resolve(box.spouseLink(), i);
    resolve(box.spouseALink(), i);
    resolve(box.fatherLink(), i);
    resolve(box.motherLink(), i);
  }
  for (const auto& [index, pictureNumber] : s.needIds) {
    uint32_t id = pictureNumber;
    while (owners.count(id)) ++id;
    owners[id].first = index;
    BoxRecord(bound[index]).personId() = static_cast<int32_t>(id);
  }
}

// The folder that relative picture paths start from, made absolute so that
// a later change of the working folder does not lose the pictures.
std::string folderOf(const FileSpec& file) {
  std::string folder = file.directory.empty() ? std::string(".") : file.directory;
  if (file.windowsStyle) return folder;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute.lexically_normal().string();
}

// The span takes in every dated bar: a file without MINY or MAXY (or with
// values that leave people out) would otherwise keep the 32767..0 defaults
// and show no scale. A bar of 0 and 0 has no years and counts for nothing.
void fitSpanToBars(ImportState& s) {
  int32_t first = INT32_MAX, last = INT32_MIN;
  {
    ListBinding bound(s.boxes);
    for (int32_t i = 0; i < bound.count(); ++i) {
      if (!bound[i]) continue;
      TimelineBarRecord bar(bound[i]);
      if (bar.startYear() == 0 && bar.stopYear() == 0) continue;
      first = std::min<int32_t>(first, bar.startYear());
      last = std::max<int32_t>(last, bar.stopYear());
    }
  }
  const HeaderValues& h = s.header;
  int32_t minYear = h.minYear, maxYear = h.maxYear;
  if (first <= last) {
    minYear = h.hasMinYear ? std::min<int32_t>(minYear, first) : first;
    maxYear = h.hasMaxYear ? std::max<int32_t>(maxYear, last) : last;
  }
  if (minYear > maxYear) return;  // nothing dated and no span given
  TimelineHeader t(MemLock(s.doc.timeline()));
  // Down to a decade; for years before Christ that is away from zero, or
  // the earliest bar would start before the scale.
  t.firstYear() = clampYear(minYear - (minYear % 10 + 10) % 10);
  t.lastYear() = clampYear(maxYear % 10 != 0 ? maxYear + (10 - maxYear % 10) : maxYear);
  MemUnlock(s.doc.timeline());
}

int16_t importData(const uint8_t* data, size_t size, MemHandle docHandle, ChartDocRef doc,
                   const FileSpec& file, const PictureFit& fit) {
  doc.chartKind() = 0;
  doc.sourceBox() = 0;
  LineReader reader(data, size);
  HeaderValues header;
  if (!readHeader(reader, doc, header) || doc.chartKind() == 0) return kImportBadFile;
  std::string_view line;
  if (!reader.next(line)) return kImportBadFile;
  ImportState s{doc, docHandle, doc.boxes(), Columns(line), header, 0, -1, {}};

  // Count the people first so that the list grows once, not per record.
  LineReader probe = reader;
  int64_t people = 0;
  while (probe.next(line)) ++people;
  if (people == 0) return kImportBadFile;
  bool timeline = IsTimelineKind(doc.chartKind());
  int16_t fixed = timeline ? TimelineBarRecord::kSize : BoxRecord::kSize;
  uint64_t room = static_cast<uint64_t>(people) * (fixed + 1) + reader.remaining();
  if (people > INT32_MAX || room > 0xFFFFFFFFull ||
      !ListReserve(s.boxes, static_cast<int32_t>(people), static_cast<uint32_t>(room)))
    return kImportNoMemory;

  if (timeline) {
    if (!createTimelineHeader(doc, header)) return kImportNoMemory;
  } else {
    MemFree(doc.timeline());
    doc.timeline() = 0;
  }
  doc.maxGeneration() = 0;
  ImageListWriter images(docHandle, folderOf(file), fit);
  while (reader.next(line)) {
    if (s.added % kMemoryCheckEvery == 0 && MemFreeSpace() < kMinFreeMemory) return kImportNoMemory;
    s.columns.split(line);
    bool stored = timeline ? storeBarRecord(s, line) : storeTreeRecord(s, line, images);
    if (!stored) return kImportNoMemory;
    ++s.added;
  }
  if (!timeline) resolveLinks(s);
  if (timeline) fitSpanToBars(s);
  return kImportOk;
}

// The checks and clean-up every import shares; `read` hands the bytes to
// the import proper.
template <class Read>
int16_t importWith(const FileSpec& file, const PictureFit& fit, Read read) {
  MemHandle docHandle = CurrentDocHandle();
  ChartDocRef doc = CurrentDoc();
  // The caller prepares an empty document; anything else is not ours to fill.
  if (!doc || !doc.boxes() || ListCount(doc.boxes()) != 0) return kImportBadFile;
  ClearPendingImages(docHandle);
  BusyCursor busy;
  int16_t result = read([&](const uint8_t* data, size_t size) {
    return importData(data, size, docHandle, doc, file, fit);
  });
  if (result != kImportOk) ClearPendingImages(docHandle);
  return result;
}

}  // namespace

int16_t ImportHandoffFile(const FileSpec& file) {
  return importWith(file, PictureFit{}, [&](auto import) -> int16_t {
    std::string path = JoinPath(file);
    // A pipe or a device is refused rather than read (it could block for ever).
    FILE* f = path.empty() ? nullptr : OpenRegularFile(path);
    if (!f) return kImportBadFile;
    uint64_t size = FileByteSize(path);
    if (size >= 0xFFFFFFFFull) {
      std::fclose(f);
      return kImportNoMemory;
    }
    // One byte more than the file so that an empty file still gets a block.
    MemHandle buffer = MemAlloc(static_cast<uint32_t>(size + 1));
    if (!buffer) {
      std::fclose(f);
      return kImportNoMemory;
    }
    uint8_t* data = MemLock(buffer);
    size_t got = std::fread(data, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    int16_t result = import(data, got);
    MemUnlock(buffer);
    MemFree(buffer);
    return result;
  });
}

int16_t ImportHandoffBytes(std::string_view bytes, const FileSpec& location,
                           const PictureFit& fit) {
  return importWith(location, fit, [&](auto import) {
    return import(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  });
}

ImageList* PendingImages(MemHandle doc) {
  auto it = imageLists().find(doc);
  return it == imageLists().end() ? nullptr : &it->second;
}

void ClearPendingImages(MemHandle doc) {
  auto it = imageLists().find(doc);
  if (it == imageLists().end()) return;
  MemHandle block = it->second.block;
  uint32_t i = it->second.imageCursor;
  imageLists().erase(it);
  while (block) {
    uint8_t* b = MemLock(block);
    MemHandle next = 0;
    for (; b && i < kImageBlockEntries; ++i) {
      uint32_t key = entryKey(b, i);
      if (key == kImageListEnd) break;
      if (i == kLastPictureEntry) {
        next = entryValue(b, i);
        break;
      }
      MemFree(entryValue(b, i));
    }
    MemUnlock(block);
    MemFree(block);
    block = next;
    i = 0;
  }
}

bool PeekPendingImage(MemHandle doc, int32_t& boxIndex, std::string& path) {
  if (!settle(doc)) return false;
  ImageList& l = imageLists()[doc];
  uint8_t* b = MemLock(l.block);
  boxIndex = static_cast<int32_t>(entryKey(b, l.imageCursor));
  MemHandle text = entryValue(b, l.imageCursor);
  MemUnlock(l.block);
  path.clear();
  if (uint8_t* t = MemLock(text)) {
    const char* c = reinterpret_cast<const char*>(t);
    path.assign(c, strnlen(c, MemSize(text)));
    MemUnlock(text);
  }
  return true;
}

void PopPendingImage(MemHandle doc) {
  if (!settle(doc)) return;
  ImageList& l = imageLists()[doc];
  uint8_t* b = MemLock(l.block);
  MemFree(entryValue(b, l.imageCursor));
  putEntry(b, l.imageCursor, entryKey(b, l.imageCursor), 0);
  MemUnlock(l.block);
  ++l.imageCursor;
  settle(doc);
}

std::string ResolveImagePath(std::string_view folder, std::string_view path) {
  if (path.empty()) return {};
  bool windowsAbsolute = path[0] == '\\' || (path.size() >= 2 && path[1] == ':');
  if (path[0] == '/' || windowsAbsolute) return std::string(path);
  std::string relative(path);
  for (char& ch : relative)
    if (ch == '\\') ch = '/';
  return folder.empty() ? relative : JoinDirName(folder, relative);
}

}  // namespace q
