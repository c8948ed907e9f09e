// The timeline "Fonts" dialog: the font and size of every bar's name.
#pragma once

class QWidget;

namespace q {

// Edits a copy of the timeline header: 1 OK (stored), 2 Cancel.
int TimelineFontsDialog(QWidget* owner = nullptr);
// Command 302: the dialog; on OK the bars are laid out for the widest name,
// the chart is marked modified and the undo step cleared. The caller then
// sends Optimize Height (309). Returns whether OK was chosen.
bool RunTimelineFontsCommand(QWidget* owner);

}  // namespace q
