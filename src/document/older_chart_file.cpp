#include "document/older_chart_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/chart_doc.h"
#include "document/chart_file.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/ports.h"
#include "foundation/record_list.h"
#include "print/printer_settings.h"
#include "render/font_table.h"
#include "render/render_pass.h"
#include "tree/adjust.h"

namespace q {
namespace {

// Old header fields.
constexpr size_t kOldPedigreeFlag = 8, kOldBoxCount = 10, kOldCaptionCount = 12,
                 kOldPictureCount = 14, kOldOrientation = 20, kOldDescendantFlag = 22,
                 kOldTrim = 24, kOldFrameOutside = 28, kOldFrameInside = 30, kOldVariant = 34,
                 kOldBoxFont = 94, kOldCaptionFont = 138, kOldSkipSizes = 255, kOldSkipStart = 259;
constexpr uint16_t kLaterVariant = 20;

constexpr size_t kOldBoxSize = 46, kOldCaptionSize = 96, kOldPictureSize = 32;
constexpr size_t kOldCaptionFontOff = 12, kOldCaptionFontEnd = 50;

constexpr uint16_t kNoFill = 102, kBlack = 117, kShadowGrey = 101;

// Where one old record lies in the file: its fixed part, then its text (the
// text's bytes without the carriage return that ends it) or picture data.
struct OldRecord {
  size_t fixed = 0;
  size_t body = 0;
  size_t bodySize = 0;
};

struct OldLayout {
  std::vector<OldRecord> boxes, captions, pictures;
};

class Reader {
 public:
  explicit Reader(std::string_view d) : d_(d) {}
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(d_.data()); }
  size_t size() const { return d_.size(); }
  int16_t i16(size_t off) const { return rdI16(bytes(), off); }
  uint16_t u16(size_t off) const { return rdU16(bytes(), off); }
  // Zero-terminated text within [off, end).
  std::string cstr(size_t off, size_t end) const {
    std::string_view s = d_.substr(off, end - off);
    return std::string(s.substr(0, s.find('\0')));
  }

 private:
  std::string_view d_;
};

// A text record: the fixed part, then the bytes up to a carriage return,
// which must lie inside the file. The converted record (fixed part, text and
// its zero byte) has to fit a record's 16-bit length.
bool takeTextRecord(const Reader& r, size_t& pos, size_t fixedSize, size_t newFixed,
                    OldRecord& out) {
  if (fixedSize > r.size() - pos) return false;
  out.fixed = pos;
  out.body = pos + fixedSize;
  const void* cr = std::memchr(r.bytes() + out.body, 13, r.size() - out.body);
  if (!cr) return false;
  out.bodySize = static_cast<size_t>(static_cast<const uint8_t*>(cr) - r.bytes()) - out.body;
  if (newFixed + out.bodySize + 1 > static_cast<size_t>(kMaxRecordLength)) return false;
  pos = out.body + out.bodySize + 1;
  return true;
}

// Checks the whole file and finds every record; false for a damaged file.
bool layoutOf(const Reader& r, OldLayout& out) {
  if (r.size() < kOlderHeaderSize || r.u16(0) != kOlderFileVersion) return false;
  int16_t counts[3] = {r.i16(kOldBoxCount), r.i16(kOldCaptionCount), r.i16(kOldPictureCount)};
  for (int16_t n : counts)
    if (n < 0) return false;
  size_t pos = kOldSkipStart + size_t{r.u16(kOldSkipSizes)} + r.u16(kOldSkipSizes + 2);
  if (pos > r.size()) return false;

  out.boxes.resize(static_cast<size_t>(counts[0]));
  for (OldRecord& rec : out.boxes)
    if (!takeTextRecord(r, pos, kOldBoxSize, kBoxFixedSize, rec)) return false;
  out.captions.resize(static_cast<size_t>(counts[1]));
  for (OldRecord& rec : out.captions)
    if (!takeTextRecord(r, pos, kOldCaptionSize, kCaptionFixedSize, rec)) return false;
  out.pictures.resize(static_cast<size_t>(counts[2]));
  for (OldRecord& rec : out.pictures) {
    if (kOldPictureSize > r.size() - pos) return false;
    rec.fixed = pos;
    rec.body = pos + kOldPictureSize;
    rec.bodySize = size_t{r.u16(pos + 22)} | (size_t{r.u16(pos + 24)} << 16);
    if (rec.bodySize > r.size() - rec.body) return false;
    pos = rec.body + rec.bodySize;
  }

  // Links are 1-based box numbers; one naming no box would send the line
  // routing outside the list.
  const int32_t boxCount = counts[0];
  for (const OldRecord& rec : out.boxes) {
    int32_t parent = r.i16(rec.fixed + 16), spouse = r.i16(rec.fixed + 18);
    if (parent < 0 || parent > boxCount || spouse < 0 || spouse > boxCount) return false;
  }
  return true;
}

// The text of an old record: a tab breaks the line, an empty text is a space.
std::string oldText(const Reader& r, const OldRecord& rec) {
  std::string t(reinterpret_cast<const char*>(r.bytes() + rec.body), rec.bodySize);
  // A zero byte would end the stored text early; the old program never
  // wrote one, so the text ends there too.
  t.resize(std::strlen(t.c_str()));
  std::replace(t.begin(), t.end(), '\t', '\r');
  if (t.empty()) t = " ";
  return t;
}

// Border and fill of a box or caption from its old colour index. The later
// variant fills with the colour and draws a black border; the earlier one
// draws the border in the colour and does not fill. An index the table does
// not have gives a plain black border without fill.
void oldColors(int16_t index, bool laterVariant, uint16_t& border, uint16_t& fill) {
  uint16_t code = 0;
  if (!OlderColorCode(index, code)) {
    border = kBlack;
    fill = kNoFill;
  } else if (laterVariant) {
    border = kBlack;
    fill = code;
  } else {
    border = code;
    fill = kNoFill;
  }
}

uint16_t shadowDepthOf(uint16_t flags) { return flags & 7u; }
uint16_t shadowColorOf(uint16_t flags) { return (flags & 0x8u) ? kShadowGrey : kBlack; }
int16_t borderWidthOf(uint16_t flags) { return (flags & 0x100u) ? 1 : -1; }

void convertFrame(uint16_t flags, FrameLineRef line) {
  line.width() = (flags & 0x80u) ? static_cast<int16_t>(flags & 7u) : int16_t{-1};
  wrU16(line.p, 2, 0);
  line.color() = (flags & 0x8u) ? kShadowGrey : kBlack;
  line.cornerStyle() = static_cast<uint16_t>((flags >> 4) & 7u);
  line.cornersOnly() = (flags & 0x800u) ? 1u : 0u;
}

void convertBox(const Reader& r, const OldRecord& rec, int32_t index, bool laterVariant,
                BoxRecord box) {
  const size_t o = rec.fixed;
  box.x() = r.i16(o);
  box.y() = r.i16(o + 2);
  box.width() = r.i16(o + 4);
  box.height() = r.i16(o + 6);
  uint16_t border = 0, fill = 0;
  oldColors(r.i16(o + 8), laterVariant, border, fill);
  box.borderColor() = border;
  box.textStyle().fillColor() = fill;
  const uint16_t flags = r.u16(o + 10);
  box.borderWidth() = borderWidthOf(flags);
  box.shadowColor() = shadowColorOf(flags);
  box.shadowDepth() = shadowDepthOf(flags);
  box.lineShape() = static_cast<uint16_t>((flags >> 9) & 3u);
  box.lineStyle().width() = static_cast<uint16_t>((flags >> 12) & 7u);
  box.lineStyle().color() = (flags & 0x8000u) ? kShadowGrey : kBlack;
  box.lineStyle().pattern() = 0;
  box.lineStyle().endMark() = 0;
  box.personId() = index;
  box.relatedLink() = 0;
  box.generation() = r.i16(o + 12);
  box.sequence() = r.i16(o + 14);
  box.parentLink() = r.i16(o + 16) - 1;
  box.spouseLink() = r.i16(o + 18) - 1;
  box.spouseALink() = -1;
  box.fatherLink() = -1;
  box.motherLink() = -1;
  TextStyleRef ts = box.textStyle();
  ts.otherTextColor() = kBlack;
  ts.firstTextColor() = kBlack;
  ts.otherPointSize() = static_cast<uint16_t>(r.i16(o + 20));
  ts.firstPointSize() = static_cast<uint16_t>(r.i16(o + 22));
  ts.firstLineBold() = static_cast<uint32_t>(static_cast<int32_t>(r.i16(o + 24)));
}

void convertCaption(const Reader& r, const OldRecord& rec, bool laterVariant, CaptionRecord cap) {
  const size_t o = rec.fixed;
  cap.x() = r.i16(o);
  cap.y() = r.i16(o + 2);
  cap.width() = r.i16(o + 4);
  cap.height() = r.i16(o + 6);
  uint16_t border = 0, fill = 0;
  oldColors(r.i16(o + 8), laterVariant, border, fill);
  cap.borderColor() = border;
  cap.textStyle().fillColor() = fill;
  const uint16_t flags = r.u16(o + 10);
  cap.borderWidth() = borderWidthOf(flags);
  cap.shadowColor() = shadowColorOf(flags);
  cap.shadowDepth() = static_cast<int16_t>(shadowDepthOf(flags));
  // The name is matched to a number once the whole file is known sound.
  cap.fontName() = r.cstr(o + kOldCaptionFontOff, o + kOldCaptionFontEnd);
  cap.pointerSide() = 0;
  cap.pointerWidth() = 1;
  cap.pointerColor() = kBlack;
  wrU16(cap.p, 36, 0);
  cap.pointerEnd() = 0;
  TextStyleRef ts = cap.textStyle();
  ts.otherTextColor() = kBlack;
  ts.firstTextColor() = kBlack;
  const uint16_t size = static_cast<uint16_t>(r.i16(o + 50));
  ts.otherPointSize() = size;
  ts.firstPointSize() = size;
  ts.firstLineBold() = static_cast<uint32_t>(static_cast<int32_t>(r.i16(o + 52)));
  ts.centered() = static_cast<uint32_t>(static_cast<int32_t>(r.i16(o + 54)));
}

void convertPicture(const Reader& r, const OldRecord& rec, PictureRecord pic) {
  const size_t o = rec.fixed;
  pic.x() = r.i16(o);
  pic.y() = r.i16(o + 2);
  pic.width() = r.i16(o + 4);
  pic.height() = r.i16(o + 6);
  const uint16_t flags = r.u16(o + 12);
  pic.borderColor() = kBlack;
  pic.borderWidth() = borderWidthOf(flags);
  pic.shadowColor() = shadowColorOf(flags);
  pic.shadowDepth() = static_cast<int16_t>(shadowDepthOf(flags));
  pic.cornerStyle() = r.u16(o + 14);
  pic.onTop() = r.u16(o + 16);
}

void freePictures(ListHandle list) {
  int32_t n = ListCount(list);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t buf[PictureRecord::kSize] = {};
    if (ListCopyOut(list, i, buf, PictureRecord::kSize) >= PictureRecord::kSize)
      MemFree(PictureRecord(buf).pictureData());
  }
}

// The lists a conversion builds, freed together unless handed over.
struct NewLists {
  ListHandle boxes = 0, captions = 0, pictures = 0, events = 0;
  bool kept = false;
  bool made() const { return boxes && captions && pictures && events; }
  ~NewLists() {
    if (kept) return;
    ListDestroy(boxes);
    ListDestroy(captions);
    freePictures(pictures);
    ListDestroy(pictures);
    ListDestroy(events);
  }
};

uint16_t matchFont(CharsField field, std::string name, bool ask) {
  int n = MapFontName(name, ask);
  field = name;
  return static_cast<uint16_t>(n);
}

// Old pedigree charts link each box to its child; the current layout links a
// person to the father and mother boxes instead.
void turnPedigreeLinks(ListHandle boxes) {
  ListBinding list(boxes);
  for (int32_t b = 0; b < list.count(); ++b) {
    BoxRecord box(list[b]);
    int32_t p = box.parentLink();
    if (p < 0) continue;
    box.parentLink() = -1;
    BoxRecord parent(list[p]);
    if (parent.fatherLink() < 0)
      parent.fatherLink() = b;
    else
      parent.motherLink() = b;
  }
}

uint16_t orientationOf(int16_t old) { return old >= 0 && old <= 2 ? old + 1 : 1; }

uint16_t trimModeOf(int16_t old) {
  switch (old) {
    case 2: return 3;   // Justify
    case 3: return 4;   // Uniform
    case 4: return 2;   // by generation level
    default: return 1;  // Each
  }
}

}  // namespace

bool OlderColorCode(int index, uint16_t& code) {
  static constexpr uint16_t kTable[16] = {12, 61, 37, 38, 35, 30, 47, 44,
                                          11, 72, 59, 71, 35, 41, 69, 22};
  if (index < 0 || index > 15) return false;
  code = kTable[index];
  return true;
}

int16_t ReadOlderChartFile(const FileSpec& file) {
  std::string data;
  if (!ReadWholeFile(JoinPath(file), data, 0xFFFFFFFFu)) return kReadDamaged;
  return ReadOlderChartData(data);
}

int16_t ReadOlderChartData(std::string_view data) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return kReadDamaged;
  Reader r(data);
  OldLayout old;
  if (!layoutOf(r, old)) return kReadDamaged;
  BusyCursor busy;

  const bool laterVariant = r.u16(kOldVariant) == kLaterVariant;
  NewLists lists;
  lists.boxes = ListCreate(100, 1000, "BOXS");
  lists.captions = ListCreate(10, 1000, "CAPS");
  lists.pictures = ListCreate(10, 1000, "PICT");
  lists.events = ListCreate(10, 1000, "EVEN");
  if (!lists.made()) return kReadDamaged;

  int32_t maxGeneration = 0;
  for (size_t i = 0; i < old.boxes.size(); ++i) {
    uint8_t rec[BoxRecord::kSize] = {};
    BoxRecord box(rec);
    convertBox(r, old.boxes[i], static_cast<int32_t>(i), laterVariant, box);
    maxGeneration = std::max<int32_t>(maxGeneration, box.generation());
    std::string text = oldText(r, old.boxes[i]);
    if (!ListPut(lists.boxes, static_cast<int32_t>(i), rec, BoxRecord::kSize, text.c_str()))
      return kReadDamaged;
  }

  uint16_t kind = kDescendant;
  if (r.i16(kOldPedigreeFlag) != 0)
    kind = kPedigree;
  else if (r.i16(kOldDescendantFlag) != 0)
    kind = kDescendant;
  else if (old.boxes.size() >= 2) {
    int16_t seq = r.i16(old.boxes[1].fixed + 14);
    kind = seq == 1 || seq == 2 ? kPedigree : kDescendant;
  }
  if (kind == kPedigree) turnPedigreeLinks(lists.boxes);

  for (size_t i = 0; i < old.captions.size(); ++i) {
    uint8_t rec[CaptionRecord::kSize] = {};
    convertCaption(r, old.captions[i], laterVariant, CaptionRecord(rec));
    std::string text = oldText(r, old.captions[i]);
    if (!ListPut(lists.captions, static_cast<int32_t>(i), rec, CaptionRecord::kSize, text.c_str()))
      return kReadDamaged;
  }

  // Pictures last: one that cannot be kept ends them, and the chart opens
  // with those read so far.
  int16_t result = kReadOk;
  for (size_t i = 0; i < old.pictures.size(); ++i) {
    const OldRecord& o = old.pictures[i];
    MemHandle picData = 0;
    if (o.bodySize) {
      picData = MemAlloc(static_cast<uint32_t>(o.bodySize));
      if (!picData) {
        result = kReadPictureMemory;
        break;
      }
      std::memcpy(MemLock(picData), r.bytes() + o.body, o.bodySize);
      MemUnlock(picData);
    }
    uint8_t rec[PictureRecord::kSize] = {};
    PictureRecord pic(rec);
    convertPicture(r, o, pic);
    pic.pictureData() = picData;
    if (!ListPut(lists.pictures, static_cast<int32_t>(i), rec, PictureRecord::kSize, nullptr)) {
      MemFree(picData);
      result = kReadPictureMemory;
      break;
    }
  }

  // The file is sound: from here on the document changes.
  ListDestroy(doc.boxes());
  ListDestroy(doc.captions());
  freePictures(doc.pictures());
  ListDestroy(doc.pictures());
  ListDestroy(doc.events());
  MemFree(doc.timeline());
  MemFree(doc.devMode());
  MemFree(doc.devNames());
  doc.timeline() = 0;
  // The old format names no printer: the chart takes the default one.
  doc.devMode() = 0;
  doc.devNames() = 0;
  InitChartDoc(doc, prefs());
  wrU16(doc.headerBytes(), kHdrUnusedOption, 0);

  doc.boxFontNumber() = matchFont(doc.boxFontName(), r.cstr(kOldBoxFont, kOldCaptionFont), true);
  doc.captionFontNumber() =
      matchFont(doc.captionFontName(), r.cstr(kOldCaptionFont, kOldSkipSizes), false);
  convertFrame(r.u16(kOldFrameOutside), doc.frameOutside());
  convertFrame(r.u16(kOldFrameInside), doc.frameInside());
  doc.sourceBox() = 0;
  doc.orientation() = orientationOf(r.i16(kOldOrientation));
  doc.trimMode() = trimModeOf(r.i16(kOldTrim));
  doc.chartKind() = kind;
  // The old format keeps no drag mode; Single is what a new chart starts with.
  doc.dragMode() = 1;
  doc.maxGeneration() = static_cast<uint16_t>(maxGeneration);
  // Nor colour groups: the tree groups of the preferences stand in, so that
  // the Color Groups dialog has groups to show.
  PreferencesRef pr = prefs().fields();
  doc.colorGroupCount() = pr.treeGroupCount();
  for (int g = 0; g < 6; ++g) CopyValue(doc.colorGroups(g), pr.treeGroups(g));

  {
    ListBinding caps(lists.captions);
    for (int32_t i = 0; i < caps.count(); ++i) {
      CaptionRecord c(caps[i]);
      c.fontNumber() = matchFont(c.fontName(), c.fontName().str(), true);
    }
  }
  doc.boxes() = lists.boxes;
  doc.captions() = lists.captions;
  doc.pictures() = lists.pictures;
  doc.events() = lists.events;
  lists.kept = true;

  // Old records carry no measured text: size them on the chart's printer,
  // then trim them by the chart's mode and route the lines again.
  if (InitPrinterSettings(PrinterBlockOf(doc))) CompleteChartPrinter(doc);
  doc.pagesAcross() = 1;
  doc.pagesDown() = 1;
  MeasureChart();
  if (!IsTimelineKind(doc.chartKind())) ApplyTrim();
  doc.modified() = result == kReadOk ? 1 : 0;
  return result;
}

}  // namespace q
