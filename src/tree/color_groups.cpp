/*
 * Copies the default colour table from the preferences into the document and colours each tree box
 * from it, picking the set by generation modulo the group count; timelines are passed on to
 * ApplyBarColorGroups.
 */
#include "tree/color_groups.h"

#include <cstring>

#include "document/chart_doc.h"
#include "document/preferences.h"
#include "foundation/bytes.h"
#include "timeline/timeline_layout.h"

namespace q {

void SetDefaultColorGroups(bool timeline) {
  ChartDocRef doc = CurrentDoc();
  if (!doc) return;
  PreferencesRef pr = prefs().fields();
  doc.colorGroupCount() = timeline ? pr.timelineGroupCount() : pr.treeGroupCount();
  for (int g = 0; g < 6; ++g)
    CopyValue(doc.colorGroups(g), timeline ? pr.timelineGroups(g) : pr.treeGroups(g));
}

void ApplyColorGroups(uint16_t chartKind) {
  if (IsTimelineKind(chartKind)) {
    ApplyBarColorGroups(chartKind);
    return;
  }
  ChartDocRef doc = CurrentDoc();
  if (!doc || !doc.boxes()) return;
  int n = doc.colorGroupCount();
  // A count of 0 would make the remainder below divide by zero, and one above 6 would index past
  // the table.
  if (n < 1) n = 1;
  if (n > 6) n = 6;
  ListBinding boxes(doc.boxes());
  for (int32_t i = 0; i < boxes.count(); ++i) {
    uint8_t* r = boxes[i];
    if (!r || rdI16(r, 0) < BoxRecord::kSize) continue;
    BoxRecord box(r);
    // A damaged negative level still falls into a group.
    int g = box.generation() % n;
    // C++ remainders keep the dividend's sign: level -1 with 4 groups gives -1, which becomes
    // group 3.
    if (g < 0) g += n;
    ColorGroupRef group = doc.colorGroups(g);
    box.textStyle().fillColor() = group.fillColor();
    box.borderColor() = group.borderColor();
    box.shadowColor() = group.shadowColor();
    box.textStyle().otherTextColor() = group.textColor();
    box.textStyle().firstTextColor() = group.textColor();
  }
}

}  // namespace q
