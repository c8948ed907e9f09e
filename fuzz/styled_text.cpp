// Fuzz target: any bytes as a styled text, restyled or cleaned up. What a
// reader sees must never change: the same characters and raised items in
// the same order, each in its old style except where the change asked for a
// new one. The input's first three bytes choose the operation and the caret
// range; the rest is the text.
#include "foundation/styled_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace q;

// One thing a reader sees: a character or a raised item, its caret position
// and the style it is drawn in.
struct Unit {
  std::string shown;
  bool raised = false;
  int position = 0;
  RunStyle style;
};

std::vector<Unit> Units(std::string_view text) {
  std::vector<Unit> out;
  RunStyle style;
  int pos = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsCodeAt(text, i)) {
      out.push_back({std::string(1, text[i]), false, pos++, style});
      ++i;
      continue;
    }
    StyledCode c = ReadCode(text, i);
    if (c.end <= i) std::abort();  // a code always moves on
    if (IsRaisedCode(c)) {
      // An empty raised item shows nothing; it may keep a '«' from a letter.
      if (!RaisedText(c).empty() || c.letter == 's')
        out.push_back({RaisedText(c), true, pos, RaisedStyle(style)});
      if (c.letter == 's') ++pos;
    }
    ApplyCode(style, c);
    i = c.end;
  }
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  const int op = data[0] % 5;
  int from = data[1], to = data[2];
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::vector<Unit> before = Units(text);

  if (op == 4) {
    const std::string cleaned = RemoveRedundantCodes(text, RunStyle{});
    const std::vector<Unit> after = Units(cleaned);
    Check(after.size() == before.size());
    for (size_t k = 0; k < after.size(); ++k) {
      Check(after[k].shown == before[k].shown && after[k].raised == before[k].raised);
      Check(after[k].position == before[k].position && after[k].style == before[k].style);
    }
    Check(VisibleText(cleaned) == VisibleText(text));
    Check(RemoveRedundantCodes(cleaned, RunStyle{}) == cleaned);
    return 0;
  }

  const StyleChange change = static_cast<StyleChange>(op);
  const std::string restyled = ApplyStyleChange(text, from, to, change, RunStyle{});
  const std::vector<Unit> after = Units(restyled);
  Check(VisibleText(restyled) == VisibleText(text));
  Check(StyledLength(restyled) == StyledLength(text));
  Check(after.size() == before.size());
  if (from > to) std::swap(from, to);
  // The new style inside the range comes from the style at its start.
  const RunStyle atStart = StyleAtByte(text, ByteOfPosition(text, from), RunStyle{});
  uint8_t bits = atStart.bits;
  switch (change) {
    case StyleChange::Bold: bits ^= kStyleBold; break;
    case StyleChange::Italic: bits ^= kStyleItalic; break;
    case StyleChange::Underline: bits ^= kStyleUnderline; break;
    case StyleChange::Plain: bits &= static_cast<uint8_t>(~7); break;
  }
  const uint8_t touched = change == StyleChange::Plain    ? 7
                          : change == StyleChange::Bold   ? kStyleBold
                          : change == StyleChange::Italic ? kStyleItalic
                                                          : kStyleUnderline;
  for (size_t k = 0; k < after.size(); ++k) {
    const Unit &a = after[k], &b = before[k];
    Check(a.shown == b.shown && a.raised == b.raised && a.position == b.position);
    RunStyle expected = b.style;
    if (!b.raised && b.position >= from && b.position < to)
      expected.bits = static_cast<uint8_t>((b.style.bits & ~touched) | (bits & touched));
    Check(a.style == expected);
  }
  return 0;
}
