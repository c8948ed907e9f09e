// The font selector: keeps one logical font selected in two contexts (where a
// view draws and where its text is measured) and makes a new font only when
// face, size or weight changed. Also the fixed dialog fonts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/draw_context.h"

namespace q {

struct FontState {
  uint16_t currentFace = 0;
  int16_t currentSize = 0;
  uint32_t currentBold = 0;
  uint16_t wantedFace = 0;
  int16_t wantedSize = 0;
  uint32_t wantedBold = 0;
  DrawContext* first = nullptr;
  DrawContext* second = nullptr;
  FontSpec previousSecond;
  FontSpec previousFirst;
  bool sameContext = false;
  int fontsCreated = 0;  // how many fonts Apply has made (for the painters' tests)
};

// Selects Arial 9 into both contexts and remembers their previous fonts.
// Both contexts must outlive the selector. Null when first is null.
FontState* FontStateCreate(DrawContext* first, DrawContext* second);
// Puts the contexts' previous fonts back and frees the selector; clears the
// current selector when it was this one.
void FontStateDestroy(FontState* fs);

// The selector the painters use; null draws in whatever font is selected.
FontState* currentFontState();
void SetCurrentFontState(FontState* fs);

// These act on the current selector (nothing when there is none).
void FontStateSetFace(int fontNumber);
void FontStateSetSize(int points);
void FontStateSetBold(uint32_t bold);
void FontStateApply();
// Forces the next apply to select a font even when nothing changed (a new
// printed page has lost its selections).
void FontStateInvalidate();

// The font a selector makes for a face number, size and weight.
FontSpec FontSpecFor(int fontNumber, int points, bool bold);

// Creates a selector on the two contexts, makes it current, and on leaving
// the scope destroys it and makes the previous one current again.
class FontStateScope {
 public:
  FontStateScope(DrawContext* first, DrawContext* second);
  ~FontStateScope();
  FontStateScope(const FontStateScope&) = delete;
  FontStateScope& operator=(const FontStateScope&) = delete;
  FontState* get() const { return fs_; }

 private:
  FontState* fs_;
  FontState* previous_;
};

// A selector on `ref` for the scope unless the current one already selects
// into it: measuring outside a paint still uses the record's own font.
class MeasuringFontScope {
 public:
  explicit MeasuringFontScope(DrawContext* ref);
  MeasuringFontScope(const MeasuringFontScope&) = delete;
  MeasuringFontScope& operator=(const MeasuringFontScope&) = delete;

 private:
  std::optional<FontStateScope> scope_;
};

// The fixed dialog fonts: 101 "Helv" 9, 102 its bold, 104 "Arial" 9 (7 on
// screens of 97 dpi or more), 105 its bold, anything else Arial 9. Heights
// follow the screen's real resolution.
// The dialog faces by code: "Helv" plain and bold, small Arial plain and bold.
enum UiFontCode : int {
  kUiFontHelv = 101,
  kUiFontHelvBold = 102,
  kUiFontSmall = 104,
  kUiFontSmallBold = 105,
};
FontSpec CreateUiFont(int code);

}  // namespace q
