// The Colors dialog: the chart's colour groups, up to six sets of fill,
// border, shadow and text colour handed out to the boxes by generation level
// (tree charts) or in turn (timelines).
#pragma once

class QWidget;

namespace q {

class DialogHost;

// The dialog alone on the current document: Change (1) stores the groups and
// their count in the document and in the preferences set of the mode; Cancel
// (2) stores nothing. Timelines have no border colour to edit.
int ColorsDialog(QWidget* owner, bool timeline);

// The menu command: the mode follows the chart's kind; after Change the
// groups are handed out to the boxes again, the chart is marked modified and
// repainted.
int RunColorsDialog(QWidget* owner);

// While the dialog is open (tests): its host, else null.
DialogHost* OpenColorsDialog();

}  // namespace q
