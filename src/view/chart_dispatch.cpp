#include "view/chart_dispatch.h"

#include <QScrollBar>
#include <algorithm>

#include "document/chart_doc.h"
#include "document/records.h"
#include "shell/build_chart.h"
#include "view/chart_child.h"
#include "view/chart_view.h"
#include "view/view_ops.h"

namespace q {
namespace {

// Centre the view on the source person's box.
void showSourcePerson(ChartDocRef d) {
  ChartChildWindow* child = activeChildWindow();
  if (!child || IsTimelineKind(d.chartKind()) || !d.boxes()) return;
  ChartRect r;
  ListBounds(d.boxes(), static_cast<int32_t>(d.sourceBox()), r);
  int z = std::clamp<int>(d.zoom(), kMinZoom, kMaxZoom);
  ChartView* v = child->view();
  int h = std::max((r.left + r.right) / 2 / z - v->viewport()->width() / 2, 0);
  int w = std::max((r.top + r.bottom) / 2 / z - v->viewport()->height() / 2, 0);
  v->setScrollMaxima(std::max(h, v->horizontalScrollBar()->maximum()),
                     std::max(w, v->verticalScrollBar()->maximum()));
  v->setScrollPositions(h, w);
  SetScrollOrigin(v->horizontalScrollBar()->value() * z, v->verticalScrollBar()->value() * z);
  v->viewport()->update();
}

}  // namespace

bool DispatchHandles(int c) {
  if ((c >= 181 && c <= 185) || c == 271 || c == 272 || (c >= 274 && c <= 283) || c == 2000 ||
      c == 213 || c == 704)
    return true;
  if (c >= 601 && c <= 606) return ShellHasStartCommand(c);
  return false;
}

int DispatchChartCommand(int c, intptr_t) {
  ChartDocRef d = CurrentDoc();
  if (!d || !DispatchHandles(c)) return 0;
  if (c >= 181 && c <= 185) {
    d.dragMode() = static_cast<uint16_t>(c - 180);
  } else if (c == 271 || c == 272) {
    SetZoom(d.zoom() + (c == 271 ? -1 : 1));
  } else if (c >= 274 && c <= 283) {
    SetZoom(c - 273);
  } else if (c == 2000) {
    ShellMeasureChart();
    if (ChartChildWindow* child = activeChildWindow()) {
      child->view()->viewport()->update();
      child->update();
    }
  } else if (c == 213 || c == 704) {
    showSourcePerson(d);
  } else {
    ShellRunStartCommand(c);
  }
  return 1;
}

}  // namespace q
