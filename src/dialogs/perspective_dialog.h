// The "Perspective Event" and "Perspectives" dialogs and the Perspectives
// menu commands that need a window, on the current document.
#pragma once
#include <cstdint>

class QWidget;

namespace q {

// Edits perspective i: 1 OK (stored), 2 Cancel, 103 Delete Perspective.
int PerspectiveEventDialog(int32_t index, QWidget* owner = nullptr);
// The perspective defaults, applied to every perspective on OK: 1 or 2.
int PerspectivesDialog(QWidget* owner = nullptr);

// The menu commands; each returns whether the chart changed.
bool RunAddPerspectiveCommand(QWidget* owner);       // 351
bool RunEditAllPerspectivesCommand(QWidget* owner);  // 352
bool RunDeleteAllPerspectivesCommand();              // 353
bool RunOpenPerspectiveSetCommand(QWidget* owner);   // 354
bool RunSavePerspectiveSetCommand(QWidget* owner);   // 355

}  // namespace q
