/*
 * Maps chart coordinates to target coordinates and owns the drawing contexts that documents refer
 * to by id. CreateReferenceContext runs the installed factory, registers the result and writes its
 * id into the document; ReferenceDC goes from that id back to a pointer. The registry, the factory
 * and the screen resolution are program-wide and have no lock, so changes to them must not overlap
 * other use.
 */
#include "render/surface.h"

#include <cstdlib>
#include <map>

namespace q {
namespace {

int32_t g_screenLogPixelsY = 96;

struct Registry {
  std::map<uint32_t, std::unique_ptr<DrawContext>> contexts;
  uint32_t next = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

ReferenceContextFactory& factory() {
  static ReferenceContextFactory f;
  return f;
}

// Documents release their reference context through the registry.
void EnsureReleaser() {
  // RegisterDrawContext and SetReferenceContextFactory both come through here, so the hook is in
  // place before the first id is handed out.
  static bool set = false;
  if (set) return;
  SetReferenceDCReleaser([](uint32_t id) { ReleaseDrawContext(id); });
  set = true;
}

// Keeps the low 32 bits, so a value out of range wraps: 2147483648 becomes -2147483648.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t n = int64_t{a} * b;
  // Division truncates toward zero and r takes the sign of n: 7 * 1 / 2 gives q = 3, r = 1 and
  // ends at 4; -7 gives -3 and -1 and ends at -4.
  int64_t q = n / c, r = n % c;
  // Round half away from zero.
  if (std::llabs(r) * 2 >= std::llabs(int64_t{c})) q += ((n < 0) != (c < 0)) ? -1 : 1;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int32_t>(q);
}

int32_t ScreenLogPixelsY() { return g_screenLogPixelsY; }
void SetScreenLogPixelsY(int32_t dpi) { g_screenLogPixelsY = dpi > 0 ? dpi : 96; }

int32_t ViewZoom(const ViewMapping& view) { return view.zoom < 1 ? 1 : view.zoom; }

int32_t ToTargetX(const ViewMapping& view, int64_t x) {
  return Clamp32((x - view.originX) / ViewZoom(view));
}

int32_t ToTargetY(const ViewMapping& view, int64_t y) {
  return Clamp32((y - view.originY) / ViewZoom(view));
}

// Mapping both edges keeps adjoining rectangles joined, but lets a width vary: at zoom 2 and
// origin 0, width 1 spans 0 to 0 at x = 0 and 0 to 1 at x = 1.
Rect ToTargetRect(const ViewMapping& view, int64_t x, int64_t y, int64_t width, int64_t height) {
  return {ToTargetX(view, x), ToTargetY(view, y), ToTargetX(view, x + width),
          ToTargetY(view, y + height)};
}

ViewMapping StoredView(ChartDocRef doc) {
  ViewMapping v;
  if (!doc) return v;
  v.zoom = doc.zoom() < 1 ? 1 : doc.zoom();
  v.originX = static_cast<int32_t>(doc.originX());
  v.originY = static_cast<int32_t>(doc.originY());
  v.width = doc.viewWidth();
  v.height = doc.viewHeight();
  v.clip = {doc.viewRect(0), doc.viewRect(1), doc.viewRect(2), doc.viewRect(3)};
  return v;
}

ViewMapping SampleView(int32_t width, int32_t height) {
  ViewMapping v;
  v.width = width;
  v.height = height;
  v.clip = {0, 0, width, height};
  return v;
}

ChartExtent StoredExtent(ChartDocRef doc) {
  ChartExtent e;
  if (!doc) return e;
  e.right = static_cast<int32_t>(doc.extentX());
  e.bottom = static_cast<int32_t>(doc.extentY());
  e.pageWidth = doc.pageWidth() < 1 ? 1 : doc.pageWidth();
  e.pageHeight = doc.pageHeight() < 1 ? 1 : doc.pageHeight();
  e.pagesAcross = doc.pagesAcross();
  e.pagesDown = doc.pagesDown();
  return e;
}

uint32_t RegisterDrawContext(std::unique_ptr<DrawContext> dc) {
  if (!dc) return 0;
  EnsureReleaser();
  Registry& r = registry();
  uint32_t id = r.next++;
  // Id 0 means no context, so the counter skips it when it wraps.
  if (r.next == 0) r.next = 1;
  r.contexts[id] = std::move(dc);
  return id;
}

// The pointer is borrowed and ends with the release of its id; registering other contexts does not
// move it.
DrawContext* DrawContextOf(uint32_t id) {
  auto& c = registry().contexts;
  auto it = c.find(id);
  return it == c.end() ? nullptr : it->second.get();
}

void ReleaseDrawContext(uint32_t id) {
  auto& c = registry().contexts;
  auto it = c.find(id);
  if (it == c.end()) return;
  c.erase(it);
}

size_t DrawContextCount() { return registry().contexts.size(); }

void SetReferenceContextFactory(ReferenceContextFactory f) {
  EnsureReleaser();
  factory() = std::move(f);
}

uint32_t CreateReferenceContext(ChartDocRef doc) {
  if (!doc) return 0;
  if (doc.referenceDC() != 0) {
    ReleaseDrawContext(doc.referenceDC());
    // Cleared at once, so that without a factory the document does not keep the id of a released
    // context.
    doc.referenceDC() = 0;
  }
  if (!factory()) return 0;
  uint32_t id = RegisterDrawContext(factory()(doc));
  doc.referenceDC() = id;
  return id;
}

std::unique_ptr<DrawContext> MakeReferenceContext(ChartDocRef doc) {
  if (!doc || !factory()) return nullptr;
  return factory()(doc);
}

DrawContext* ReferenceDC(ChartDocRef doc) {
  return doc ? DrawContextOf(doc.referenceDC()) : nullptr;
}
DrawContext* ReferenceDC() { return ReferenceDC(CurrentDoc()); }

}  // namespace q
