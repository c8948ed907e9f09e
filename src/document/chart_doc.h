// The chart document: one zero-filled memory block per open chart. Its middle
// 720 bytes (the persistent header) are the first 720 bytes of a chart file;
// the head and tail live only in memory.
#pragma once
#include <cstdint>
#include <functional>

#include "document/records.h"
#include "foundation/files.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"

namespace q {

constexpr uint32_t kDocHeadSize = 556;
constexpr uint32_t kHeaderSize = 720;
constexpr uint32_t kDocSize = 1364;
constexpr uint16_t kFileVersion = 0x0500;
constexpr uint16_t kOlderFileVersion = 0x0400;
constexpr uint16_t kNoChartKind = 0xFFFF;
// A new caption, picture or perspective is placed this far right of and
// below the top-left corner of the view, in chart units.
constexpr int32_t kNewElementInset = 100;

enum ChartKind : uint16_t {
  kDescendant = 1,
  kPedigree = 3,
  kSinglePagePedigree = 4,
  kEnhancedHourglass = 6,
  kPedigreeWithSiblings = 7,
  kTimeline = 10,
  kTimelineDescendants = 11,
};

// The persistent header; offsets are file offsets.
#define Q_HEADER_FIELDS(S, B, C, T, A, P, R) \
  S(fileVersion, uint16_t, 0)                \
  S(checkWord, uint16_t, 2)                  \
  C(startName, 4, 50)                        \
  C(rootName, 54, 100)                       \
  S(chartKind, uint16_t, 154)                \
  S(orientation, uint16_t, 156)              \
  S(trimMode, uint16_t, 158)                 \
  S(dragMode, uint16_t, 160)                 \
  T(frameOutside, FrameLineRef, 164)         \
  T(frameInside, FrameLineRef, 176)          \
  S(colorGroupCount, uint16_t, 188)          \
  R(colorGroups, ColorGroupRef, 190, 6)      \
  S(sourceBox, int32_t, 252)                 \
  S(cgWho, uint16_t, 288)                    \
  S(cgFillColor, uint16_t, 290)              \
  S(cgBorderColor, uint16_t, 292)            \
  S(cgBorderWidth, uint16_t, 294)            \
  S(cgShadowColor, uint16_t, 296)            \
  S(defaultShadowDepth, uint16_t, 298)       \
  S(cgTextColor, uint16_t, 300)              \
  S(boxPointSize1, uint16_t, 302)            \
  S(boxBold, uint16_t, 304)                  \
  S(boxPointSize2, uint16_t, 308)            \
  S(boxCentered, uint16_t, 310)              \
  C(boxFontName, 312, 40)                    \
  S(boxFontNumber, uint16_t, 352)            \
  S(linesTab, uint16_t, 354)                 \
  T(cgLine, LineStyleRef, 356)               \
  T(connectLine, LineStyleRef, 364)          \
  T(spouseLine, LineStyleRef, 372)           \
  T(parentLine, LineStyleRef, 380)           \
  A(captionDefaults, uint16_t, 388, 14)      \
  C(captionFontName, 416, 40)                \
  S(captionFontNumber, uint16_t, 456)        \
  A(eventDefaults, uint16_t, 458, 6)         \
  C(eventFontName, 470, 40)                  \
  S(eventFontNumber, uint16_t, 510)          \
  S(cleanUpSplit, uint16_t, 512)             \
  A(pictureDefaults, uint16_t, 514, 5)       \
  S(printFlag, uint16_t, 580)                \
  S(pageOption, uint16_t, 584)               \
  T(pageSetup, PageSetupRef, 588)            \
  S(devMode, uint32_t, 676)                  \
  S(devNames, uint32_t, 680)                 \
  S(boxes, uint32_t, 684)                    \
  S(captions, uint32_t, 688)                 \
  S(pictures, uint32_t, 692)                 \
  S(events, uint32_t, 696)                   \
  S(boxesBytes, uint32_t, 700)               \
  S(captionsBytes, uint32_t, 704)            \
  S(picturesBytes, uint32_t, 708)            \
  S(eventsBytes, uint32_t, 712)              \
  S(pictureCount, uint32_t, 716)
QL_DECLARE(ChartHeader, 720, Q_HEADER_FIELDS)

// Offsets inside the header that are not plain named fields.
constexpr uint32_t kHdrColorGroups = 190;
constexpr uint32_t kHdrUnusedOption = 582;  // preference value without effect
constexpr uint32_t kHdrBoxBoldHigh = 306;   // the high word of the preferences' bold
constexpr uint32_t kHdrReserved564 = 564, kHdrReserved564Size = 16;

// The in-memory head and tail; offsets from the start of the document block.
// Bytes 0..519 hold the document's `chartFile` in the stored layout; the
// program keeps the whole path beside the block (ChartFileOf), because a
// path on this platform need not fit 520 bytes.
#define Q_DOCMEM_FIELDS(S, B, C, T, A, P, R) \
  S(maxGeneration, uint16_t, 520)            \
  S(modified, uint16_t, 522)                 \
  S(hasFile, uint16_t, 524)                  \
  S(zoom, uint16_t, 528)                     \
  S(hScrollBar, uint32_t, 532)               \
  S(vScrollBar, uint32_t, 536)               \
  S(savedZoom, uint16_t, 1276)               \
  A(savedScrollPos, uint32_t, 1280, 2)       \
  A(savedScrollMax, uint32_t, 1288, 2)       \
  S(undo, uint32_t, 1296)                    \
  S(printScale, uint16_t, 1300)              \
  S(pageWidth, uint16_t, 1304)               \
  S(pageHeight, uint16_t, 1306)              \
  S(pagesAcross, uint32_t, 1308)             \
  S(pagesDown, uint32_t, 1312)               \
  S(extentX, uint32_t, 1320)                 \
  S(extentY, uint32_t, 1324)                 \
  S(originX, uint32_t, 1328)                 \
  S(originY, uint32_t, 1332)                 \
  S(viewHeight, uint16_t, 1336)              \
  S(viewWidth, uint16_t, 1338)               \
  A(viewRect, int32_t, 1340, 4)              \
  S(timeline, uint32_t, 1356)                \
  S(referenceDC, uint32_t, 1360)

// Header fields seen from the document block.
#define QD_S(name, T_, off) QL_ACCESS_S(name, T_, (off) + ::q::kDocHeadSize)
#define QD_B(name, off) QL_ACCESS_B(name, (off) + ::q::kDocHeadSize)
#define QD_C(name, off, n) QL_ACCESS_C(name, (off) + ::q::kDocHeadSize, n)
#define QD_T(name, R, off) QL_ACCESS_T(name, R, (off) + ::q::kDocHeadSize)
#define QD_A(name, T_, off, n) QL_ACCESS_A(name, T_, (off) + ::q::kDocHeadSize, n)
#define QD_P(name, off, n) QL_ACCESS_P(name, (off) + ::q::kDocHeadSize, n)
#define QD_R(name, R_, off, n) QL_ACCESS_R(name, R_, (off) + ::q::kDocHeadSize, n)

// Accessor over a locked document block.
struct ChartDocRef : LayoutRef {
  static constexpr uint32_t kSize = kDocSize;
  ChartDocRef() = default;
  explicit ChartDocRef(uint8_t* bytes) { p = bytes; }
  Q_DOCMEM_FIELDS(QL_ACCESS_S, QL_ACCESS_B, QL_ACCESS_C, QL_ACCESS_T, QL_ACCESS_A, QL_ACCESS_P,
                  QL_ACCESS_R)
  Q_HEADER_FIELDS(QD_S, QD_B, QD_C, QD_T, QD_A, QD_P, QD_R)
  ChartHeader header() const { return ChartHeader(p + kDocHeadSize); }
  uint8_t* headerBytes() const { return p + kDocHeadSize; }
  static const Layout& memoryLayout();  // head and tail fields
};

struct Preferences;

// Allocates a zero-filled document; 0 when memory is short.
MemHandle NewChartDoc();
// Starting values from the preferences (the block must be locked).
void InitChartDoc(ChartDocRef doc, const Preferences& prefs);
// Frees everything the document owns, then the document itself.
void DestroyChartDoc(MemHandle doc);

// Where the chart is stored (see above). Valid until the document is destroyed.
FileSpec& ChartFileOf(MemHandle doc);
FileSpec& CurrentChartFile();

uint16_t ChartCheckWord(ChartDocRef doc);
uint16_t ChartCheckWordOfHeader(const uint8_t* header);
bool IsTimelineKind(uint16_t kind);
// The kind's name as Get Info shows it; unknown kinds show as "Descendant".
const char* ChartKindName(uint16_t kind);

// The current document: the locked document of the active chart. The setter
// locks the new one and unlocks the previous; 0 clears it.
void SetCurrentDoc(MemHandle doc);
MemHandle CurrentDocHandle();
ChartDocRef CurrentDoc();  // p is null when there is none

// Keeps a document current for a scope and restores the previous one.
class CurrentDocScope {
 public:
  explicit CurrentDocScope(MemHandle doc) : previous_(CurrentDocHandle()) { SetCurrentDoc(doc); }
  ~CurrentDocScope() { SetCurrentDoc(previous_); }
  CurrentDocScope(const CurrentDocScope&) = delete;
  CurrentDocScope& operator=(const CurrentDocScope&) = delete;

 private:
  MemHandle previous_;
};

// Owners of objects the document refers to by number (the reference context,
// the undo record's contents) register how to release them.
void SetReferenceDCReleaser(std::function<void(uint32_t)> release);
void SetUndoReleaser(std::function<void(MemHandle)> release);
// Owners of per-document state kept outside the block (the picture queue)
// register to hear of a document's destruction; hooks run first.
void AddChartDocDestroyHook(std::function<void(MemHandle)> hook);

}  // namespace q
