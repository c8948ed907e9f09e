/*
 * Recolours a group of related boxes in one step. The user picks who is meant, starting from one
 * box, and sets values for box, shadow, line and text, each group with its own check box. The
 * value samples hold the pending settings, so nothing reaches the document until Change runs
 * Apply. Apply remembers the settings in the document, has CollectColorGroupBoxes find the boxes,
 * and writes the checked groups into them. RunColorGroupsDialog then marks the document modified
 * and repaints the chart.
 */
#include "dialogs/color_groups_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <deque>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/popup_list.h"
#include "controls/sample_controls.h"
#include "dialogs/dialog_host.h"
#include "dialogs/edit_box_dialog.h"
#include "document/chart_doc.h"
#include "foundation/record_list.h"
#include "tree/layout_hooks.h"

namespace q {
namespace {

// A sample's id must be its picker's id plus 1, as with kFill 105 and kFillSample 106, because
// Logic finds the sample that way.
enum : int {
  kWho = 103,
  kBoxCheck = 104,
  kFill = 105,
  kFillSample = 106,
  kBorder = 107,
  kBorderSample = 108,
  kBorderWidth = 109,
  kBorderWidthSample = 110,
  kShadowCheck = 111,
  kShadow = 112,
  kShadowSample = 113,
  kLineCheck = 114,
  kLineColor = 115,
  kLineColorSample = 116,
  kLineWidth = 117,
  kLineWidthSample = 118,
  kLineType = 119,
  kLineTypeSample = 120,
  kTextCheck = 121,
  kText = 122,
  kTextSample = 123,
  kIncludeCurrent = 124,
};

constexpr int kWhoMenu = 167;
// Ordered by the who value, which runs from 1 to 4, so the name of who is at index who - 1. The
// same order is used for the popup menu.
const char* const kWhoNames[4] = {"Ancestors", "Descendants", "Same generation", "All Boxes"};

int Kit(KitKind k) { return static_cast<int>(k); }

// Places a label, a picker button and a sample side by side. For x = 110 and y = 38 the label is
// at 110,40, the button at 148,38 and the sample at 162,38.
void AddRow(std::vector<ControlSpec>& c, int x, int y, const char* label, int button, int sample,
            const char* sampleText) {
  c.push_back({0, ControlKind::Kit, label, x, y + 2, 36, 9, Kit(KitKind::Label)});
  // The literal is split because a hex escape takes in all hex digits that follow; joined, 1400
  // would become part of it.
  c.push_back({button, ControlKind::Kit,
               "\xB0"
               "1400",
               x + 38, y, 12, 12, Kit(KitKind::BitmapButton)});
  c.push_back({sample, ControlKind::Kit, sampleText, x + 52, y, 32, 16, Kit(KitKind::ValueSample)});
}

DialogSpec ColorGroupsSpec() {
  DialogSpec s{140, "Color Groups", 212, 176, {}};
  auto& c = s.controls;
  c.push_back({0, ControlKind::Kit, "Who:\xB0R", 8, 8, 24, 9, Kit(KitKind::Label)});
  c.push_back({kWho, ControlKind::Kit, "Ancestors", 36, 6, 80, 12, Kit(KitKind::PopupField)});
  c.push_back({kIncludeCurrent, ControlKind::CheckBox, "Include Current Box", 120, 7, 88, 10});

  c.push_back({kBoxCheck, ControlKind::CheckBox, "Box", 8, 26, 60, 10});
  AddRow(c, 8, 38, "Fill:\xB0R", kFill, kFillSample,
         "\xB0"
         "F");
  AddRow(c, 8, 56, "Border:\xB0R", kBorder, kBorderSample,
         "\xB0"
         "B");
  AddRow(c, 8, 74, "Width:\xB0R", kBorderWidth, kBorderWidthSample, "\xB0P");
  c.push_back({kShadowCheck, ControlKind::CheckBox, "Shadow", 8, 96, 60, 10});
  AddRow(c, 8, 108, "Color:\xB0R", kShadow, kShadowSample, "\xB0S");

  c.push_back({kLineCheck, ControlKind::CheckBox, "Line", 110, 26, 60, 10});
  AddRow(c, 110, 38, "Color:\xB0R", kLineColor, kLineColorSample,
         "\xB0"
         "B");
  AddRow(c, 110, 56, "Width:\xB0R", kLineWidth, kLineWidthSample, "\xB0P");
  AddRow(c, 110, 74, "Type:\xB0R", kLineType, kLineTypeSample, "\xB0t");
  c.push_back({kTextCheck, ControlKind::CheckBox, "Text", 110, 96, 60, 10});
  AddRow(c, 110, 108, "Color:\xB0R", kText, kTextSample, "\xB0T");

  c.push_back({1, ControlKind::DefaultButton, "Change", 98, 156, 50, 14});
  c.push_back({2, ControlKind::Button, "Cancel", 156, 156, 50, 14});
  return s;
}

struct ColorGroupsState {
  int32_t box = 0;
  int who = kWhoAncestors;
};

ValueSample* Sample(DialogHost& d, int id) { return qobject_cast<ValueSample*>(d.control(id)); }

// Gives 0 when the control is missing or is not a ValueSample.
int SampleValue(DialogHost& d, int id) {
  ValueSample* s = Sample(d, id);
  return s ? s->value() : 0;
}

void SetSample(DialogHost& d, int id, int value) {
  if (ValueSample* s = Sample(d, id)) s->setValue(value);
}

void ShowWho(DialogHost& d, int who) {
  // who must already be 1 to 4, since it indexes the name table unchecked; both callers in Logic
  // test it first.
  if (auto* f = qobject_cast<PopupField*>(d.control(kWho)))
    f->setText(QString::fromLatin1(kWhoNames[who - 1]));
}

// The check box of the group a value belongs to.
int CheckOf(int command) {
  switch (command) {
    case kFill:
    case kBorder:
    case kBorderWidth: return kBoxCheck;
    case kShadow: return kShadowCheck;
    case kText: return kTextCheck;
    // Covers the line's colour, width and type, the remaining pickers that ask for a check box.
    default: return kLineCheck;
  }
}

// Changes the boxes and the document's remembered settings.
void Apply(DialogHost& d, const ColorGroupsState& s) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  // The settings are remembered before the check boxes are looked at, so Change keeps them even if
  // no group is checked and no box is altered.
  doc.cgWho() = static_cast<uint16_t>(s.who);
  doc.cgFillColor() = static_cast<uint16_t>(SampleValue(d, kFillSample));
  doc.cgBorderColor() = static_cast<uint16_t>(SampleValue(d, kBorderSample));
  // A width of -1 is kept in the unsigned field as 65535. Casting back to int16_t, here for the
  // boxes and in Logic for the sample, restores the -1.
  doc.cgBorderWidth() =
      static_cast<uint16_t>(static_cast<int16_t>(SampleValue(d, kBorderWidthSample)));
  doc.cgShadowColor() = static_cast<uint16_t>(SampleValue(d, kShadowSample));
  doc.cgTextColor() = static_cast<uint16_t>(SampleValue(d, kTextSample));
  doc.cgLine().color() = static_cast<uint16_t>(SampleValue(d, kLineColorSample));
  doc.cgLine().width() = static_cast<uint16_t>(SampleValue(d, kLineWidthSample));
  doc.cgLine().pattern() = static_cast<uint16_t>(SampleValue(d, kLineTypeSample));

  const bool box = d.checked(kBoxCheck), shadow = d.checked(kShadowCheck);
  const bool line = d.checked(kLineCheck), text = d.checked(kTextCheck);
  if (!box && !shadow && !line && !text) return;
  // Collected before the list is bound below, as the collector makes a binding of its own that
  // ends when it returns.
  const std::vector<int32_t> chosen =
      CollectColorGroupBoxes(s.box, s.who, d.checked(kIncludeCurrent));
  ListBinding bound(doc.boxes());
  for (int32_t i : chosen) {
    uint8_t* p = bound[i];
    if (!p) continue;
    BoxRecord b(p);
    if (box) {
      b.textStyle().fillColor() = doc.cgFillColor();
      b.borderColor() = doc.cgBorderColor();
      b.borderWidth() = static_cast<int16_t>(doc.cgBorderWidth());
    }
    if (shadow) b.shadowColor() = doc.cgShadowColor();
    if (line) {
      b.lineStyle().width() = doc.cgLine().width();
      b.lineStyle().color() = doc.cgLine().color();
      b.lineStyle().pattern() = doc.cgLine().pattern();
    }
    if (text) {
      // The group has a single text colour, so the first line and the other lines both receive it.
      b.textStyle().firstTextColor() = doc.cgTextColor();
      b.textStyle().otherTextColor() = doc.cgTextColor();
    }
  }
}

int Logic(DialogHost& d, int command, ColorGroupsState& s) {
  EditPickers& pick = editPickers();
  ChartDocRef doc = CurrentDoc();
  switch (command) {
    case kDialogInit: {
      s.who = doc ? doc.cgWho() : kWhoAncestors;
      // A remembered value outside the known range falls back to Ancestors, which also keeps
      // ShowWho within its table.
      if (s.who < kWhoAncestors || s.who > kWhoAllBoxes) s.who = kWhoAncestors;
      ShowWho(d, s.who);
      if (doc) {
        SetSample(d, kFillSample, doc.cgFillColor());
        SetSample(d, kBorderSample, doc.cgBorderColor());
        SetSample(d, kBorderWidthSample, static_cast<int16_t>(doc.cgBorderWidth()));
        SetSample(d, kShadowSample, doc.cgShadowColor());
        SetSample(d, kLineColorSample, doc.cgLine().color());
        SetSample(d, kLineWidthSample, doc.cgLine().width());
        SetSample(d, kLineTypeSample, doc.cgLine().pattern());
        SetSample(d, kTextSample, doc.cgTextColor());
      }
      d.setChecked(kIncludeCurrent, true);
      if (QScreen* screen = QGuiApplication::primaryScreen())
        d.move(screen->availableGeometry().center() - d.rect().center());
      return 0;
    }
    case kDialogRefresh:
      // The choice matters for Ancestors and Descendants only; the other two groups are collected
      // without regard to it.
      if (QWidget* w = d.control(kIncludeCurrent))
        w->setVisible(s.who == kWhoAncestors || s.who == kWhoDescendants);
      return 0;
    case kWho: {
      const int v = pick.namedItem(d.control(kWho), kWhoMenu, s.who);
      // A result outside 1 to 4 is no choice, so the current group stays.
      if (v < 1 || v > 4) return 0;
      s.who = v;
      ShowWho(d, v);
      return kDialogRefresh;
    }
    case kFill:
    case kBorder:
    case kShadow:
    case kLineColor:
    case kText:
    case kBorderWidth:
    case kLineWidth:
    case kLineType: {
      const int sample = command + 1;
      const int current = SampleValue(d, sample);
      int v = current;
      QWidget* at = d.control(command);
      if (command == kBorderWidth) {
        v = pick.borderWidth(at, current);
      } else if (command == kLineWidth) {
        v = pick.lineWidth(at, current);
      } else if (command == kLineType) {
        // The line type picker is also given the line width now shown in its sample, not the one
        // stored in the document.
        v = pick.lineType(at, current, SampleValue(d, kLineWidthSample));
      } else {
        v = pick.color(at, current);
      }
      // Border widths go down to -1 (none); the other pickers cancel below 0.
      if (v == current || (command == kBorderWidth ? v < -1 : v < 0)) return 0;
      SetSample(d, sample, v);
      // Picking a value checks its group, so that Change applies it without a further click.
      d.setChecked(CheckOf(command), true);
      return 0;
    }
    case 1: Apply(d, s); return 1;
    case 2: return 2;
    default: return 0;
  }
}

// The dialog now running, or null. The earlier value is saved and put back around run(), so a
// nested dialog doesn't lose the outer one.
DialogHost* g_open = nullptr;

}  // namespace

// Returns box indices in ascending order. Without a document, or with a start that is out of range
// or has no record, the result is empty.
std::vector<int32_t> CollectColorGroupBoxes(int32_t start, int who, bool includeStart) {
  std::vector<int32_t> out;
  ChartDocRef doc = CurrentDoc();
  if (!doc) return out;
  ListBinding bound(doc.boxes());
  const int32_t n = bound.count();
  if (start < 0 || start >= n || !bound[start]) return out;
  // The four links that join a box to others. The spouse link is among them, so a walk passes
  // through spouses as well as parents.
  auto linksOf = [&](int32_t i, int32_t(&links)[4]) {
    BoxRecord b(bound[i]);
    links[0] = b.motherLink();
    links[1] = b.fatherLink();
    links[2] = b.parentLink();
    links[3] = b.spouseALink();
  };
  if (who == kWhoSameGeneration || who == kWhoAllBoxes) {
    // One pass over the list with no links followed. The start box matches its own generation, so
    // it is always in the result here, whatever includeStart says.
    const int16_t level = BoxRecord(bound[start]).generation();
    for (int32_t i = 0; i < n; ++i)
      if (bound[i] && (who == kWhoAllBoxes || BoxRecord(bound[i]).generation() == level))
        out.push_back(i);
    return out;
  }
  // Descendants walk the links backwards: an index of who names each box.
  std::vector<std::vector<int32_t>> namedBy;
  // Turns the links around: if boxes 3 and 5 both name box 1 as father, namedBy[1] is {3, 5}.
  // Links outside the list are dropped, since they would index past the vector.
  if (who == kWhoDescendants) {
    namedBy.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      if (!bound[i]) continue;
      int32_t links[4];
      linksOf(i, links);
      for (int32_t l : links)
        if (l >= 0 && l < n) namedBy[static_cast<size_t>(l)].push_back(i);
    }
  }
  std::vector<bool> visited(static_cast<size_t>(n), false);
  std::deque<int32_t> queue{start};
  while (!queue.empty()) {
    const int32_t x = queue.front();
    queue.pop_front();
    // A box can be queued several times through different relatives but is expanded once, which
    // also ends the walk when links form a circle.
    if (visited[static_cast<size_t>(x)]) continue;
    visited[static_cast<size_t>(x)] = true;
    if (who == kWhoDescendants) {
      for (int32_t y : namedBy[static_cast<size_t>(x)]) queue.push_back(y);
    } else {
      int32_t links[4];
      linksOf(x, links);
      // Links to missing boxes (damaged files) are not followed.
      for (int32_t l : links)
        if (l >= 0 && l < n && bound[l]) queue.push_back(l);
    }
  }
  // Reads the marks in list order, not in the order of the walk. The start box is left out only
  // here because the walk has to begin from it. If 4 links to 2 and 1, and 2 links to 0, the
  // result is 0, 1, 2, plus 4 when includeStart is set.
  for (int32_t i = 0; i < n; ++i)
    if (visited[static_cast<size_t>(i)] && (i != start || includeStart)) out.push_back(i);
  return out;
}

int RunColorGroupsDialog(QWidget* owner, int32_t boxIndex) {
  ChartDocRef doc = CurrentDoc();
  if (!doc || boxIndex < 0 || boxIndex >= ListCount(doc.boxes())) return 2;
  // Must come before the dialog runs, because the Who field opens this menu by its number.
  RegisterPopupMenu(kWhoMenu, {kWhoNames[0], kWhoNames[1], kWhoNames[2], kWhoNames[3]});
  ColorGroupsState state;
  state.box = boxIndex;
  DialogHost host(
      ColorGroupsSpec(), [&state](DialogHost& d, int command) { return Logic(d, command, state); },
      owner);
  DialogHost* previous = g_open;
  g_open = &host;
  const int result = host.run();
  g_open = previous;
  // Apply has already changed the boxes by now; Cancel returns 2 and skips both the modified mark
  // and the repaint.
  if (result == 1) {
    doc.modified() = 1;
    chartView().repaint();
  }
  return result;
}

// Null when no such dialog is running. The pointer refers to a local of RunColorGroupsDialog, so
// it must not be kept after that call ends.
DialogHost* OpenColorGroupsDialog() { return g_open; }

}  // namespace q
