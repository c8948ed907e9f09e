/*
 * Edits one caption on a private copy: its fixed bytes, its text in a locked buffer, and a backup
 * of its pointer geometry. CaptionLogic receives the dialog's commands, loads the copy on init,
 * changes it through the pickers and check boxes, and redraws the samples and the preview after a
 * change. The preview widget reads the same working copy, so typed text must be moved from the
 * edit control into the buffer before it can show. OK and Delete Caption put the copy back in the
 * caption list, while Cancel just ends. The buffer is released on tear-down, or at the latest by
 * the destructor.
 */
#include "dialogs/caption_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/kit.h"
#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/pickers.h"
#include "dialogs/dialog_host.h"
#include "dialogs/number_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "document/records.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "platform/qt_draw_context.h"
#include "render/caption_painter.h"
#include "render/font_state.h"
#include "render/font_table.h"
#include "render/palette.h"
#include "render/surface.h"
#include "textctl/styled_edit.h"
#include "tree/caption_edit.h"

namespace q {
namespace {

constexpr int kK(KitKind k) { return static_cast<int>(k); }

// The pointer geometry: OK puts it back as it was when the dialog opened, so
// that nothing done while editing moves a tip the user placed.
constexpr int kBackupBytes = 36;
// The backed-up bytes are the last 36 of the fixed part, so a change to the record layout has to
// keep the pointer geometry at its end.
constexpr int kBackupAt = kCaptionFixedSize - kBackupBytes;

enum Id : int {
  kTabs = 101,
  kText = 102,
  kFillBtn = 103,
  kFillSample = 104,
  kBorderBtn = 105,
  kBorderSample = 106,
  kWidthBtn = 107,
  kWidthSample = 108,
  kShadowBtn = 109,
  kShadowSample = 110,
  kDepthBtn = 111,
  kDepthSample = 112,
  kPtrColorBtn = 113,
  kPtrColorSample = 114,
  kPtrWidthBtn = 115,
  kPtrWidthSample = 116,
  kTipBtn = 117,
  kTipSample = 118,
  kSideBtn = 119,
  kSideSample = 120,
  kLineTabs = 121,
  kTextColorBtn = 122,
  kTextColorSample = 123,
  kSizeBtn = 124,
  kSizeSample = 125,
  kBold = 126,
  kFont = 127,
  kCenter = 128,
  kPreview = 132,
};

// Tab ids of the two strips.
constexpr int kTabEditText = 1, kTabSample = 2;
// Shares the value 2 with kTabSample, but the two belong to different strips: this one to
// kLineTabs, the other to kTabs.
constexpr int kTabFirstLine = 2;

ControlSpec kit(int id, KitKind k, const char* text, int x, int y, int w, int h) {
  return ControlSpec{id, ControlKind::Kit, text, x, y, w, h, kK(k)};
}

// The dialog's working state while it is open.
struct Working {
  int32_t index = -1;
  uint8_t fixed[kCaptionFixedSize] = {};
  // Bytes from kBackupAt on, taken right after loading and before any edit.
  uint8_t backup[kBackupBytes] = {};
  MemHandle buffer = 0;
  char* text = nullptr;  // the locked buffer
  // Makes a fresh view over fixed at each call, so assigning through the result changes the
  // working copy.
  CaptionRecord rec() { return CaptionRecord(fixed); }
};

// Draws the working caption as the chart would, centred in the sample.
class CaptionPreview : public QWidget {
 public:
  // Keeps a plain pointer to the working state, which must outlive the widget. The opaque-paint
  // attribute tells Qt not to clear the background, so paintEvent fills the whole rectangle before
  // any early return.
  CaptionPreview(Working* w, QWidget* parent) : QWidget(parent), w_(w) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    ChartDocRef doc = CurrentDoc();
    if (!doc || !w_->text || !ReferenceDC()) return;
    // A record of its own, drawn in a 1:1 view of the sample; the chart's
    // own view is left alone.
    const size_t textLen = std::strlen(w_->text);
    // Fixed part, text and closing zero in one block, as a record is laid out: 12 bytes of text
    // need kCaptionFixedSize + 13. Measuring and placing change this block alone, so the caption's
    // real position in the working copy stays put.
    std::vector<uint8_t> record(kCaptionFixedSize + textLen + 1);
    std::memcpy(record.data(), w_->fixed, kCaptionFixedSize);
    std::memcpy(record.data() + kCaptionFixedSize, w_->text, textLen + 1);
    CaptionRecord c(record.data());
    // The length is clamped before the cast so that a long text can't exceed kMaxRecordLength.
    c.recordLength() = static_cast<int16_t>(std::min<size_t>(record.size(), kMaxRecordLength));
    {
      QtDrawContext dc(&p, logicalDpiX());
      FontStateScope fonts(&dc, ReferenceDC());
      // Measured, then centred in the sample at its real size, with a
      // fresh pointer beside it.
      c.x() = 0;
      c.y() = 0;
      c.pointerMode() = 0;
      MeasureCaption(c);
      // Needs the width and height that MeasureCaption has just set. In a sample 360 wide, a
      // caption 100 wide gets x = 130; one wider than the sample gets a negative x and is cut on
      // both sides.
      c.x() = (width() - c.width()) / 2;
      c.y() = (height() - c.height()) / 2;
      c.pointerMode() = 0;
      // Has to follow the centring, since the pointer is placed against the caption's final
      // position.
      AnchorPointer(c);
      dc.setView(SampleView(width(), height()));
      DrawCaption(doc, dc, c);
    }
  }

 private:
  Working* w_;
};

QString colorStyle(int code) {
  const Rgb c = PaletteRgb(code);
  return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid black;")
      .arg(c.r)
      .arg(c.g)
      .arg(c.b);
}

// Border widths start at -1 for no border, and 0 is still a visible hairline. From 2 up the number
// is put in the text, so 3 gives "3 points".
QString borderWidthText(int v) {
  switch (v) {
    case -1: return QStringLiteral("None");
    case 0: return QStringLiteral("Hair Line");
    case 1: return QStringLiteral("1 point");
    default: return QStringLiteral("%1 points").arg(v);
  }
}

// The position in the table is the stored side value, 0 to 4. Any other value reads as "None"
// instead of indexing past the table.
QString sideText(int v) {
  static const char* names[] = {"None", "Left", "Right", "Top", "Bottom"};
  return QString::fromLatin1(v >= 0 && v <= 4 ? names[v] : "None");
}

class CaptionLogic {
 public:
  explicit CaptionLogic(int32_t index) { w_.index = index; }
  ~CaptionLogic() { tearDown(); }

  // Cases that break have changed the working copy and share the tail that refreshes the samples
  // and the preview. Cases that return skip it, as does a picker that reports no change.
  int operator()(DialogHost& d, int command) {
    switch (command) {
      case kDialogInit: return init(d);
      case kDialogRefresh: refresh(d); return 0;
      case kDialogTearDown: tearDown(); return 0;
      case 1: return finish(d, true);
      case kCaptionDelete: return finish(d, false);
      case 2: return 2;
      case kTabs: showTab(d); return 0;
      // The colour and size samples and the Bold box depend on the chosen line tab, so switching
      // it calls for a refresh although no data has changed.
      case kLineTabs: return kDialogRefresh;
      case kBold: c().textStyle().firstLineBold() = d.checked(kBold) ? 1 : 0; break;
      case kCenter: c().textStyle().centered() = d.checked(kCenter) ? 1 : 0; break;
      case kFont: {
        const int row = d.currentItem(kFont);
        // Row -1 means nothing is selected; the caption then keeps the font number it has.
        if (row >= 0 && row < static_cast<int>(fontNumbers_.size()))
          c().fontNumber() = fontNumbers_[static_cast<size_t>(row)];
        break;
      }
      default:
        if (!pick(d, command)) return 0;
    }
    samples(d);
    repaintPreview();
    return 0;
  }

 private:
  CaptionRecord c() { return w_.rec(); }
  // Tells whether colour and size apply to the first line or to the others. Without a tab strip
  // the first line is assumed.
  bool firstLine(DialogHost& d) const {
    auto* tabs = qobject_cast<TabStrip*>(d.control(kLineTabs));
    return !tabs || GetTabId(tabs) == kTabFirstLine;
  }

  // Sets up in a fixed order: the text buffer, the preview and tabs that use it, the record, then
  // the controls filled from the record. A failed allocation, a missing document or a record that
  // is too short returns 2, the same as Cancel.
  int init(DialogHost& d) {
    if (auto* deco = qobject_cast<Decoration*>(d.control(130))) deco->setDecorationStyle(29);
    if (auto* deco = qobject_cast<Decoration*>(d.control(131))) deco->setDecorationStyle(29);
    w_.buffer = MemAlloc(kCaptionTextBuffer);
    w_.text = reinterpret_cast<char*>(MemLock(w_.buffer));
    ChartDocRef doc = CurrentDoc();
    if (!w_.text || !doc) return 2;
    if (QWidget* host = d.control(kPreview)) {
      // The label is the Qt parent and deletes the widget, so preview_ must never be deleted here.
      preview_ = new CaptionPreview(&w_, host);
      preview_->resize(host->size());
      preview_->show();
    }
    if (auto* tabs = qobject_cast<TabStrip*>(d.control(kTabs))) SetUpTabs(tabs, 1, kTabEditText);
    if (auto* tabs = qobject_cast<TabStrip*>(d.control(kLineTabs)))
      SetUpTabs(tabs, 2, kTabFirstLine);

    if (ListCopyOut(doc.captions(), w_.index, w_.fixed, kCaptionFixedSize, w_.text,
                    kCaptionTextBuffer) < kCaptionFixedSize)
      return 2;
    // Guarantees an ending zero even if the stored text filled the buffer; strlen in the preview
    // relies on it.
    w_.text[kCaptionTextBuffer - 1] = 0;
    std::memcpy(w_.backup, w_.fixed + kBackupAt, kBackupBytes);

    if (auto* edit = qobject_cast<StyledEdit*>(d.control(kText))) edit->setStyledText(w_.text);
    QStringList names;
    fontNumbers_.clear();
    int selected = -1;
    const std::vector<std::string> all = FontNames();
    // Fonts without a number are left out, so a combo row is not an index into all. With numbers
    // 4, -1 and 7, fontNumbers_ becomes {4, 7} and a caption using font 7 selects row 1. If its
    // font is not listed, selected stays -1.
    for (size_t i = 0; i < all.size(); ++i) {
      const int number = FontNumberOf(all[i]);
      if (number < 0) continue;
      if (number == c().fontNumber()) selected = static_cast<int>(fontNumbers_.size());
      fontNumbers_.push_back(static_cast<uint16_t>(number));
      names << QString::fromStdString(all[i]);
    }
    d.setItems(kFont, names);
    d.setCurrentItem(kFont, selected);
    d.setChecked(kCenter, c().textStyle().centered() != 0);
    d.setChecked(kBold, c().textStyle().firstLineBold() != 0);
    samples(d);
    showTab(d);
    return kDialogRefresh;
  }

  void refresh(DialogHost& d) {
    const bool first = firstLine(d);
    // The record has a bold flag for the first line alone, so the box is hidden while the other
    // lines are being set.
    if (QWidget* bold = d.control(kBold)) bold->setVisible(first);
    samples(d);
  }

  // Every sample shows its field's value.
  void samples(DialogHost& d) {
    CaptionRecord r = c();
    TextStyleRef t = r.textStyle();
    auto color = [&](int id, int code) {
      if (QWidget* w = d.control(id)) w->setStyleSheet(colorStyle(code));
    };
    color(kFillSample, t.fillColor());
    color(kBorderSample, r.borderColor());
    color(kShadowSample, r.shadowColor());
    color(kPtrColorSample, r.pointerColor());
    d.setText(kWidthSample, borderWidthText(r.borderWidth()));
    // Any negative depth means no shadow and shows as "None"; 0 is shown as a number.
    d.setText(kDepthSample,
              r.shadowDepth() < 0 ? QStringLiteral("None") : QString::number(r.shadowDepth()));
    d.setText(kPtrWidthSample, r.pointerWidth() == 0 ? QStringLiteral("Hairline")
                                                     : QString::number(r.pointerWidth()));
    if (auto* tip = qobject_cast<QLabel*>(d.control(kTipSample)))
      tip->setPixmap(KitPicture(1907 + std::clamp<int>(r.pointerEnd(), 0, 3)));
    d.setText(kSideSample, sideText(r.pointerSide()));
    const bool first = firstLine(d);
    color(kTextColorSample, first ? t.firstTextColor() : t.otherTextColor());
    d.setText(kSizeSample, QString::number(first ? t.firstPointSize() : t.otherPointSize()));
  }

  void repaintPreview() {
    if (preview_) preview_->update();
  }

  // The edit control and the preview cover the same rectangle, so one is shown and the other
  // hidden. The text is read first when the sample is chosen, as the preview draws from the buffer
  // and not from the control.
  void showTab(DialogHost& d) {
    auto* tabs = qobject_cast<TabStrip*>(d.control(kTabs));
    const bool sample = tabs && GetTabId(tabs) == kTabSample;
    if (sample) readText(d);
    if (QWidget* e = d.control(kText)) e->setVisible(!sample);
    if (QWidget* p = d.control(kPreview)) p->setVisible(sample);
    repaintPreview();
  }

  void readText(DialogHost& d) {
    auto* edit = qobject_cast<StyledEdit*>(d.control(kText));
    if (!edit || !w_.text) return;
    std::string s = edit->styledText();
    // Leaves room for the closing zero: 3200 bytes are cut to 2999, and the copy below then writes
    // exactly 3000.
    if (s.size() > kCaptionTextBuffer - 1) s.resize(kCaptionTextBuffer - 1);
    std::memcpy(w_.text, s.c_str(), s.size() + 1);
  }

  // A pointer setting on a caption without one gives it a pointer on the
  // left.
  void pointerWanted() {
    // Called after a pointer colour, width or tip is picked. The side picker doesn't call it, so
    // choosing no side there is respected.
    if (c().pointerSide() == 0) c().pointerSide() = 1;
  }

  // The pickers; false when nothing changed.
  bool pick(DialogHost& d, int id) {
    QWidget* at = d.control(id);
    CaptionRecord r = c();
    TextStyleRef t = r.textStyle();
    // Text colour and size each have two fields; this choice picks the one that is both read and
    // written below.
    const bool first = firstLine(d);
    auto color = [&](int current) { return PickColor(at, current); };
    int v;
    switch (id) {
      case kFillBtn:
        // A negative result means no colour was picked, so the record is left alone and the caller
        // skips the redraw.
        if ((v = color(t.fillColor())) < 0) return false;
        t.fillColor() = static_cast<uint16_t>(v);
        return true;
      case kBorderBtn:
        if ((v = color(r.borderColor())) < 0) return false;
        r.borderColor() = static_cast<uint16_t>(v);
        return true;
      case kShadowBtn:
        if ((v = color(r.shadowColor())) < 0) return false;
        r.shadowColor() = static_cast<uint16_t>(v);
        return true;
      case kPtrColorBtn:
        if ((v = color(r.pointerColor())) < 0) return false;
        r.pointerColor() = static_cast<uint16_t>(v);
        pointerWanted();
        return true;
      case kTextColorBtn:
        if ((v = color(first ? t.firstTextColor() : t.otherTextColor())) < 0) return false;
        (first ? t.firstTextColor() : t.otherTextColor()) = static_cast<uint16_t>(v);
        return true;
      case kWidthBtn:
        v = PickBorderWidth(at, r.borderWidth());
        // -1 is a real border width here, so a negative result can't signal a cancel. An unchanged
        // value is what counts as no change.
        if (v == r.borderWidth()) return false;
        r.borderWidth() = static_cast<int16_t>(v);
        return true;
      case kDepthBtn:
        // -1 is a valid depth, meaning no shadow, so only results below it are treated as no
        // choice.
        if ((v = PickShadowDepth(at, r.shadowDepth())) < -1) return false;
        r.shadowDepth() = static_cast<int16_t>(v);
        return true;
      case kPtrWidthBtn:
        if ((v = PickLineWidth(at, r.pointerWidth())) < 0) return false;
        r.pointerWidth() = static_cast<uint16_t>(v);
        pointerWanted();
        return true;
      case kTipBtn:
        if ((v = PickPointerTip(at, r.pointerEnd())) < 0) return false;
        r.pointerEnd() = static_cast<uint16_t>(v);
        pointerWanted();
        return true;
      case kSideBtn:
        if ((v = PickPointerSide(at, r.pointerSide())) < 0) return false;
        r.pointerSide() = static_cast<uint16_t>(v);
        return true;
      case kSizeBtn: {
        const int current = first ? t.firstPointSize() : t.otherPointSize();
        v = PickFontSize(at, current);
        if (v < 0) return false;
        (first ? t.firstPointSize() : t.otherPointSize()) = static_cast<uint16_t>(v);
        return true;
      }
      default: return false;
    }
  }

  int finish(DialogHost& d, bool ok) {
    ChartDocRef doc = CurrentDoc();
    if (!doc) return 2;
    if (ok) {
      // The defaults are taken from the edited record before the old pointer geometry is put back.
      // Delete skips both steps and stores the record as edited.
      StoreCaptionDefaults(doc, c(), prefs());
      std::memcpy(w_.fixed + kBackupAt, w_.backup, kBackupBytes);
    }
    // Text typed since the last look at the sample is still only in the control, so it must be
    // fetched before the record is stored.
    readText(d);
    ListPut(doc.captions(), w_.index, w_.fixed, kCaptionFixedSize, w_.text);
    return ok ? 1 : kCaptionDelete;
  }

  // May run twice, from the tear-down command and from the destructor; the zeroed handle makes the
  // second call harmless. The null text also stops paintEvent and readText from touching freed
  // memory.
  void tearDown() {
    if (w_.buffer) {
      MemUnlock(w_.buffer);
      MemFree(w_.buffer);
    }
    w_.buffer = 0;
    w_.text = nullptr;
    preview_ = nullptr;  // owned by the dialog
  }

  Working w_;
  // Font number of each combo row, in the same order as the names given to the combo.
  std::vector<uint16_t> fontNumbers_;
  CaptionPreview* preview_ = nullptr;
};

}  // namespace

const DialogSpec& CaptionDialogSpec() {
  using K = KitKind;
  // Id 0 marks controls that the logic never looks up. An octal escape ends after three digits, so
  // "\2601400" is one byte followed by the characters 1400.
  static const DialogSpec table{
      133,
      "Caption",
      300,
      214,
      {
          kit(kTabs, K::TabStrip, "", 6, 4, 180, 14),
          kit(kText, K::StyledEdit, "\260SF50L2000", 6, 20, 180, 96),
          {kPreview, ControlKind::Label, "", 6, 20, 180, 96},
          kit(130, K::Decoration, "\26015", 4, 2, 184, 116),
          // One labelled row per setting: label, picker button, sample.
          kit(0, K::StyledLabel, "Box\260BF", 192, 4, 102, 50),
          kit(0, K::Label, "Fill:\260R", 194, 16, 36, 9),
          kit(kFillBtn, K::BitmapButton, "\2601400", 232, 14, 16, 12),
          {kFillSample, ControlKind::Label, "\302\260F", 250, 14, 40, 12},
          kit(0, K::Label, "Border:\260R", 194, 30, 36, 9),
          kit(kBorderBtn, K::BitmapButton, "\2601400", 232, 28, 16, 12),
          {kBorderSample, ControlKind::Label, "\302\260B", 250, 28, 40, 12},
          kit(0, K::Label, "Width:\260R", 194, 44, 36, 9),
          kit(kWidthBtn, K::BitmapButton, "\2601400", 232, 42, 16, 12),
          {kWidthSample, ControlKind::Label, "\302\260P", 250, 42, 44, 12},
          kit(0, K::StyledLabel, "Shadow\260BF", 192, 56, 102, 36),
          kit(0, K::Label, "Color:\260R", 194, 68, 36, 9),
          kit(kShadowBtn, K::BitmapButton, "\2601400", 232, 66, 16, 12),
          {kShadowSample, ControlKind::Label, "\302\260S", 250, 66, 40, 12},
          kit(0, K::Label, "Depth:\260R", 194, 82, 36, 9),
          kit(kDepthBtn, K::BitmapButton, "\2601400", 232, 80, 16, 12),
          {kDepthSample, ControlKind::Label, "\302\260s", 250, 80, 40, 12},
          kit(0, K::StyledLabel, "Line\260BF", 192, 94, 102, 64),
          kit(0, K::Label, "Color:\260R", 194, 106, 36, 9),
          kit(kPtrColorBtn, K::BitmapButton, "\2601400", 232, 104, 16, 12),
          {kPtrColorSample, ControlKind::Label, "\302\260B", 250, 104, 40, 12},
          kit(0, K::Label, "Width:\260R", 194, 120, 36, 9),
          kit(kPtrWidthBtn, K::BitmapButton, "\2601400", 232, 118, 16, 12),
          {kPtrWidthSample, ControlKind::Label, "\302\260P", 250, 118, 44, 12},
          kit(0, K::Label, "Tip:\260R", 194, 134, 36, 9),
          kit(kTipBtn, K::BitmapButton, "\2601400", 232, 132, 16, 12),
          {kTipSample, ControlKind::Label, "\302\260X", 250, 132, 40, 12},
          kit(0, K::Label, "Side:\260R", 194, 148, 36, 9),
          kit(kSideBtn, K::BitmapButton, "\2601400", 232, 146, 16, 12),
          {kSideSample, ControlKind::Label, "\302\260E", 250, 146, 44, 12},
          // The text of the lines, under the text itself.
          kit(131, K::Decoration, "\26015", 4, 120, 184, 56),
          kit(kLineTabs, K::TabStrip, "", 8, 122, 120, 14),
          kit(0, K::Label, "Color:\260R", 8, 142, 24, 9),
          kit(kTextColorBtn, K::BitmapButton, "\2601400", 34, 140, 16, 12),
          {kTextColorSample, ControlKind::Label, "\302\260T", 52, 140, 24, 12},
          kit(0, K::Label, "Size:\260R", 80, 142, 20, 9),
          kit(kSizeBtn, K::BitmapButton, "\2601400", 102, 140, 16, 12),
          {kSizeSample, ControlKind::Label, "\302\260P", 120, 140, 24, 12},
          {kBold, ControlKind::CheckBox, "Bold", 148, 140, 38, 12},
          {kFont, ControlKind::Combo, "", 8, 158, 132, 12},
          {kCenter, ControlKind::CheckBox, "Center", 144, 158, 42, 12},
          kit(kCaptionDelete, K::PictureTextButton, "Delete Caption", 6, 190, 80, 16),
          {1, ControlKind::DefaultButton, "OK", 180, 190, 52, 16},
          {2, ControlKind::Button, "Cancel", 240, 190, 52, 16},
      }};
  return table;
}

int RunCaptionDialog(QWidget* owner, int32_t captionIndex) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || captionIndex < 0 || captionIndex >= ListCount(doc.captions())) return 2;
  CaptionLogic logic(captionIndex);
  // Passed by reference because a copy would hold the same buffer handle and free it a second
  // time. The dialog is declared after logic and so is destroyed first, while the state its
  // preview points to still exists.
  DialogHost dialog(CaptionDialogSpec(), std::ref(logic), owner);
  return dialog.run();
}

}  // namespace q
