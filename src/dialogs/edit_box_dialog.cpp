/*
 * Edits one box on a private copy of its record and text, and writes the copy back to the
 * document's list when a closing button other than Cancel is accepted. EditBoxDialog loads the
 * copy and runs the host; Logic answers the commands by opening a picker, writing the choice into
 * the copied record and updating the sample and the preview. The result names the button that
 * closed the dialog, and RunEditBoxDialog acts on it, measuring the box after OK or going on to
 * the Color Groups dialog. The pickers and the delete rules are replaceable sets of functions
 * shared by the whole program.
 */
#include "dialogs/edit_box_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>
#include <cstring>
#include <string>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/pickers.h"
#include "controls/sample_controls.h"
#include "dialogs/color_groups_dialog.h"
#include "dialogs/dialog_host.h"
#include "document/chart_doc.h"
#include "foundation/messages.h"
#include "foundation/record_list.h"
#include "render/text_block.h"
#include "textctl/styled_edit.h"
#include "tree/adjust.h"
#include "tree/layout_hooks.h"
#include "tree/undo.h"

namespace q {
namespace {

// In bytes, with one kept for the terminating zero: texts are cut to 2999.
constexpr size_t kTextBuffer = 3000;

// The colour buttons are followed directly by their samples, since Logic adds 1 to find them.
// Closing buttons double as results, so kColorGroups must agree with the kEditBoxColorGroups that
// RunEditBoxDialog compares against.
enum : int {
  kDelete = 101,
  kAdd = 102,
  kTextTabs = 103,
  kText = 104,
  kFill = 105,
  kFillSample = 106,
  kBorder = 107,
  kBorderSample = 108,
  kBorderWidth = 109,
  kBorderWidthSample = 110,
  kShadow = 111,
  kShadowSample = 112,
  kShadowDepth = 113,
  kShadowDepthSample = 114,
  kLineColor = 115,
  kLineColorSample = 116,
  kLineWidth = 117,
  kLineWidthSample = 118,
  kLineType = 119,
  kLineTypeSample = 120,
  kLineShape = 121,
  kLineShapeSample = 122,
  kLineTabs = 123,
  kTextColor = 124,
  kTextColorSample = 125,
  kPointSize = 126,
  kPointSizeSample = 127,
  kBold = 128,
  kColorGroups = 129,
  kFrameBox = 133,
  kFrameText = 134,
  kPreview = 135,
};

// Tab ids of the two strips.
constexpr int kTabEditText = 1, kTabSample = 2;
// The first line has the higher id here. Logic tests for this id alone, so a missing strip,
// reported as 0, counts as the other lines.
constexpr int kTabFirstLine = 2, kTabOther = 1;

int Kit(KitKind k) { return static_cast<int>(k); }

// One labelled picker button with its sample, a row of the right column.
void AddRow(std::vector<ControlSpec>& c, int y, const char* label, int button, int sample,
            const char* sampleText) {
  c.push_back({0, ControlKind::Kit, label, 172, y + 2, 40, 9, Kit(KitKind::Label)});
  c.push_back({button, ControlKind::Kit,
               "\xB0"
               "1400",
               214, y, 12, 12, Kit(KitKind::BitmapButton)});
  c.push_back({sample, ControlKind::Kit, sampleText, 230, y, 40, 12, Kit(KitKind::ValueSample)});
}

DialogSpec EditBoxSpec() {
  DialogSpec s{131, "Edit Box", 282, 236, {}};
  auto& c = s.controls;
  c.push_back({kTextTabs, ControlKind::Kit, "", 6, 4, 156, 13, Kit(KitKind::TabStrip)});
  c.push_back({kFrameBox, ControlKind::Kit,
               "\xB0"
               "29",
               6, 17, 156, 122, Kit(KitKind::Decoration)});
  c.push_back(
      {kText, ControlKind::Kit, "\xB0SF50L2000", 9, 19, 150, 116, Kit(KitKind::StyledEdit)});
  // Takes exactly the place of the text edit above; the text tabs show one of the two and hide the
  // other.
  c.push_back({kPreview, ControlKind::Kit, "", 9, 19, 150, 116, Kit(KitKind::ChartSample)});

  c.push_back({0, ControlKind::Kit,
               "Box\xB0"
               "BF",
               168, 4, 108, 56, Kit(KitKind::StyledLabel)});
  AddRow(c, 17, "Fill:\xB0R", kFill, kFillSample,
         "\xB0"
         "F");
  AddRow(c, 31, "Border:\xB0R", kBorder, kBorderSample,
         "\xB0"
         "B");
  AddRow(c, 45, "Width:\xB0R", kBorderWidth, kBorderWidthSample,
         "\xB0"
         "b");
  c.push_back({0, ControlKind::Kit,
               "Shadow\xB0"
               "BF",
               168, 62, 108, 40, Kit(KitKind::StyledLabel)});
  AddRow(c, 73, "Color:\xB0R", kShadow, kShadowSample,
         "\xB0"
         "S");
  AddRow(c, 87, "Depth:\xB0R", kShadowDepth, kShadowDepthSample,
         "\xB0"
         "s");
  c.push_back({0, ControlKind::Kit,
               "Line\xB0"
               "BF",
               168, 104, 108, 70, Kit(KitKind::StyledLabel)});
  AddRow(c, 115, "Color:\xB0R", kLineColor, kLineColorSample,
         "\xB0"
         "B");
  AddRow(c, 129, "Width:\xB0R", kLineWidth, kLineWidthSample,
         "\xB0"
         "l");
  AddRow(c, 143, "Type:\xB0R", kLineType, kLineTypeSample,
         "\xB0"
         "t");
  AddRow(c, 157, "Shape:\xB0R", kLineShape, kLineShapeSample,
         "\xB0"
         "e");

  c.push_back({kLineTabs, ControlKind::Kit, "", 6, 142, 156, 13, Kit(KitKind::TabStrip)});
  c.push_back({kFrameText, ControlKind::Kit,
               "\xB0"
               "29",
               6, 155, 156, 33, Kit(KitKind::Decoration)});
  c.push_back({0, ControlKind::Kit, "Color:\xB0R", 10, 161, 26, 9, Kit(KitKind::Label)});
  c.push_back({kTextColor, ControlKind::Kit,
               "\xB0"
               "1400",
               38, 159, 12, 12, Kit(KitKind::BitmapButton)});
  c.push_back(
      {kTextColorSample, ControlKind::Kit, "\xB0T", 52, 159, 20, 12, Kit(KitKind::ValueSample)});
  c.push_back({0, ControlKind::Kit, "Size:\xB0R", 76, 161, 20, 9, Kit(KitKind::Label)});
  c.push_back({kPointSize, ControlKind::Kit,
               "\xB0"
               "1400",
               98, 159, 12, 12, Kit(KitKind::BitmapButton)});
  c.push_back(
      {kPointSizeSample, ControlKind::Kit, "\xB0P", 112, 159, 30, 12, Kit(KitKind::ValueSample)});
  c.push_back({kBold, ControlKind::CheckBox, "Bold", 10, 174, 40, 10});

  c.push_back({kColorGroups, ControlKind::Kit,
               "Color Groups...\xB0"
               "1201",
               6, 196, 84, 14, Kit(KitKind::PictureTextButton)});
  c.push_back({kDelete, ControlKind::Kit,
               "Delete Box...\xB0"
               "1202",
               94, 196, 78, 14, Kit(KitKind::PictureTextButton)});
  c.push_back({kAdd, ControlKind::Kit,
               "Add Box\xB0"
               "1203",
               180, 196, 60, 14, Kit(KitKind::PictureTextButton)});
  c.push_back({1, ControlKind::DefaultButton, "OK", 170, 216, 50, 14});
  c.push_back({2, ControlKind::Button, "Cancel", 226, 216, 50, 14});
  return s;
}

// Created on first use, so rules can be installed before a dialog has been opened. An empty
// function in the set means that the built-in answer applies.
BoxDeleteRules& deleteRules() {
  static BoxDeleteRules rules;
  return rules;
}

bool CanDelete(int32_t box) {
  if (deleteRules().canDelete) return deleteRules().canDelete(box);
  // Without an installed rule a box may go as long as it is not the last one; with no document the
  // answer is no.
  ChartDocRef doc = CurrentDoc();
  return doc && ListCount(doc.boxes()) > 1;
}

bool ConfirmDelete(int32_t box) {
  if (deleteRules().confirm) return deleteRules().confirm(box);
  return ShowMessage(kMsgDeleteBox, "boxes that go with it") == kButtonOk;
}

// Valid only while EditBoxDialog runs, because the host lives on its stack.
DialogHost* g_open = nullptr;

// The dialog's working state: a copy of the box and its text.
struct EditBoxState {
  int32_t index = 0;
  bool newBox = false;
  uint8_t box[kBoxFixedSize] = {};
  std::string text;
};

ValueSample* Sample(DialogHost& d, int id) { return qobject_cast<ValueSample*>(d.control(id)); }

void SetSample(DialogHost& d, int id, int value) {
  if (ValueSample* s = Sample(d, id)) s->setValue(value);
}

int SampleValue(DialogHost& d, int id) {
  ValueSample* s = Sample(d, id);
  return s ? s->value() : 0;
}

void Show(DialogHost& d, int id, bool on) {
  if (QWidget* w = d.control(id)) w->setVisible(on);
}

void RepaintPreview(DialogHost& d) {
  if (QWidget* w = d.control(kPreview)) w->update();
}

// The edit's text, cut to the buffer.
void ReadText(DialogHost& d, EditBoxState& s) {
  if (auto* edit = qobject_cast<StyledEdit*>(d.control(kText))) {
    s.text = edit->styledText();
    // The limit counts bytes of the styled text, not visible characters.
    if (s.text.size() > kTextBuffer - 1) s.text.resize(kTextBuffer - 1);
  }
}

int TabId(DialogHost& d, int id) {
  auto* strip = qobject_cast<TabStrip*>(d.control(id));
  // 0 matches no tab id of either strip.
  return strip ? GetTabId(strip) : 0;
}

void CentreOnScreen(QWidget& w) {
  if (QScreen* s = QGuiApplication::primaryScreen())
    w.move(s->availableGeometry().center() - w.rect().center());
}

int AskOtherSize(QWidget* owner, int current) {
  bool ok = false;
  int v = QInputDialog::getInt(owner, QStringLiteral("Font Size"), QStringLiteral("Point size:"),
                               current, 1, 300, 1, &ok);
  // Cancel gives -1, which lies outside the accepted range of 1 to 300 and so cannot be mistaken
  // for a size.
  return ok ? v : -1;
}

EditPickers RealPickers() {
  EditPickers real;
  real.color = [](QWidget* w, int c) { return PickColor(w, c); };
  real.borderWidth = [](QWidget* w, int c) { return PickBorderWidth(w, c); };
  real.shadowDepth = [](QWidget* w, int c) { return PickShadowDepth(w, c); };
  real.lineWidth = [](QWidget* w, int c) { return PickLineWidth(w, c); };
  real.lineType = [](QWidget* w, int c, int width) { return PickLineType(w, c, width); };
  real.lineShape = [](QWidget* w, int c) { return PickConnectShape(w, c); };
  // The point size picker also takes a function for sizes entered by hand; that input box is owned
  // by the window around the button, not by the button itself.
  real.pointSize = [](QWidget* w, int c) {
    return PickPointSize(w, c,
                         [w](int size) { return AskOtherSize(w ? w->window() : nullptr, size); });
  };
  real.number = [](QWidget* w, int menu, int c) { return PickNumber(w, menu, c); };
  real.namedItem = [](QWidget* w, int menu, int c) { return PickNamedItem(w, menu, c); };
  real.preset = [](QWidget* w, int first, int c) { return PickPreset(w, first, c); };
  return real;
}

int Logic(DialogHost& d, int command, EditBoxState& s) {
  // These are views into the state's bytes, so assigning to a field edits the copy at once, while
  // the document stays unchanged until ListPut.
  BoxRecord box(s.box);
  TextStyleRef style = box.textStyle();
  LineStyleRef line = box.lineStyle();
  EditPickers& pick = editPickers();
  // Asked from the strip on each call instead of being remembered, so the text colour and size
  // commands follow the tab that is set now.
  const bool firstLine = TabId(d, kLineTabs) == kTabFirstLine;
  switch (command) {
    case kDialogInit: {
      ChartDocRef doc = CurrentDoc();
      // The preview is given the addresses of the copied record and text, so later edits need just
      // a repaint to show.
      if (auto* preview = qobject_cast<ChartSample*>(d.control(kPreview)))
        preview->setRecord(s.box, &s.text, true);
      if (auto* strip = qobject_cast<TabStrip*>(d.control(kTextTabs)))
        SetUpTabs(strip, 1, kTabEditText);
      if (auto* strip = qobject_cast<TabStrip*>(d.control(kLineTabs)))
        SetUpTabs(strip, 2, kTabFirstLine);
      if (auto* edit = qobject_cast<StyledEdit*>(d.control(kText))) edit->setStyledText(s.text);
      // Centring is a setting of the document; the copy takes it over whatever the box held, and
      // without a document it is off.
      style.centered() = doc ? doc.boxCentered() : 0;
      SetSample(d, kFillSample, style.fillColor());
      SetSample(d, kBorderSample, box.borderColor());
      SetSample(d, kBorderWidthSample, box.borderWidth());
      SetSample(d, kShadowSample, box.shadowColor());
      // The depth is stored unsigned but can be -1: the cast turns a stored 65535 back into -1 for
      // the sample.
      SetSample(d, kShadowDepthSample, static_cast<int16_t>(box.shadowDepth()));
      SetSample(d, kLineColorSample, line.color());
      SetSample(d, kLineWidthSample, line.width());
      SetSample(d, kLineTypeSample, line.pattern());
      SetSample(d, kLineShapeSample, box.lineShape());
      d.setChecked(kBold, style.firstLineBold() != 0);
      // The strip starts on the edit tab, so the preview sharing its place begins hidden.
      Show(d, kPreview, false);
      // A new box cannot be deleted from here, and the lines below also take away adding another
      // and opening the colour groups.
      if (s.newBox || !CanDelete(s.index)) Show(d, kDelete, false);
      if (s.newBox) {
        Show(d, kAdd, false);
        Show(d, kColorGroups, false);
      }
      CentreOnScreen(d);
      return 0;
    }
    // Handles just what depends on the line tab; the other samples are set at initialisation and
    // by their own commands. The host's refresh right after initialisation fills these two for the
    // first time.
    case kDialogRefresh:
      SetSample(d, kTextColorSample, firstLine ? style.firstTextColor() : style.otherTextColor());
      SetSample(d, kPointSizeSample, firstLine ? style.firstPointSize() : style.otherPointSize());
      Show(d, kBold, firstLine);
      return 0;
    case kDialogTearDown:
      // Takes the addresses back before the state they point into goes out of scope in
      // EditBoxDialog.
      if (auto* preview = qobject_cast<ChartSample*>(d.control(kPreview)))
        preview->setRecord(nullptr, nullptr, true);
      return 0;
    case kFill:
    case kBorder:
    case kShadow:
    case kLineColor:
    case kTextColor: {
      // Selects which bytes of the copy the picker edits. For the text colour that depends on the
      // line tab, so the same button serves two fields.
      LeField<uint16_t> field = command == kFill        ? style.fillColor()
                                : command == kBorder    ? box.borderColor()
                                : command == kShadow    ? box.shadowColor()
                                : command == kLineColor ? line.color()
                                : firstLine             ? style.firstTextColor()
                                                        : style.otherTextColor();
      // For the other buttons the sample is the next identifier: kFill 105 leads to 106,
      // kLineColor 115 to 116.
      const int sample = command == kTextColor ? kTextColorSample : command + 1;
      int c = pick.color(d.control(command), field);
      // A negative answer means that nothing was chosen.
      if (c < 0) return 0;
      field = static_cast<uint16_t>(c);
      SetSample(d, sample, c);
      RepaintPreview(d);
      return 0;
    }
    case kBorderWidth: {
      const int current = SampleValue(d, kBorderWidthSample);
      const int w = pick.borderWidth(d.control(command), current);
      // Here an unchanged value is the sign that nothing is to be done; a different answer is
      // stored even if it is negative, unlike in the colour and line cases.
      if (w == current) return 0;
      box.borderWidth() = static_cast<int16_t>(w);
      SetSample(d, kBorderWidthSample, w);
      RepaintPreview(d);
      return 0;
    }
    case kShadowDepth: {
      const int v = pick.shadowDepth(d.control(command), static_cast<int16_t>(box.shadowDepth()));
      // -1 is a valid depth, so only lower answers count as no choice.
      if (v < -1) return 0;
      // Through the signed type, -1 is stored as 65535, the form that the casts above turn back.
      box.shadowDepth() = static_cast<uint16_t>(static_cast<int16_t>(v));
      SetSample(d, kShadowDepthSample, v);
      RepaintPreview(d);
      return 0;
    }
    case kLineWidth: {
      const int v = pick.lineWidth(d.control(command), line.width());
      if (v < 0) return 0;
      line.width() = static_cast<uint16_t>(v);
      SetSample(d, kLineWidthSample, v);
      RepaintPreview(d);
      return 0;
    }
    case kLineType: {
      // The picker is also given the current line width, beside the pattern it is to change.
      const int v = pick.lineType(d.control(command), line.pattern(), line.width());
      if (v < 0) return 0;
      line.pattern() = static_cast<uint16_t>(v);
      SetSample(d, kLineTypeSample, v);
      RepaintPreview(d);
      return 0;
    }
    case kLineShape: {
      const int v = pick.lineShape(d.control(command), box.lineShape());
      if (v < 0) return 0;
      box.lineShape() = static_cast<uint16_t>(v);
      SetSample(d, kLineShapeSample, v);
      RepaintPreview(d);
      return 0;
    }
    case kPointSize: {
      // First line and other lines have separate sizes; as with the colours, the tab decides which
      // one is written.
      LeField<uint16_t> field = firstLine ? style.firstPointSize() : style.otherPointSize();
      const int v = pick.pointSize(d.control(command), field);
      if (v < 0) return 0;
      field = static_cast<uint16_t>(v);
      SetSample(d, kPointSizeSample, v);
      RepaintPreview(d);
      return 0;
    }
    case kBold:
      // The click has already switched the check box, so its new state is what gets stored.
      style.firstLineBold() = d.checked(kBold) ? 1 : 0;
      RepaintPreview(d);
      return 0;
    // No box data changes; the refresh switches the text samples and the Bold box to the other set
    // of lines.
    case kLineTabs: return kDialogRefresh;
    case kTextTabs: {
      const bool sample = TabId(d, kTextTabs) == kTabSample;
      // The preview draws from the state's text, so the edit has to be read before the preview is
      // shown. Going back needs no copying, because the hidden edit keeps its content.
      if (sample) ReadText(d, s);
      Show(d, kText, !sample);
      Show(d, kPreview, sample);
      return 0;
    }
    case kDelete:
      // If the user declines, the dialog stays open with the edits intact. After consent the copy
      // is stored like for OK, and the result tells the caller that Delete was chosen.
      if (!ConfirmDelete(s.index)) return 0;
      [[fallthrough]];
    case 1:
    case kAdd:
    case kColorGroups: {
      // On the edit tab the latest typing is still in the control alone, so it is fetched before
      // storing.
      ReadText(d, s);
      ChartDocRef doc = CurrentDoc();
      // Record and text are written together at the box's index. When there is no document or the
      // list refuses the record, the answer 0 keeps the dialog open and the edits are not lost.
      if (!doc || !ListPut(doc.boxes(), s.index, s.box, kBoxFixedSize, s.text.c_str())) {
        ShowMessage(kMsgLowMemory);
        return 0;
      }
      // The button's identifier becomes the dialog's result: 1 for OK, otherwise 101, 102 or 129.
      return command;
    }
    case 2: return 2;
    default: return 0;
  }
}

}  // namespace

// One set for the whole program, also used by the Colors dialog. The reference lets a caller
// replace single entries, which then stay in force until ResetEditPickers.
EditPickers& editPickers() {
  static EditPickers pickers = RealPickers();
  return pickers;
}

void ResetEditPickers() { editPickers() = RealPickers(); }

// Replaces the whole set; passing empty rules brings back the built-in answers.
void SetBoxDeleteRules(BoxDeleteRules rules) { deleteRules() = std::move(rules); }

int EditBoxDialog(QWidget* owner, int32_t index, bool newBox) {
  ChartDocRef doc = CurrentDoc();
  // A bad index is answered like Cancel, so callers treat it as nothing changed.
  if (!doc || index < 0 || index >= ListCount(doc.boxes())) return 2;
  EditBoxState state;
  state.index = index;
  state.newBox = newBox;
  // A record shorter than the fixed part would leave the copy incomplete, so it is not opened for
  // editing.
  if (ListCopyOut(doc.boxes(), index, state.box, kBoxFixedSize) < kBoxFixedSize) return 2;
  state.text = ListRecordText(doc.boxes(), index, kBoxFixedSize);
  if (state.text.size() > kTextBuffer - 1) state.text.resize(kTextBuffer - 1);

  // The state is declared before the host, whose lambda refers to it, and therefore outlives the
  // host's tear-down.
  DialogHost host(
      EditBoxSpec(), [&state](DialogHost& d, int command) { return Logic(d, command, state); },
      owner);
  DialogHost* previous = g_open;
  g_open = &host;
  const int result = host.run();
  g_open = previous;
  return result;
}

int EditBoxDialogForActiveWindow(int32_t index, bool newBox) {
  return EditBoxDialog(QApplication::activeWindow(), index, newBox);
}

int RunEditBoxDialog(QWidget* owner, int32_t boxIndex) {
  const int result = EditBoxDialog(owner, boxIndex, false);
  ChartDocRef doc = CurrentDoc();
  // After Cancel nothing was stored, so the chart is neither repainted nor marked as modified.
  if (result == 2 || !doc) return result;
  if (result == 1) {
    {
      // The pointer into the list is used only inside this block, so the binding is gone before
      // ApplyTrim runs. A null record is skipped, and the measuring works on the record as just
      // stored.
      ListBinding bound(doc.boxes());
      if (uint8_t* p = bound[boxIndex]) MeasureBox(BoxRecord(p));
    }
    ApplyTrim();
    RecordUndo(0, 0);  // the edit has no undo step of its own
  } else if (result == kEditBoxColorGroups) {
    // The edits to this box are already in the document here. The undo record has to come before
    // the next call, which changes the boxes before it returns.
    RecordUndo(boxIndex, kUndoColorGroup);
    RunColorGroupsDialog(owner, boxIndex);
  }
  chartView().repaint();
  // Set for all results but Cancel, even if the Color Groups dialog was then cancelled, because
  // the box itself was stored.
  doc.modified() = 1;
  return result;
}

DialogHost* OpenEditBoxDialog() { return g_open; }

}  // namespace q
