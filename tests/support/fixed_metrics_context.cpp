/*
 * Works out text sizes from the selected font's height and weight alone, so expected values don't
 * depend on the fonts installed on a machine.
 */
#include "support/fixed_metrics_context.h"

#include <cstdlib>

namespace q::test {

// Integer division truncates: cell height 16 gives 64 / 5 = 12, the same em as height 0.
int32_t FixedMetricsContext::EmOf(const FontSpec& f) {
  if (f.height < 0) return -f.height;
  if (f.height > 0) return f.height * 4 / 5;
  return 12;
}

int32_t FixedMetricsContext::GlyphWidth(const FontSpec& f) {
  return EmOf(f) / 2 + (f.weight >= kFontBold ? 1 : 0);
}

// The width counts bytes, so a two-byte UTF-8 letter is twice as wide.
Size FixedMetricsContext::textExtent(std::string_view text) {
  TextMetrics m = textMetrics();
  return {static_cast<int32_t>(text.size()) * GlyphWidth(font()), m.height};
}

TextMetrics FixedMetricsContext::textMetrics() {
  const int32_t em = EmOf(font());
  TextMetrics m;
  m.ascent = em;
  m.descent = em / 4;
  m.height = m.ascent + m.descent;
  m.aveCharWidth = GlyphWidth(font());
  m.maxCharWidth = GlyphWidth(font());
  m.weight = font().weight;
  return m;
}

std::vector<int32_t> FixedMetricsContext::charAdvances(std::string_view text) {
  return std::vector<int32_t>(text.size(), GlyphWidth(font()));
}

}  // namespace q::test
