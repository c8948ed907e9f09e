/*
 * Keeps a wanted and a current face, size and weight for a pair of contexts and selects a new font
 * only when they differ. The setters just record a wish in the calling thread's current selector;
 * FontStateApply must follow before text is drawn or measured, and it selects into both contexts.
 * The scope classes create a selector, make it current and undo both on exit, so they have to
 * nest.
 */
#include "render/font_state.h"

#include <new>

#include "render/font_table.h"
#include "render/surface.h"

namespace q {
namespace {

// Each thread selects its own fonts: measuring may run on several at once.
thread_local FontState* g_current = nullptr;

// The family a table name is drawn with; names outside the table are passed
// on for the platform to match.
std::string FaceOfName(std::string_view name) {
  int n = FontNumberOf(name);
  if (n < 0) return std::string(name);
  std::string family = FontFamilyOf(n);
  return family.empty() ? std::string(name) : family;
}

}  // namespace

FontSpec FontSpecFor(int fontNumber, int points, bool bold) {
  FontSpec f;
  f.face = FontFamilyOf(fontNumber);
  // Points go in unscaled as a negative height, an em size in the context's units: 12 points give
  // -12.
  f.height = -points;
  f.weight = bold ? kFontBold : kFontNormal;
  return f;
}

FontState* FontStateCreate(DrawContext* first, DrawContext* second) {
  if (!first) return nullptr;
  if (!second) second = first;
  auto* fs = new (std::nothrow) FontState;
  if (!fs) return nullptr;
  fs->first = first;
  fs->second = second;
  fs->sameContext = first == second;
  // Without an Arial entry FontNumberOf gives -1, which is stored as 65535.
  fs->wantedFace = static_cast<uint16_t>(FontNumberOf("Arial"));
  fs->wantedSize = 9;
  fs->wantedBold = 0;
  FontSpec arial;
  arial.face = FaceOfName("Arial");
  arial.height = -MulDiv(9, SCREEN_DPI, 72);
  fs->previousFirst = first->selectFont(arial);
  // Selecting twice into one context would record the new Arial as its previous font, so the
  // second selection and its restore are skipped when both are the same.
  if (!fs->sameContext) fs->previousSecond = second->selectFont(arial);
  fs->currentFace = fs->wantedFace;
  fs->currentSize = fs->wantedSize;
  fs->currentBold = fs->wantedBold;
  return fs;
}

void FontStateDestroy(FontState* fs) {
  if (!fs) return;
  if (!fs->sameContext) fs->second->selectFont(fs->previousSecond);
  fs->first->selectFont(fs->previousFirst);
  if (g_current == fs) g_current = nullptr;
  delete fs;
}

FontState* currentFontState() { return g_current; }
void SetCurrentFontState(FontState* fs) { g_current = fs; }

void FontStateSetFace(int fontNumber) {
  if (g_current) g_current->wantedFace = static_cast<uint16_t>(fontNumber);
}
void FontStateSetSize(int points) {
  if (g_current) g_current->wantedSize = static_cast<int16_t>(points);
}
void FontStateSetBold(uint32_t bold) {
  if (g_current) g_current->wantedBold = bold;
}

void FontStateApply() {
  FontState* fs = g_current;
  if (!fs) return;
  if (fs->wantedFace == fs->currentFace && fs->wantedSize == fs->currentSize &&
      fs->wantedBold == fs->currentBold)
    return;
  // A face number with no entry gives an empty face: the system chooses.
  FontSpec f = FontSpecFor(fs->wantedFace, fs->wantedSize, fs->wantedBold != 0);
  if (!fs->sameContext) fs->second->selectFont(f);
  fs->first->selectFont(f);
  ++fs->fontsCreated;
  fs->currentFace = fs->wantedFace;
  fs->currentSize = fs->wantedSize;
  fs->currentBold = fs->wantedBold;
}

void FontStateInvalidate() {
  if (g_current) g_current->currentFace = kNoFont;
}

// previous_ can be read after the selector is created because FontStateCreate does not make it
// current.
FontStateScope::FontStateScope(DrawContext* first, DrawContext* second)
    : fs_(FontStateCreate(first, second)), previous_(currentFontState()) {
  // When no selector could be made the painters keep the previous one.
  if (fs_) SetCurrentFontState(fs_);
}

FontStateScope::~FontStateScope() {
  if (!fs_) return;
  // Destroying puts back the fonts that were selected on entry, so an outer selector's record of
  // its current font still holds for contexts they share.
  FontStateDestroy(fs_);
  SetCurrentFontState(previous_);
}

MeasuringFontScope::MeasuringFontScope(DrawContext* ref) {
  const FontState* fs = currentFontState();
  if (ref && (!fs || (fs->first != ref && fs->second != ref))) scope_.emplace(ref, ref);
}

FontSpec CreateUiFont(int code) {
  const int dpi = ScreenLogPixelsY();
  FontSpec f;
  int points = 9;
  switch (code) {
    case kUiFontHelv:
    case kUiFontHelvBold:
      f.face = FaceOfName("Helv");
      f.weight = code == kUiFontHelvBold ? kFontBold : kFontNormal;
      break;
    case kUiFontSmall:
    case kUiFontSmallBold:
      f.face = FaceOfName("Arial");
      points = dpi >= 97 ? 7 : 9;
      f.weight = code == kUiFontSmallBold ? kFontBold : kFontNormal;
      break;
    default: f.face = FaceOfName("Arial"); break;
  }
  // At 96 dpi 9 points give 9 * 96 / 72 = 12, so the height is -12; at 144 dpi the small font's 7
  // points give -14.
  f.height = -MulDiv(points, dpi, 72);
  return f;
}

}  // namespace q
