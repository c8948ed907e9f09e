// The chart's value types and record layouts, with their byte offsets.
// Every record starts with the common head: i16 recordLength, u16 reserved,
// i32 x, y, width, height (the object's rectangle in chart units).
#pragma once
#include <cstdint>

#include "foundation/layout.h"

namespace q {

// --- value types --------------------------------------------------------

#define Q_FILESPEC_FIELDS(S, B, C, T, A, P, R) \
  B(drive, 0)                                  \
  C(directory, 4, 256)                         \
  C(name, 260, 256)                            \
  C(extension, 516, 4)
// The three text fields follow each other without a gap: 4 + 256 = 260, 260 + 256 = 516, and 516 +
// 4 = 520 is the declared size. Making one longer moves those behind it, so their offsets and the
// size have to change with it.
QL_DECLARE(FileSpecRef, 520, Q_FILESPEC_FIELDS)

#define Q_FRAMELINE_FIELDS(S, B, C, T, A, P, R) \
  S(width, int16_t, 0)                          \
  S(color, uint16_t, 4)                         \
  S(cornerStyle, uint16_t, 6)                   \
  S(cornersOnly, uint32_t, 8)
QL_DECLARE(FrameLineRef, 12, Q_FRAMELINE_FIELDS)

#define Q_COLORGROUP_FIELDS(S, B, C, T, A, P, R) \
  S(fillColor, uint16_t, 0)                      \
  S(borderColor, uint16_t, 2)                    \
  S(shadowColor, uint16_t, 4)                    \
  S(textColor, uint16_t, 6)
QL_DECLARE(ColorGroupRef, 10, Q_COLORGROUP_FIELDS)

#define Q_LINESTYLE_FIELDS(S, B, C, T, A, P, R) \
  S(width, uint16_t, 0)                         \
  S(color, uint16_t, 2)                         \
  S(pattern, uint16_t, 4)                       \
  S(endMark, uint16_t, 6)
QL_DECLARE(LineStyleRef, 8, Q_LINESTYLE_FIELDS)

constexpr int kMaxTextLines = 50;
// The line widths come last and take kMaxTextLines 16-bit entries: 20 + 50 * 2 = 120, the size
// declared below. Raising kMaxTextLines therefore needs a larger size here, and larger box,
// caption and event records, since each of them holds a text style.
#define Q_TEXTSTYLE_FIELDS(S, B, C, T, A, P, R) \
  S(fillColor, uint16_t, 0)                     \
  S(otherTextColor, uint16_t, 2)                \
  S(firstTextColor, uint16_t, 4)                \
  S(otherPointSize, uint16_t, 6)                \
  S(firstPointSize, uint16_t, 8)                \
  S(firstLineBold, uint32_t, 12)                \
  S(centered, uint32_t, 16)                     \
  A(lineWidths, int16_t, 20, kMaxTextLines)
// A box holds this at 188, a caption at 80 and an event at 68. In the box and the event it is the
// last part, ending at 308 and 188, their full sizes; in a caption pointerMode follows directly at
// 80 + 120 = 200. The two bytes at 10 have no field, as firstLineBold starts at 12.
QL_DECLARE(TextStyleRef, 120, Q_TEXTSTYLE_FIELDS)

constexpr int kMaxLinePoints = 4;
// The room for points is fixed at kMaxLinePoints, whatever pointCount holds: (36 - 4) / 4 gives 8
// bytes for each. A count above 4 would lead a reader past the points into the next field of the
// record.
#define Q_LINEGEOMETRY_FIELDS(S, B, C, T, A, P, R) \
  S(pointCount, int16_t, 0)                        \
  P(point, 4, kMaxLinePoints)
// Three of these lie back to back in a box, at 60, 96 and 132, and end at 168, where parentLink
// starts. An event has one at 32, ending at 68, where its text style starts. These offsets are
// written out by hand, so a change of the 36 bytes means changing each of them.
QL_DECLARE(LineGeometryRef, 36, Q_LINEGEOMETRY_FIELDS)

// --- records ------------------------------------------------------------

#define Q_RECORD_HEAD(S)      \
  S(recordLength, int16_t, 0) \
  S(x, int32_t, 4)            \
  S(y, int32_t, 8)            \
  S(width, int32_t, 12)       \
  S(height, int32_t, 16)

#define Q_BOX_FIELDS(S, B, C, T, A, P, R) \
  Q_RECORD_HEAD(S)                        \
  S(borderColor, uint16_t, 22)            \
  S(borderWidth, int16_t, 24)             \
  S(shadowColor, uint16_t, 26)            \
  S(shadowDepth, uint16_t, 28)            \
  S(personId, int32_t, 32)                \
  S(relatedLink, int32_t, 36)             \
  S(generation, int16_t, 40)              \
  S(sequence, int32_t, 44)                \
  S(lineShape, uint16_t, 48)              \
  T(lineStyle, LineStyleRef, 50)          \
  T(connectGeometry, LineGeometryRef, 60) \
  T(spouseGeometry, LineGeometryRef, 96)  \
  T(parentGeometry, LineGeometryRef, 132) \
  S(parentLink, int32_t, 168)             \
  S(spouseLink, int32_t, 172)             \
  S(spouseALink, int32_t, 176)            \
  S(fatherLink, int32_t, 180)             \
  S(motherLink, int32_t, 184)             \
  T(textStyle, TextStyleRef, 188)
QL_DECLARE(BoxRecord, 308, Q_BOX_FIELDS)

#define Q_BAR_FIELDS(S, B, C, T, A, P, R) \
  Q_RECORD_HEAD(S)                        \
  S(barBorderColor, uint16_t, 22)         \
  S(barShadowColor, uint16_t, 24)         \
  S(shadowDepth, uint16_t, 26)            \
  S(relatedLink, uint32_t, 32)            \
  S(generation, int16_t, 36)              \
  S(sex, uint16_t, 38)                    \
  S(sequence, uint32_t, 40)               \
  S(lastNameRank, uint32_t, 44)           \
  S(startYear, int16_t, 48)               \
  S(stopYear, int16_t, 50)                \
  S(nob, int16_t, 52)                     \
  S(nod, int16_t, 54)                     \
  S(barFillColor, uint16_t, 56)           \
  S(barTextColor, uint16_t, 58)           \
  S(fontNumber, uint16_t, 60)             \
  S(pointSize, uint16_t, 62)              \
  S(bold, uint32_t, 64)                   \
  S(nameX, int16_t, 68)                   \
  S(nameWidth, int16_t, 70)
QL_DECLARE(TimelineBarRecord, 72, Q_BAR_FIELDS)

#define Q_CAPTION_FIELDS(S, B, C, T, A, P, R) \
  Q_RECORD_HEAD(S)                            \
  S(fontNumber, uint16_t, 20)                 \
  S(borderColor, uint16_t, 22)                \
  S(borderWidth, int16_t, 24)                 \
  S(shadowColor, uint16_t, 26)                \
  S(shadowDepth, int16_t, 28)                 \
  S(pointerSide, uint16_t, 30)                \
  S(pointerWidth, uint16_t, 32)               \
  S(pointerColor, uint16_t, 34)               \
  S(pointerEnd, uint16_t, 38)                 \
  C(fontName, 40, 40)                         \
  T(textStyle, TextStyleRef, 80)              \
  S(pointerMode, int16_t, 200)                \
  A(pointerStart, int32_t, 204, 2)            \
  A(pointerTip, int32_t, 212, 2)
QL_DECLARE(CaptionRecord, 236, Q_CAPTION_FIELDS)

#define Q_PICTURE_FIELDS(S, B, C, T, A, P, R) \
  Q_RECORD_HEAD(S)                            \
  S(borderColor, uint16_t, 22)                \
  S(borderWidth, int16_t, 24)                 \
  S(shadowColor, uint16_t, 26)                \
  S(shadowDepth, int16_t, 28)                 \
  S(cornerStyle, uint16_t, 34)                \
  S(onTop, uint16_t, 36)                      \
  S(pictureData, uint32_t, 84)
QL_DECLARE(PictureRecord, 88, Q_PICTURE_FIELDS)

#define Q_EVENT_FIELDS(S, B, C, T, A, P, R) \
  Q_RECORD_HEAD(S)                          \
  S(fontNumber, uint16_t, 20)               \
  S(year, int16_t, 22)                      \
  S(linePattern, uint16_t, 24)              \
  S(lineColor, uint16_t, 26)                \
  S(terminator, uint16_t, 30)               \
  T(pointer, LineGeometryRef, 32)           \
  T(textStyle, TextStyleRef, 68)
QL_DECLARE(EventRecord, 188, Q_EVENT_FIELDS)

#define Q_TIMELINE_FIELDS(S, B, C, T, A, P, R) \
  S(x, int32_t, 4)                             \
  S(y, int32_t, 8)                             \
  S(width, int32_t, 12)                        \
  S(height, int32_t, 16)                       \
  S(legendFontNumber, uint16_t, 20)            \
  S(labelWidth, int16_t, 22)                   \
  S(currentYear, uint16_t, 24)                 \
  S(defaultAge, uint16_t, 26)                  \
  S(firstYear, int16_t, 28)                    \
  S(lastYear, int16_t, 30)                     \
  S(boldYearsEvery, uint16_t, 32)              \
  S(yearLinesEvery, uint16_t, 34)              \
  S(labelYearsEvery, uint16_t, 36)             \
  S(gridEveryBars, int16_t, 38)                \
  S(gridTop, int16_t, 40)                      \
  S(gridStep, int16_t, 42)                     \
  C(legendFontName, 44, 40)                    \
  S(legendPointSize, int16_t, 84)              \
  C(textFontName, 86, 40)                      \
  S(textFontNumber, uint16_t, 126)             \
  S(textPointSize, uint16_t, 128)              \
  S(barShadowDepth, uint16_t, 130)             \
  S(barHeight, uint16_t, 132)                  \
  C(eventFontName, 134, 40)                    \
  S(eventFontNumber, uint16_t, 174)
QL_DECLARE(TimelineHeader, 180, Q_TIMELINE_FIELDS)

// Fixed part sizes by list kind.
constexpr int16_t kBoxFixedSize = BoxRecord::kSize;
// The last bar field ends at 70 + 2 = 72, the whole size. A record whose recordLength is smaller
// cannot hold all the fields, and GetChartInfo passes over it before making a view. The type is
// that of recordLength, so the two compare directly.
constexpr int16_t kBarFixedSize = TimelineBarRecord::kSize;
// The pointer tip, two 32-bit numbers at 212, ends at 220, yet the record takes 236 bytes. The
// last 16 have no field but still count, so a caption's size must come from here and not from the
// end of its last field.
constexpr int16_t kCaptionFixedSize = CaptionRecord::kSize;
// The 32-bit pictureData at 84 closes the record at 88. Between the end of onTop at 38 and 84 no
// field is named, so the view neither reads nor writes those bytes.
constexpr int16_t kPictureFixedSize = PictureRecord::kSize;
// An event grows with its embedded parts: the line geometry runs from 32 to 68 and the text style
// from there to 188.
constexpr int16_t kEventFixedSize = EventRecord::kSize;

}  // namespace q

namespace q {

// The printer settings block of the chart header (page sizes in points).
#define Q_PAGESETUP_FIELDS(S, B, C, T, A, P, R) \
  S(unitsPerInch, int16_t, 0)                   \
  S(scale, int16_t, 2)                          \
  C(printerName, 4, 32)                         \
  S(printableWidth, int16_t, 36)                \
  S(printableHeight, int16_t, 38)               \
  S(paperWidth, int16_t, 40)                    \
  S(paperHeight, int16_t, 42)                   \
  S(paperSize, int16_t, 44)                     \
  S(overlap, int16_t, 46)                       \
  S(lowerText, int16_t, 48)                     \
  S(printColors, uint32_t, 52)                  \
  S(tileLeftToRight, uint32_t, 56)              \
  S(collate, uint32_t, 60)                      \
  S(fractionalWidths, uint32_t, 64)             \
  S(firstPage, int16_t, 68)                     \
  S(lastPage, int16_t, 70)                      \
  S(copies, int16_t, 72)
// The last field, copies, ends at 74 while the block is 88 bytes long; the 14 bytes behind it have
// no field but belong to the block. Lengths are signed 16-bit points, so a paper side can be at
// most 32767 points, about 455 inches.
QL_DECLARE(PageSetupRef, 88, Q_PAGESETUP_FIELDS)

}  // namespace q
