/*
 * Applies finished mouse actions to the current document's picture list, addressing pictures by
 * index. Trackers work in view pixels and records in document units, so PictureResizeFor divides
 * its limits by the zoom, while SetPictureSize and MovePicture multiply by it. Changes to a
 * picture mark the document modified; a missing document or bad index changes nothing.
 */
#include "pictures/picture_mouse.h"

#include <algorithm>
#include <cstdio>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/bytes.h"
#include "foundation/record_list.h"
#include "pictures/dib.h"
#include "tree/layout_hooks.h"
#include "tree/undo.h"

namespace q {
namespace {

// The lower bound keeps the divisions in PictureResizeFor from dividing by zero.
int zoomOf(ChartDocRef d) { return std::clamp<int>(d.zoom(), 1, 10); }

}  // namespace

int PictureLayer(int32_t index) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures()) return 0;
  ListBinding bound(d.pictures());
  uint8_t* p = index >= 0 && index < bound.count() ? bound[index] : nullptr;
  return p && PictureRecord(p).onTop() ? 1 : 0;
}

PictureResizeSetup PictureResizeFor(int32_t index) {
  PictureResizeSetup s;
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures()) return s;
  int z = zoomOf(d);
  // Limits are in pixels at the current zoom, rounded down: zoom 1 gives 36 to 720, zoom 3 gives
  // 12 to 240, zoom 10 gives 3 to 72.
  s.limits = {36 / z, 36 / z, 720 / z, 720 / z};
  MemHandle dib = 0;
  {
    ListBinding bound(d.pictures());
    uint8_t* p = index >= 0 && index < bound.count() ? bound[index] : nullptr;
    if (!p) return s;
    s.rect = ObjectPixelRect(CurrentViewMapping(), p);
    dib = PictureRecord(p).pictureData();
  }
  DibInfo info = DibInfoOf(dib);
  // An unreadable or empty image leaves both proportions at 0, which stands for none.
  if (info.valid && info.width > 0 && info.rows() > 0) {
    s.aspectW = info.width;
    s.aspectH = info.rows();
  }
  return s;
}

bool SetPictureSize(int32_t index, int w, int h) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures()) return false;
  int z = zoomOf(d);
  ListBinding bound(d.pictures());
  uint8_t* p = index >= 0 && index < bound.count() ? bound[index] : nullptr;
  if (!p) return false;
  PictureRecord pic(p);
  // Sizes are compared in document units: at zoom 4, 30 pixels stand for 120. No undo record is
  // made here, unlike in MovePicture.
  if (w * z == pic.width() && h * z == pic.height()) return false;
  pic.width() = w * z;
  pic.height() = h * z;
  d.modified() = 1;
  return true;
}

bool MovePicture(int32_t index, int dx, int dy) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures() || (dx == 0 && dy == 0)) return false;
  if (index < 0 || index >= ListCount(d.pictures())) return false;
  // Recorded before the position changes, and after the checks, so a zero offset or bad index
  // leaves no undo record.
  RecordUndo(index, kUndoMovePicture);
  int z = zoomOf(d);
  {
    ListBinding bound(d.pictures());
    uint8_t* p = bound[index];
    if (!p) return false;
    PictureRecord pic(p);
    pic.x() = pic.x() + dx * z;
    pic.y() = pic.y() + dy * z;
    NormalizePositions(p);
  }
  d.extentX() = 0;
  d.extentY() = 0;
  d.modified() = 1;
  return true;
}

void DeletePicture(int32_t index) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures() || index < 0 || index >= ListCount(d.pictures())) return;
  RecordUndo(0, 0);
  {
    ListBinding bound(d.pictures());
    if (uint8_t* p = bound[index]) {
      // The image is a separate block known here only through the record, so it must be freed
      // before ListPut drops the record.
      MemFree(PictureRecord(p).pictureData());
      PictureRecord(p).pictureData() = 0;
    }
  }
  ListPut(d.pictures(), index, nullptr, 0, nullptr);
  // Read again from the list because the removal above changed it.
  d.pictureCount() = static_cast<uint32_t>(ListCount(d.pictures()));
  d.extentX() = 0;
  d.extentY() = 0;
  d.modified() = 1;
  RecordUndo(0, 0);
}

std::string PictureSizeText(int64_t bytes) {
  if (bytes < 0) return "Not found";
  char buf[64];
  // Units are decimal and fractions are cut off: 2500000 gives "2 M", and the shared "B" below
  // makes it "2 MB".
  if (bytes < 999)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(bytes));
  else if (bytes < 999999)
    std::snprintf(buf, sizeof buf, "%lld K", static_cast<long long>(bytes / 1000));
  else if (bytes >= 999999999)
    std::snprintf(buf, sizeof buf, "%lld G", static_cast<long long>(bytes / 1000000000));
  else
    std::snprintf(buf, sizeof buf, "%lld M", static_cast<long long>(bytes / 1000000));
  return std::string(buf) + "B";
}

void StorePictureDefaults(const uint8_t* fixed) {
  PictureRecord pic(const_cast<uint8_t*>(fixed));
  // The order here is the index k in both stores, so it must match whatever reads the defaults.
  // Without a document only the preferences are written.
  const uint16_t v[5] = {pic.borderColor(), static_cast<uint16_t>(pic.borderWidth()),
                         pic.shadowColor(), static_cast<uint16_t>(pic.shadowDepth()),
                         pic.cornerStyle()};
  ChartDocRef d = CurrentDoc();
  for (int k = 0; k < 5; ++k) {
    if (d) d.pictureDefaults(k) = v[k];
    prefs().fields().pictureDefaults(k) = v[k];
  }
}

}  // namespace q
