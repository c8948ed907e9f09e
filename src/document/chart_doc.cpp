/*
 * Creates, fills, switches and destroys chart documents, each a memory block reached through a
 * handle. At most one handle is current, and its block is kept locked so that the accessors
 * CurrentDoc hands out keep a fixed address. File locations sit in a map beside the blocks, keyed
 * by the same handles. On destruction, registered callbacks let other modules release what they
 * hold for a document before its block goes.
 */
#include "document/chart_doc.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "document/preferences.h"
#include "foundation/string_table.h"

namespace q {
namespace {

// While non-zero, this stands for one held lock; change it only through SetCurrentDoc, which keeps
// the locks balanced.
MemHandle g_current = 0;
std::function<void(uint32_t)> g_releaseReferenceDC;
std::function<void(MemHandle)> g_releaseUndo;

// Built on the first call, so a hook can be registered even during another file's static
// initialisation.
std::vector<std::function<void(MemHandle)>>& destroyHooks() {
  static std::vector<std::function<void(MemHandle)>> hooks;
  return hooks;
}

// A map keeps references to its entries valid while other documents come and go, which ChartFileOf
// relies on.
std::map<MemHandle, FileSpec>& chartFiles() {
  static std::map<MemHandle, FileSpec> files;
  return files;
}

// Each full record refers to a picture block of its own, so these are freed while the list can
// still be read. An entry that yields less than a full record is skipped.
void destroyPictureList(ListHandle list) {
  if (!list) return;
  int32_t n = ListCount(list);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t buf[PictureRecord::kSize] = {};
    if (ListCopyOut(list, i, buf, PictureRecord::kSize) >= PictureRecord::kSize)
      MemFree(PictureRecord(buf).pictureData());
  }
  ListDestroy(list);
}

}  // namespace

QL_DEFINE(ChartHeader, Q_HEADER_FIELDS)

const Layout& ChartDocRef::memoryLayout() {
  static const FieldDesc fields[] = {
      Q_DOCMEM_FIELDS(QL_DESC_S, QL_DESC_B, QL_DESC_C, QL_DESC_T, QL_DESC_A, QL_DESC_P, QL_DESC_R)};
  static const Layout l{"ChartDoc", static_cast<uint16_t>(kDocSize), fields};
  return l;
}

// The new block is neither locked nor current yet; the builders pass it to SetCurrentDoc before
// filling it.
MemHandle NewChartDoc() {
  MemHandle doc = MemAlloc(kDocSize);
  if (doc) chartFiles()[doc] = FileSpec{};
  return doc;
}

// Meant for a new document: the undo handle is zeroed without being freed. List, printer and
// timeline handles are left alone, so BuildOrOpenChartDocument can set up the printer before
// calling this.
void InitChartDoc(ChartDocRef doc, const Preferences& prefs) {
  PreferencesRef pr = prefs.fields();
  uint8_t* h = doc.headerBytes();
  doc.modified() = 0;
  doc.hasFile() = 0;
  // This word, like the one at header offset 162 below, has no named accessor and is cleared by
  // its number.
  wrU16(doc.p, 526, 0);
  doc.zoom() = 1;
  doc.undo() = 0;
  doc.fileVersion() = kFileVersion;
  doc.checkWord() = 0;
  doc.startName() = "";
  doc.rootName() = "";
  doc.chartKind() = kNoChartKind;
  doc.orientation() = 0;
  doc.trimMode() = 0;
  doc.dragMode() = 0;
  wrU16(h, 162, 0);
  CopyValue(doc.frameOutside(), pr.frame(0));
  CopyValue(doc.frameInside(), pr.frame(1));
  doc.cgWho() = 0;
  doc.cgFillColor() = pr.cgFillColor();
  doc.cgBorderColor() = pr.cgBorderColor();
  doc.cgBorderWidth() = static_cast<uint16_t>(pr.borderWidth());
  doc.cgShadowColor() = pr.cgShadowColor();
  doc.defaultShadowDepth() = pr.shadowDepth();
  doc.cgTextColor() = pr.cgTextColor();
  doc.boxPointSize1() = pr.pointSize1();
  doc.boxBold() = pr.bold();
  // The bold preference fills two words: the low one is boxBold at 304, this high one follows at
  // 306.
  LeField<uint16_t>(h + kHdrBoxBoldHigh) = pr.boldHigh();
  doc.boxPointSize2() = pr.pointSize2();
  doc.boxCentered() = pr.centered();
  doc.boxFontNumber() = pr.boxFontNumber();
  doc.linesTab() = 0;
  CopyValue(doc.cgLine(), pr.lineStyles(0));
  CopyValue(doc.connectLine(), pr.lineStyles(1));
  CopyValue(doc.spouseLine(), pr.lineStyles(2));
  CopyValue(doc.parentLine(), pr.lineStyles(3));
  for (int i = 0; i < 14; ++i) doc.captionDefaults(i) = pr.captionDefaults(i);
  doc.captionFontNumber() = pr.captionFontNumber();
  for (int i = 0; i < 6; ++i) doc.eventDefaults(i) = pr.eventDefaults(i);
  doc.eventFontNumber() = pr.eventFontNumber();
  doc.cleanUpSplit() = 0;
  for (int i = 0; i < 5; ++i) doc.pictureDefaults(i) = pr.pictureDefaults(i);
  std::memset(h + kHdrReserved564, 0, kHdrReserved564Size);
  doc.printFlag() = 0;
  LeField<uint16_t>(h + kHdrUnusedOption) = pr.unusedOption();
  doc.pageOption() = 1;
  doc.printScale() = 100;
  doc.pageWidth() = 0;
  doc.pageHeight() = 0;
  // Page counts start at zero here; buildFromHandoff sets both to 1 after this has run.
  doc.pagesAcross() = 0;
  doc.pagesDown() = 0;
  doc.extentX() = 0;
  doc.extentY() = 0;
  doc.originX() = 0;
  doc.originY() = 0;
  doc.viewHeight() = 0;
  doc.viewWidth() = 0;
}

void DestroyChartDoc(MemHandle docHandle) {
  if (!docHandle) return;
  // Hooks run while the handle, the block and its file location still exist, so they can look the
  // document up.
  for (auto& hook : destroyHooks()) hook(docHandle);
  // Gives up the lock held for being current; the one taken next is this function's own, for
  // reading the handles stored inside.
  if (g_current == docHandle) SetCurrentDoc(0);
  uint8_t* bytes = MemLock(docHandle);
  if (!bytes) return;
  ChartDocRef doc(bytes);
  // A registered releaser takes over the undo handle entirely; the plain free is the fallback
  // without one.
  if (doc.undo()) {
    if (g_releaseUndo)
      g_releaseUndo(doc.undo());
    else
      MemFree(doc.undo());
  }
  if (doc.referenceDC() && g_releaseReferenceDC) g_releaseReferenceDC(doc.referenceDC());
  ListDestroy(doc.boxes());
  ListDestroy(doc.captions());
  destroyPictureList(doc.pictures());
  ListDestroy(doc.events());
  MemFree(doc.timeline());
  MemFree(doc.devMode());
  MemFree(doc.devNames());
  MemFree(doc.hScrollBar());
  MemFree(doc.vScrollBar());
  // The block goes after everything it refers to, because its fields hold those handles.
  MemUnlock(docHandle);
  MemFree(docHandle);
  chartFiles().erase(docHandle);
}

FileSpec& ChartFileOf(MemHandle doc) { return chartFiles()[doc]; }

// With no current document this gives the entry kept under handle 0.
FileSpec& CurrentChartFile() { return chartFiles()[g_current]; }

// Adds file version, chart kind, orientation and the last picture default, keeping the low 16
// bits. Version 0x0500 (1280), kind 3, orientation 1 and default 2 give 1286.
uint16_t ChartCheckWordOfHeader(const uint8_t* h) {
  return static_cast<uint16_t>(rdU16(h, 0) + rdU16(h, 154) + rdU16(h, 156) + rdU16(h, 522));
}

uint16_t ChartCheckWord(ChartDocRef doc) { return ChartCheckWordOfHeader(doc.headerBytes()); }

bool IsTimelineKind(uint16_t kind) { return kind == kTimeline || kind == kTimelineDescendants; }

// The names are loaded once and kept, so the returned pointer stays valid. Field numbers do not
// follow the kind values: kind 7 reads field 2, kind 4 field 3.
const char* ChartKindName(uint16_t kind) {
  // Field of string 1001 for each kind; every other kind shows as field 0.
  static const std::array<std::string, 7> names = [] {
    std::array<std::string, 7> n;
    for (int i = 0; i < 7; ++i) n[i] = StringField(1001, 0, i).value_or("Descendant");
    return n;
  }();
  int field = 0;
  switch (kind) {
    case kPedigree: field = 1; break;
    case kPedigreeWithSiblings: field = 2; break;
    case kSinglePagePedigree: field = 3; break;
    case kEnhancedHourglass: field = 4; break;
    case kTimeline: field = 5; break;
    case kTimelineDescendants: field = 6; break;
    default: field = 0; break;
  }
  return names[field].c_str();
}

void SetCurrentDoc(MemHandle doc) {
  // Without this early return, selecting the same document again would lock and unlock it
  // needlessly.
  if (doc == g_current) return;
  MemHandle previous = g_current;
  // The new block is locked before the previous one is released; if that fails, no document is
  // current afterwards.
  if (doc && !MemLock(doc)) doc = 0;
  g_current = doc;
  MemUnlock(previous);
}

MemHandle CurrentDocHandle() { return g_current; }

ChartDocRef CurrentDoc() {
  if (!g_current) return ChartDocRef();
  // The current document stays locked while it is current, so its address
  // is stable; lock and unlock only to read it.
  uint8_t* p = MemLock(g_current);
  MemUnlock(g_current);
  return ChartDocRef(p);
}

void SetReferenceDCReleaser(std::function<void(uint32_t)> release) {
  g_releaseReferenceDC = std::move(release);
}
void SetUndoReleaser(std::function<void(MemHandle)> release) { g_releaseUndo = std::move(release); }

// Hooks run in the order added and stay registered, so whatever they capture must outlive the last
// document destroyed.
void AddChartDocDestroyHook(std::function<void(MemHandle)> hook) {
  destroyHooks().push_back(std::move(hook));
}

}  // namespace q
