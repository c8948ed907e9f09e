// Missing Font: a chart names a font this system lacks; the user picks the
// installed font that stands in for it.
#pragma once
#include <cstdint>
#include <string>

class QWidget;

namespace q {

constexpr int kMissingFontDialog = 137;

// `fontNumber` is preselected and receives the chosen font's number (0 when
// none is selected). `fontName` is Windows-1252 text as stored. Returns 1
// ("Continue") or 2 (Escape).
int AskMissingFont(const std::string& fontName, uint16_t& fontNumber, QWidget* owner = nullptr);

}  // namespace q
