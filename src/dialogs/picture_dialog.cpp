/*
 * Edits one picture's fixed-size record through a working copy held at file level.
 * RunPictureDialog copies the record out of the current document's list, then runs the dialog with
 * PictureDialogLogic as its command handler. Picker buttons change the working copy and refresh
 * the samples; only OK writes it back to the list. The logic takes no record argument, so the
 * working copy must be filled before it is called.
 */
#include "dialogs/picture_dialog.h"

#include <cstring>
#include <utility>

#include "controls/kit_factory.h"
#include "controls/pickers.h"
#include "controls/sample_controls.h"
#include "dialogs/dialog_host.h"
#include "document/chart_doc.h"
#include "document/records.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "pictures/picture_mouse.h"
#include "print/export.h"

namespace q {
namespace {

// The record being edited and its place in the picture list. There is one instance for the
// program, so only one picture can be edited at a time.
struct Working {
  int32_t index = -1;
  uint8_t fixed[kPictureFixedSize] = {};
} g_work;

PicturePickers g_pickers;

ControlSpec kit(int id, KitKind k, const char* text, int x, int y, int w, int h) {
  return ControlSpec{id, ControlKind::Kit, text, x, y, w, h, static_cast<int>(k)};
}

// The picker of a button: the one the tests install, else the control kit's
// beside the button.
int pick(DialogHost& d, int id, const std::function<int(int)>& scripted,
         int (*kitPicker)(QWidget*, int), int current) {
  // Scripted pickers get just the present value; the kit's pickers also get the button's control
  // as their anchor.
  return scripted ? scripted(current) : kitPicker(d.control(id), current);
}

const DialogSpec& table() {
  using K = KitKind;
  // The ids are the commands PictureDialogLogic switches on. Each picker button from 103 to 111
  // has its sample at the next id, so 103 shows its value in 104.
  static const DialogSpec s{138,
                            "Picture",
                            190,
                            132,
                            {
                                {101, ControlKind::Label, "Border:", 8, 10, 50, 10},
                                kit(103, K::BitmapButton,
                                    "\260"
                                    "1400",
                                    60, 8, 16, 12),
                                kit(104, K::ValueSample,
                                    "\260"
                                    "B",
                                    80, 8, 28, 12),
                                kit(105, K::BitmapButton,
                                    "\260"
                                    "1001",
                                    60, 26, 16, 12),
                                kit(106, K::ValueSample,
                                    "\260"
                                    "P",
                                    80, 26, 40, 12),
                                {102, ControlKind::Label, "Shadow:", 8, 46, 50, 10},
                                kit(107, K::BitmapButton,
                                    "\260"
                                    "1400",
                                    60, 44, 16, 12),
                                kit(108, K::ValueSample,
                                    "\260"
                                    "F",
                                    80, 44, 28, 12),
                                kit(109, K::BitmapButton,
                                    "\260"
                                    "1001",
                                    60, 62, 16, 12),
                                kit(110, K::ValueSample,
                                    "\260"
                                    "s",
                                    80, 62, 40, 12),
                                {118, ControlKind::Label, "Corner:", 8, 82, 50, 10},
                                kit(111, K::BitmapButton,
                                    "\260"
                                    "5000",
                                    60, 80, 16, 12),
                                kit(112, K::ValueSample,
                                    "\260"
                                    "C",
                                    80, 80, 28, 16),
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

// A view on the working bytes: assigning through its accessors changes g_work.fixed, which is what
// OK later copies into the document.
PictureRecord work() { return PictureRecord(g_work.fixed); }

// Each picker's result goes to its sample (the samples' "set value").
void showSamples(DialogHost& d) {
  PictureRecord p = work();
  const std::pair<int, int> values[] = {{104, p.borderColor()},
                                        {106, p.borderWidth()},
                                        {108, p.shadowColor()},
                                        {110, p.shadowDepth()},
                                        {112, p.cornerStyle()}};
  // Ids whose control is not a ValueSample are passed over, so the logic also runs on a host that
  // lacks some samples.
  for (auto [id, value] : values)
    if (auto* sample = qobject_cast<ValueSample*>(d.control(id))) sample->setValue(value);
}

void copyPicture() {
  ChartDocRef d = CurrentDoc();
  MemHandle dib = PictureRecord(g_work.fixed).pictureData();
  uint8_t* bytes = dib ? MemLock(dib) : nullptr;
  if (!d || !bytes) return;
  // The clipboard gets a vector of its own, so later changes to the picture do not reach it.
  std::vector<uint8_t> copy(bytes, bytes + MemSize(dib));
  MemUnlock(dib);
  // Emptying comes after a successful open, so a clipboard that cannot be opened keeps its
  // content.
  if (!OpenClipboard()) return;
  EmptyClipboard();
  clipboard().setData(kClipboardDib, std::move(copy));
  CloseClipboard();
}

}  // namespace

void SetPicturePickers(const PicturePickers& pickers) { g_pickers = pickers; }

// Handles one command. Picker cases break out of the switch to refresh the samples and return 0;
// OK, Cancel and Delete return their result code directly.
int PictureDialogLogic(DialogHost& d, int command) {
  PictureRecord p = work();
  switch (command) {
    case kDialogInit: {
      showSamples(d);
      d.setChecked(113, p.onTop() != 0);
      MemHandle dib = p.pictureData();
      // A missing or invalid image handle is passed on as size -1, which keeps it distinct from a
      // real size of 0.
      int64_t size = dib && MemIsValid(dib) ? int64_t{MemSize(dib)} : -1;
      // The label's own text is the format. The %s is used up by the replacement, so a second init
      // on the same dialog would leave the first size standing.
      QString format = d.text(116);
      d.setText(
          116, format.replace(QStringLiteral("%s"), QString::fromStdString(PictureSizeText(size))));
      return 0;
    }
    case 103:
      // Colours are accepted from 0 up; a negative result leaves the record alone.
      if (int v = pick(d, 103, g_pickers.color, PickColor, p.borderColor()); v >= 0)
        p.borderColor() = static_cast<uint16_t>(v);
      break;
    case 105:
      // Here -1 is a value in its own right and is stored; only results below it, such as -2, mean
      // no change. The shadow depth follows the same rule, while colours and corners start at 0.
      if (int v = pick(d, 105, g_pickers.borderWidth, PickBorderWidth, p.borderWidth()); v >= -1)
        p.borderWidth() = static_cast<int16_t>(v);
      break;
    case 107:
      if (int v = pick(d, 107, g_pickers.color, PickColor, p.shadowColor()); v >= 0)
        p.shadowColor() = static_cast<uint16_t>(v);
      break;
    case 109:
      if (int v = pick(d, 109, g_pickers.shadowDepth, PickShadowDepth, p.shadowDepth()); v >= -1)
        p.shadowDepth() = static_cast<int16_t>(v);
      break;
    case 111:
      if (int v = pick(d, 111, g_pickers.corner, PickPictureFrame, p.cornerStyle()); v >= 0)
        p.cornerStyle() = static_cast<uint16_t>(v);
      break;
    case 115: copyPicture(); return 0;
    // Nothing is removed here: the code goes back to the caller of RunPictureDialog, and the
    // working copy is dropped unsaved.
    case kPictureDelete: return kPictureDelete;
    case 1: {
      // The Top box has no handler of its own, so its state enters the record only at OK.
      p.onTop() = d.checked(113) ? 1 : 0;
      // The defaults take the confirmed settings even if the picture can no longer be found in the
      // list below.
      StorePictureDefaults(g_work.fixed);
      ChartDocRef doc = CurrentDoc();
      if (doc && doc.pictures()) {
        ListBinding bound(doc.pictures());
        // The index is looked up again at OK, and a null entry skips the copy. Only the fixed part
        // of the record is overwritten.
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
  // A short copy means there is no complete record at this index; the dialog then reports Cancel
  // without opening. Filling a local first leaves g_work untouched in that case.
  if (ListCopyOut(d.pictures(), index, w.fixed, kPictureFixedSize) < kPictureFixedSize) return 2;
  g_work = w;
  DialogHost dialog(table(), PictureDialogLogic, owner);
  return dialog.run();
}

}  // namespace q
