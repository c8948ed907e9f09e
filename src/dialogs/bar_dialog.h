// The "Timeline Bar" dialog: one person's bar on a timeline chart.
#pragma once
#include <cstdint>

class QWidget;

namespace q {

// Edits a copy of bar i: 1 Save (stored), 2 Cancel, 103 Delete.
int TimelineBarDialog(int32_t index, QWidget* owner = nullptr);

}  // namespace q
