// Perspectives: historical events placed along the year scale of a timeline
// chart, each a text label tied to its year by a pointer line. Everything
// works on the current document's event list and timeline header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/records.h"
#include "tree/undo.h"

namespace q {

struct YearPoint {
  int32_t x = 0, y = 0;
};

// Where the event's pointer ends: its year on the scale, at the area's top
// edge for labels in the upper quarter, else just below the area.
YearPoint YearAnchor(EventRecord event);
// A 2-point pointer when the year lies under or over the label, else a
// 3-point one leaving the label's side at mid-height.
void PointerFor(EventRecord event, int32_t ax, int32_t ay);
// Takes the perspective font, measures the label on the reference context
// (width and height) and points it at its year.
void MeasurePerspective(EventRecord event);
void RemeasureAllPerspectives();
// Every label keeps its offset from its year's anchor; pointers follow.
void RepositionPerspectives();
void MovePerspectivesBy(int32_t dx, int32_t dy);
// Stacks the labels above the area: the earlier ones left of their year,
// with `split` the later half right of it. Lays the timeline out again.
void CleanUpPerspectives(bool split);
// Removes the perspectives outside the header's year span; true when any.
bool DropPerspectivesOutsideSpan();

// Appends a perspective with the document's defaults (unmeasured, 10 x 10).
// Creates the event list when there is none. -1 when memory is short.
int32_t AddPerspective(int16_t year, std::string_view text, int32_t x, int32_t y);
bool RemovePerspective(int32_t index);
int32_t PerspectiveCount();

// The perspective set text: per event "%04d" year, TAB, text, CR; a line
// break in the text is written as 0xC2 and a tab as a space.
std::string FormatPerspectiveSet();
// Adds the perspectives of a set's text whose years lie within the span,
// measures them and cleans up. 0xC2 in a text is a line break; a line
// longer than 1024 bytes is cut. Returns how many were added.
int32_t ReadPerspectiveSetText(std::string_view data);
// Writes the set beside the target and renames it over; message 1108 (and
// no file) when the disk is too full. False when nothing was written.
bool WritePerspectiveSet(const std::string& path);
// False (message 1105) when the file cannot be read.
bool ReadPerspectiveSet(const std::string& path);

// Whether the chart point lies on perspective i's label.
bool PerspectiveHit(int32_t index, int64_t px, int64_t py);

}  // namespace q

namespace q {

// Clean Up "Left" (357) and "Split" (358): "Clean Up" undo step, the choice
// remembered in the document, the labels arranged. False for other commands.
bool RunCleanUpCommand(int command);
// Delete All after the user's answer: "Delete Perspective" undo step and an
// empty event list. False when no new list could be made.
bool DeleteAllPerspectives();
// Open Set after the file was chosen: "Open Set" undo step, then the read.
bool OpenPerspectiveSet(const std::string& path);
// A label's text from a dialog (carriage returns kept, at most 255 bytes).
bool SetPerspectiveText(int32_t index, std::string_view text);

}  // namespace q
