#include "dialogs/picture_dialog.h"

#include <QApplication>
#include <QInputDialog>
#include <cstring>

#include "dialogs/dialog_host.h"
#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "pictures/picture_mouse.h"
#include "print/export.h"

namespace q {
namespace {

struct Working {
  int32_t index = -1;
  uint8_t fixed[kPictureFixedSize] = {};
} g_work;

PicturePickers g_pickers;

int askNumber(const char* label, int current, int lo, int hi) {
  bool ok = false;
  int v = QInputDialog::getInt(QApplication::activeModalWidget(), QStringLiteral("Picture"),
                               QString::fromUtf8(label), current, lo, hi, 1, &ok);
  return ok ? v : lo - 1;
}

int pick(const std::function<int(int)>& picker, const char* label, int current, int lo, int hi) {
  return picker ? picker(current) : askNumber(label, current, lo, hi);
}

const DialogSpec& table() {
  static const DialogSpec s{138,
                            "Picture",
                            190,
                            132,
                            {
                                {101, ControlKind::Label, "Border:", 8, 10, 50, 10},
                                {103, ControlKind::Button,
                                 "Color\xC2\xB0"
                                 "1400",
                                 60, 8, 50, 14},
                                {104, ControlKind::Label,
                                 "\xC2\xB0"
                                 "B",
                                 116, 10, 60, 10},
                                {105, ControlKind::Button,
                                 "Width\xC2\xB0"
                                 "1001",
                                 60, 26, 50, 14},
                                {106, ControlKind::Label,
                                 "\xC2\xB0"
                                 "P",
                                 116, 28, 60, 10},
                                {102, ControlKind::Label, "Shadow:", 8, 46, 50, 10},
                                {107, ControlKind::Button, "Color", 60, 44, 50, 14},
                                {108, ControlKind::Label,
                                 "\xC2\xB0"
                                 "F",
                                 116, 46, 60, 10},
                                {109, ControlKind::Button, "Depth", 60, 62, 50, 14},
                                {110, ControlKind::Label,
                                 "\xC2\xB0"
                                 "s",
                                 116, 64, 60, 10},
                                {111, ControlKind::Button,
                                 "Corner\xC2\xB0"
                                 "5000",
                                 60, 80, 50, 14},
                                {112, ControlKind::Label,
                                 "\xC2\xB0"
                                 "C",
                                 116, 82, 60, 10},
                                {117, ControlKind::Label, "Layer:", 8, 100, 50, 10},
                                {113, ControlKind::CheckBox, "Top", 60, 100, 50, 10},
                                {116, ControlKind::Label, "Image Size: %s", 8, 116, 100, 10},
                                {1, ControlKind::DefaultButton, "OK", 136, 8, 46, 14},
                                {2, ControlKind::Button, "Cancel", 136, 26, 46, 14},
                                {115, ControlKind::Button, "Copy Picture", 116, 98, 66, 14},
                                {114, ControlKind::Button, "Delete Picture", 116, 114, 66, 14},
                            }};
  return s;
}

PictureRecord work() { return PictureRecord(g_work.fixed); }

void showSamples(DialogHost& d) {
  PictureRecord p = work();
  d.setText(104, QString::number(p.borderColor()));
  d.setText(106, QString::number(p.borderWidth()));
  d.setText(108, QString::number(p.shadowColor()));
  d.setText(110, QString::number(p.shadowDepth()));
  d.setText(112, QString::number(p.cornerStyle()));
}

void copyPicture() {
  ChartDocRef d = CurrentDoc();
  MemHandle dib = PictureRecord(g_work.fixed).pictureData();
  uint8_t* bytes = dib ? MemLock(dib) : nullptr;
  if (!d || !bytes) return;
  std::vector<uint8_t> copy(bytes, bytes + MemSize(dib));
  MemUnlock(dib);
  if (!OpenClipboard()) return;
  EmptyClipboard();
  clipboard().setData(kClipboardDib, std::move(copy));
  CloseClipboard();
}

}  // namespace

void SetPicturePickers(const PicturePickers& pickers) { g_pickers = pickers; }

int PictureDialogLogic(DialogHost& d, int command) {
  PictureRecord p = work();
  switch (command) {
    case kDialogInit: {
      showSamples(d);
      d.setChecked(113, p.onTop() != 0);
      MemHandle dib = p.pictureData();
      int64_t size = dib && MemIsValid(dib) ? int64_t{MemSize(dib)} : -1;
      QString format = d.text(116);
      d.setText(
          116, format.replace(QStringLiteral("%s"), QString::fromStdString(PictureSizeText(size))));
      return 0;
    }
    case 103:
      if (int v = pick(g_pickers.color, "Border colour:", p.borderColor(), 0, 119); v >= 0)
        p.borderColor() = static_cast<uint16_t>(v);
      break;
    case 105:
      if (int v = pick(g_pickers.borderWidth, "Border width:", p.borderWidth(), -1, 2); v >= -1)
        p.borderWidth() = static_cast<int16_t>(v);
      break;
    case 107:
      if (int v = pick(g_pickers.color, "Shadow colour:", p.shadowColor(), 0, 119); v >= 0)
        p.shadowColor() = static_cast<uint16_t>(v);
      break;
    case 109:
      if (int v = pick(g_pickers.shadowDepth, "Shadow depth:", p.shadowDepth(), -1, 7); v >= -1)
        p.shadowDepth() = static_cast<int16_t>(v);
      break;
    case 111:
      if (int v = pick(g_pickers.corner, "Corner:", p.cornerStyle(), 0, 12); v >= 0)
        p.cornerStyle() = static_cast<uint16_t>(v);
      break;
    case 115: copyPicture(); return 0;
    case kPictureDelete: return kPictureDelete;
    case 1: {
      p.onTop() = d.checked(113) ? 1 : 0;
      StorePictureDefaults(g_work.fixed);
      ChartDocRef doc = CurrentDoc();
      if (doc && doc.pictures()) {
        ListBinding bound(doc.pictures());
        if (uint8_t* live = bound[g_work.index]) std::memcpy(live, g_work.fixed, kPictureFixedSize);
      }
      return 1;
    }
    case 2: return 2;
    default: return 0;
  }
  showSamples(d);
  return 0;
}

int RunPictureDialog(int32_t index, QWidget* owner) {
  ChartDocRef d = CurrentDoc();
  if (!d || !d.pictures()) return 2;
  Working w;
  w.index = index;
  if (ListCopyOut(d.pictures(), index, w.fixed, kPictureFixedSize) < kPictureFixedSize) return 2;
  g_work = w;
  DialogHost dialog(table(), PictureDialogLogic, owner);
  return dialog.run();
}

}  // namespace q
