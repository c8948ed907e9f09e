/*
 * Edits up to six colour sets in a modal dialog, working on a copy that reaches the document only
 * when Change is pressed. ColorsDialog fills the copy from the document, runs the host with a
 * lambda around Logic, and returns the closing value; RunColorsDialog hands the stored groups out
 * to the boxes when that value is 1. Logic shares the copy, the selected group and the count
 * between its commands, and answers kDialogRefresh when a new selection, count or preset means
 * that the samples must be filled again. The group samples are given the copy's own bytes at
 * initialisation and are detached at tear-down, while the copy still exists.
 */
#include "dialogs/colors_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstring>

#include "controls/kit_controls.h"
#include "controls/kit_factory.h"
#include "controls/popup_list.h"
#include "controls/sample_controls.h"
#include "dialogs/dialog_host.h"
#include "dialogs/edit_box_dialog.h"
#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "render/presets.h"
#include "tree/color_groups.h"
#include "tree/layout_hooks.h"
#include "tree/undo.h"

namespace q {
namespace {

// The order matters: each colour button is followed directly by its sample, which Logic reaches as
// command + 1, and the six groups are consecutive, so identifier 103 stands for index 2 of the
// group array.
enum : int {
  kRepeat = 100,
  kFirstGroup = 101,
  kLastGroup = 106,
  kFill = 107,
  kFillSample = 108,
  kBorder = 109,
  kBorderSample = 110,
  kShadow = 111,
  kShadowSample = 112,
  kText = 113,
  kTextSample = 114,
  kPresets = 115,
};

constexpr int kGroupBytes = ColorGroupRef::kSize;
constexpr int kRepeatMenu = 157;

int Kit(KitKind k) { return static_cast<int>(k); }

// The literals are split after \xB0 because a hex escape swallows all hex digits behind it:
// unsplit, the 258 would become part of the escape. R, S and T are no hex digits and can follow
// directly.
DialogSpec ColorsSpec() {
  DialogSpec s{134, "Colors", 206, 142, {}};
  auto& c = s.controls;
  c.push_back({0, ControlKind::Kit,
               "Generation\xB0"
               "B",
               8, 4, 80, 9, Kit(KitKind::Label)});
  static const char* kLabels[6] = {"1.", "2.", "3.", "4.", "5.", "6."};
  for (int i = 0; i < 6; ++i)
    c.push_back({kFirstGroup + i, ControlKind::Kit, kLabels[i], 8, 15 + 16 * i, 80, 15,
                 Kit(KitKind::GroupSample)});
  c.push_back({116, ControlKind::Kit,
               "\xB0"
               "258",
               96, 4, 104, 4, Kit(KitKind::Decoration)});
  c.push_back({0, ControlKind::Kit, "Repeat:\xB0R", 96, 10, 40, 9, Kit(KitKind::Label)});
  c.push_back({kRepeat, ControlKind::Kit, "6", 140, 8, 24, 12, Kit(KitKind::PopupField)});
  c.push_back({117, ControlKind::Kit,
               "\xB0"
               "258",
               96, 24, 104, 4, Kit(KitKind::Decoration)});
  struct Row {
    const char* label;
    int button, sample;
    const char* sampleText;
  };
  static const Row kRows[] = {{"Fill:\xB0R", kFill, kFillSample,
                               "\xB0"
                               "F"},
                              {"Border:\xB0R", kBorder, kBorderSample,
                               "\xB0"
                               "B"},
                              {"Shadow:\xB0R", kShadow, kShadowSample,
                               "\xB0"
                               "S"},
                              {"Text:\xB0R", kText, kTextSample,
                               "\xB0"
                               "T"}};
  // The four rows land at 30, 48, 66 and 84 and leave y at 102, from which the separator and the
  // Presets field are placed; another row would push both down.
  int y = 30;
  for (const Row& r : kRows) {
    c.push_back({0, ControlKind::Kit, r.label, 96, y + 2, 40, 9, Kit(KitKind::Label)});
    c.push_back({r.button, ControlKind::Kit,
                 "\xB0"
                 "1400",
                 140, y, 12, 12, Kit(KitKind::BitmapButton)});
    c.push_back(
        {r.sample, ControlKind::Kit, r.sampleText, 156, y, 30, 16, Kit(KitKind::ValueSample)});
    y += 18;
  }
  c.push_back({118, ControlKind::Kit,
               "\xB0"
               "258",
               96, y, 104, 4, Kit(KitKind::Decoration)});
  c.push_back({kPresets, ControlKind::Kit, "Presets", 96, y + 6, 60, 12, Kit(KitKind::PopupField)});
  c.push_back({119, ControlKind::Kit,
               "\xB0"
               "257",
               92, 4, 4, 116, Kit(KitKind::Decoration)});
  c.push_back({1, ControlKind::DefaultButton, "Change", 92, 124, 50, 14});
  c.push_back({2, ControlKind::Button, "Cancel", 150, 124, 50, 14});
  return s;
}

// All six sets are held even when count is lower, so raising the count again shows sets that were
// merely hidden. The selection is a control identifier, not an index.
struct ColorsState {
  bool timeline = false;
  int count = 1;
  int selected = kFirstGroup;
  uint8_t groups[6][kGroupBytes] = {};
};

GroupSample* Group(DialogHost& d, int id) { return qobject_cast<GroupSample*>(d.control(id)); }

// A missing control, or one of another type, makes the cast null and the call does nothing.
void SetSample(DialogHost& d, int id, int value) {
  if (auto* s = qobject_cast<ValueSample*>(d.control(id))) s->setValue(value);
}

// Moves the check mark but leaves the four colour samples alone; they follow with the refresh that
// the caller answers or is already handling.
void Select(DialogHost& d, ColorsState& s, int id) {
  s.selected = id;
  for (int g = kFirstGroup; g <= kLastGroup; ++g)
    if (GroupSample* sample = Group(d, g)) sample->setChecked(g == id);
}

void RepaintGroups(DialogHost& d) {
  for (int g = kFirstGroup; g <= kLastGroup; ++g)
    if (GroupSample* sample = Group(d, g)) sample->update();
}

int Logic(DialogHost& d, int command, ColorsState& s) {
  // A view of the selected set inside the state, so assigning to its fields changes the copy. It
  // is bound to the selection at entry, which is why the refresh builds a new one after it may
  // have moved the selection.
  ColorGroupRef group(s.groups[s.selected - kFirstGroup]);
  EditPickers& pick = editPickers();
  switch (command) {
    case kDialogInit: {
      if (s.timeline) {
        if (QWidget* w = d.control(kBorder)) w->hide();
        if (QWidget* w = d.control(kBorderSample)) w->hide();
      }
      for (int g = 0; g < 6; ++g)
        if (GroupSample* sample = Group(d, kFirstGroup + g)) sample->setGroup(s.groups[g]);
      Select(d, s, kFirstGroup);
      if (QScreen* screen = QGuiApplication::primaryScreen())
        d.move(screen->availableGeometry().center() - d.rect().center());
      return 0;
    }
    case kDialogRefresh: {
      if (auto* f = qobject_cast<PopupField*>(d.control(kRepeat)))
        f->setText(QString::number(s.count));
      // With a count of 3, groups 101 to 103 are shown and 104 to 106 hidden.
      for (int g = kFirstGroup; g <= kLastGroup; ++g)
        if (QWidget* w = d.control(g)) w->setVisible(g < kFirstGroup + s.count);
      // Lowering the count can hide the selected group: with 105 selected and a count of 2 the
      // selection moves to 102. This has to come before the samples are read.
      if (s.selected >= kFirstGroup + s.count) Select(d, s, kFirstGroup + s.count - 1);
      ColorGroupRef shown(s.groups[s.selected - kFirstGroup]);
      SetSample(d, kFillSample, shown.fillColor());
      SetSample(d, kShadowSample, shown.shadowColor());
      SetSample(d, kTextSample, shown.textColor());
      if (!s.timeline) SetSample(d, kBorderSample, shown.borderColor());
      return 0;
    }
    case kDialogTearDown:
      for (int g = kFirstGroup; g <= kLastGroup; ++g)
        if (GroupSample* sample = Group(d, g)) sample->setGroup(nullptr);
      return 0;
    case kRepeat: {
      const int v = pick.number(d.control(kRepeat), kRepeatMenu, s.count);
      // Keeps the count within 1 to 6, the range that the selection and the group array rely on;
      // an unchanged number needs no refresh.
      if (v == s.count || v < 1 || v > 6) return 0;
      s.count = v;
      return kDialogRefresh;
    }
    case kPresets: {
      const int v = pick.preset(d.control(kPresets), s.timeline ? 1601 : 1501, 0);
      if (v < 0) return 0;
      int filled = 0;
      // Reads group after group until the reader answers something other than 0 or six are filled.
      // For a preset whose fourth read fails, indexes 0 to 2 succeed and filled ends at 3.
      while (filled < 6 &&
             ReadColorGroupPreset(ColorGroupRef(s.groups[filled]), v + 1, filled, s.timeline) == 0)
        ++filled;
      // A preset without any group leaves the count as it was.
      if (filled > 0) s.count = filled;
      // The refresh sets visibility and the colour samples but does not repaint group samples
      // whose bytes have changed, so that is done here.
      RepaintGroups(d);
      return kDialogRefresh;
    }
    case kFill:
    case kBorder:
    case kShadow:
    case kText: {
      // The border button is merely hidden for timelines; a command sent directly through the host
      // could still arrive.
      if (command == kBorder && s.timeline) return 0;
      // LeField refers to the bytes of the chosen colour, so the assignment after the picker
      // writes into the state, not into a local number.
      LeField<uint16_t> field = command == kFill     ? group.fillColor()
                                : command == kBorder ? group.borderColor()
                                : command == kShadow ? group.shadowColor()
                                                     : group.textColor();
      const int c = pick.color(d.control(command), field);
      // A negative answer means that no colour was chosen, and the set stays as it is.
      if (c < 0) return 0;
      field = static_cast<uint16_t>(c);
      // The sample's identifier is one above the button's: kShadow 111 leads to kShadowSample 112.
      SetSample(d, command + 1, c);
      if (GroupSample* sample = Group(d, s.selected)) sample->update();
      return 0;
    }
    case 1: {
      ChartDocRef doc = CurrentDoc();
      // With no document to store into, the dialog closes with the result of Cancel, so the caller
      // applies nothing.
      if (!doc) return 2;
      Preferences& p = prefs();
      const uint32_t groupsAt = s.timeline ? kPrefTimelineGroups : kPrefTreeGroups;
      const uint32_t countAt = s.timeline ? kPrefTimelineGroupCount : kPrefTreeGroupCount;
      // All six sets are stored, hidden ones included, and the count is stored separately. The
      // preferences keep one area for trees and another for timelines, so a change in one mode
      // leaves the other's defaults alone.
      for (int g = 0; g < 6; ++g) {
        std::memcpy(doc.colorGroups(g).p, s.groups[g], kGroupBytes);
        std::memcpy(p.bytes + groupsAt + g * kGroupBytes, s.groups[g], kGroupBytes);
      }
      doc.colorGroupCount() = static_cast<uint16_t>(s.count);
      LeField<uint16_t>(p.bytes + countAt) = static_cast<uint16_t>(s.count);
      return 1;
    }
    case 2: return 2;
    default:
      if (command >= kFirstGroup && command <= kLastGroup) {
        if (command == s.selected) return 0;
        Select(d, s, command);
        return kDialogRefresh;
      }
      return 0;
  }
}

// Points at a host on the stack of ColorsDialog, so it may be used only while that call runs.
DialogHost* g_open = nullptr;

}  // namespace

int ColorsDialog(QWidget* owner, bool timeline) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  RegisterPopupMenu(kRepeatMenu, {"1", "2", "3", "4", "5", "6"});
  ColorsState state;
  state.timeline = timeline;
  // A stored count of 0 becomes 1 and one of 9 becomes 6, so there is at least one group to select
  // and no index beyond the array.
  state.count = std::clamp<int>(doc.colorGroupCount(), 1, 6);
  for (int g = 0; g < 6; ++g) std::memcpy(state.groups[g], doc.colorGroups(g).p, kGroupBytes);
  // The lambda holds a reference to state, so state must be declared before the host: the host is
  // then destroyed first.
  DialogHost host(
      ColorsSpec(), [&state](DialogHost& d, int command) { return Logic(d, command, state); },
      owner);
  // Restoring the former pointer instead of null keeps an outer dialog reachable if a second one
  // is run inside it.
  DialogHost* previous = g_open;
  g_open = &host;
  const int result = host.run();
  g_open = previous;
  return result;
}

int RunColorsDialog(QWidget* owner) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return 2;
  const int result = ColorsDialog(owner, IsTimelineKind(doc.chartKind()));
  // Results other than Change leave the boxes, the undo state and the modified mark untouched.
  if (result != 1) return result;
  ApplyColorGroups(doc.chartKind());
  // Every box has new colours and no undo step for them.
  RecordUndo(0, 0);
  doc.modified() = 1;
  chartView().repaint();
  return result;
}

DialogHost* OpenColorsDialog() { return g_open; }

}  // namespace q
