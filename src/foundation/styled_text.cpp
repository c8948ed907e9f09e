/*
 * Reads, measures, edits and breaks text whose formatting sits inline as codes, and parses the
 * option letters that follow a '°'. Most functions go through Walk, which uses IsCodeAt and
 * ReadCode to split the bytes into codes and ordinary characters. ApplyCode folds the codes into a
 * RunStyle as they pass. Byte offsets and caret positions are separate scales, converted by
 * ByteOfPosition and PositionOfByte. The functions that rewrite a text send their output through
 * StyledWriter, so that it parses back as intended. For drawing, BreakStyledLines yields byte
 * ranges with a starting style, which is what StyledPieces takes.
 */
#include "foundation/styled_text.h"

#include <algorithm>

namespace q {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint16_t ClampU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); }

// Calls f(byte, code) for each code and f(byte, nullptr) for each character,
// in order.
template <typename F>
void Walk(std::string_view text, size_t from, size_t to, F&& f) {
  size_t i = from;
  // `to` limits only where an item may start: a code that begins before it is handed over whole,
  // even when it ends beyond it.
  to = std::min(to, text.size());
  while (i < to) {
    if (IsCodeAt(text, i)) {
      StyledCode c = ReadCode(text, i);
      f(i, &c);
      // ReadCode's end lies at least one byte past the '«', so the walk always advances.
      i = c.end;
    } else {
      f(i, static_cast<const StyledCode*>(nullptr));
      ++i;
    }
  }
}

// The caret rule behind StyledLength, ByteOfPosition and PositionOfByte. BreakStyledLines counts
// by the same rule in its own loop, so the two must change together.
bool CountsAsCharacter(const StyledCode* c) { return !c || c->letter == 's'; }

bool IsStyleLetter(char l) {
  return l == 'b' || l == 'i' || l == 'u' || l == 'c' || l == 'n' || l == 'p';
}

// Which style fields a code sets.
bool Overridden(const StyledCode& c, StyleChange change) {
  switch (change) {
    case StyleChange::Bold: return c.letter == 'b';
    case StyleChange::Italic: return c.letter == 'i';
    case StyleChange::Underline: return c.letter == 'u';
    // Plain overrides only the three switches; font, size and colour codes inside the range
    // survive it.
    case StyleChange::Plain: return c.letter == 'b' || c.letter == 'i' || c.letter == 'u';
  }
  return false;
}

void AppendFlag(std::string& out, char letter, bool on) {
  out += kCodeOpen;
  out += letter;
  if (!on) out += '0';
  out += kCodeClose;
}

void AppendNumber(std::string& out, char letter, int64_t n) {
  out += kCodeOpen;
  out += letter;
  out += std::to_string(n);
  out += kCodeClose;
}

// Builds a styled text piece by piece so that it reads back as the pieces
// were meant: every code closed, and no ordinary '«' turned into a code by
// the letter that now follows it (an empty raised item keeps them apart; it
// shows nothing and counts no caret position).
class StyledWriter {
 public:
  void character(char ch) {
    // Example: dropping «b» from "««b»item" would leave "«item", which reads as an italic code;
    // this writes "««e»item" instead. The literal is split in two because 'e' is a hex digit and
    // would otherwise join the \xAB escape.
    if (literalOpen_ && IsCodeLetter(ch))
      out_ +=
          "\xAB"
          "e\xBB";
    out_ += ch;
    literalOpen_ = ch == kCodeOpen;
  }
  // A code read from `text`, written closed.
  void code(std::string_view text, size_t at, const StyledCode& c) {
    std::string_view body = text.substr(at, c.end - at);
    out_ += body;
    // An unclosed code ends only at the next '«' or the end of the text. In "«i«b»x", dropping «b»
    // without this closing would give "«ix" and swallow the x.
    if (body.back() != kCodeClose) out_ += kCodeClose;
    literalOpen_ = false;
  }
  // Codes made here (TransitionCodes): always closed.
  void codes(const std::string& made) {
    // With nothing written, the last byte may still be an ordinary '«', so literalOpen_ must keep
    // its value.
    if (made.empty()) return;
    out_ += made;
    literalOpen_ = false;
  }
  // Copies text[from, to) piece by piece.
  void copy(std::string_view text, size_t from, size_t to) {
    Walk(text, from, to, [&](size_t at, const StyledCode* c) {
      if (c)
        code(text, at, *c);
      else
        character(text[at]);
    });
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  // True while the last byte written is an ordinary '«', the only case in which the next character
  // could turn it into a code.
  bool literalOpen_ = false;
};

}  // namespace

bool IsCodeLetter(char l) {
  switch (l) {
    case 'b':
    case 'i':
    case 'u':
    case 'c':
    case 'n':
    case 'p':
    case 's':
    case 'k':
    case 'e': return true;
    default: return false;
  }
}

bool IsCodeAt(std::string_view text, size_t pos) {
  // A '«' in the last byte has no letter after it and so counts as an ordinary character.
  return pos + 1 < text.size() && text[pos] == kCodeOpen && IsCodeLetter(text[pos + 1]);
}

RunStyle DefaultRunStyle() { return RunStyle{}; }

RunStyle RaisedStyle(const RunStyle& current) {
  RunStyle r;
  r.color = current.color;
  return r;
}

StyledCode ReadCode(std::string_view text, size_t pos) {
  StyledCode c;
  size_t i = pos + 1;
  size_t n = text.size();
  // The code's body ends at '»', a new '«' or the end of the text.
  size_t bodyEnd = i;
  while (bodyEnd < n && text[bodyEnd] != kCodeClose && text[bodyEnd] != kCodeOpen) ++bodyEnd;
  // The closing '»' belongs to the code, but a new '«' does not, since it may open the next one.
  c.end = bodyEnd < n && text[bodyEnd] == kCodeClose ? bodyEnd + 1 : bodyEnd;
  if (i >= bodyEnd) return c;
  c.letter = text[i++];
  if (c.letter == 'e') {
    // A view into the caller's text, valid only as long as that text is.
    c.text = text.substr(i, bodyEnd - i);
    return c;
  }
  // Tested before blanks are skipped, so "«b0»" switches off while "«b 0»" switches on. It is set
  // for other letters too, as in "«c0»", but ApplyCode looks at it only for b, i and u.
  c.off = i < bodyEnd && text[i] == '0';
  while (i < bodyEnd && text[i] == ' ') ++i;
  int digits = 0;
  // Ten digits stay far below the int64_t limit. Whatever follows the digits is ignored: "«p12x»"
  // reads as 12.
  while (i < bodyEnd && IsDigit(text[i]) && digits < 10) {
    c.number = c.number * 10 + (text[i] - '0');
    c.hasNumber = true;
    ++i;
    ++digits;
  }
  return c;
}

void ApplyCode(RunStyle& style, const StyledCode& code) {
  auto flag = [&](uint8_t bit) {
    if (code.off)
      style.bits = static_cast<uint8_t>(style.bits & ~bit);
    else
      style.bits = static_cast<uint8_t>(style.bits | bit);
  };
  switch (code.letter) {
    case 'b': flag(kStyleBold); break;
    case 'i': flag(kStyleItalic); break;
    case 'u': flag(kStyleUnderline); break;
    case 'c':
      // A code without digits leaves the colour alone; a number too large is clamped, so 70000
      // becomes 65535.
      if (code.hasNumber) style.color = ClampU16(code.number);
      break;
    case 'n':
      if (code.hasNumber) style.font = ClampU16(code.number);
      break;
    case 'p':
      // A size of nothing cannot be drawn; keep the one in force.
      if (code.hasNumber && code.number > 0)
        style.size = static_cast<int>(std::min<int64_t>(code.number, 1000));
      break;
    default: break;
  }
}

bool IsRaisedCode(const StyledCode& code) {
  return code.letter == 's' || code.letter == 'k' || code.letter == 'e';
}

std::string RaisedText(const StyledCode& code) {
  if (code.letter == 'e') return std::string(code.text);
  // The number is printed from its value, so "«s007»" shows "7" and "«s»" shows "0".
  if (code.letter == 's' || code.letter == 'k') return std::to_string(code.number);
  return {};
}

int StyledLength(std::string_view text) {
  int n = 0;
  Walk(text, 0, text.size(), [&](size_t, const StyledCode* c) {
    if (CountsAsCharacter(c)) ++n;
  });
  return n;
}

size_t ByteOfPosition(std::string_view text, int pos) {
  if (pos <= 0) {
    // Skip the style codes in front of the first character.
    size_t i = 0;
    while (IsCodeAt(text, i)) {
      StyledCode c = ReadCode(text, i);
      // An «s» code is itself caret position 0, so the skipping stops in front of it; «k» and «e»
      // are passed over like style codes.
      if (c.letter == 's') break;
      i = c.end;
    }
    return i;
  }
  int n = 0;
  size_t found = text.size();
  bool done = false;
  Walk(text, 0, text.size(), [&](size_t at, const StyledCode* c) {
    // Walk cannot be stopped early, so `done` makes the remaining calls do nothing. In
    // "«b»ab«b0»c", position 2 is found at byte 9, behind the «b0».
    if (done || !CountsAsCharacter(c)) return;
    if (n == pos) {
      found = at;
      done = true;
      return;
    }
    ++n;
  });
  return found;
}

int PositionOfByte(std::string_view text, size_t byte) {
  int n = 0;
  // Counts the items that start before `byte`, so an offset inside an «s» code already includes
  // that code.
  Walk(text, 0, std::min(byte, text.size()), [&](size_t, const StyledCode* c) {
    if (CountsAsCharacter(c)) ++n;
  });
  return n;
}

RunStyle StyleAtByte(std::string_view text, size_t byte, const RunStyle& start) {
  RunStyle s = start;
  // A code that starts exactly at `byte` is not applied yet.
  Walk(text, 0, byte, [&](size_t, const StyledCode* c) {
    if (c) ApplyCode(s, *c);
  });
  return s;
}

std::string PlainText(std::string_view text) {
  std::string out;
  Walk(text, 0, text.size(), [&](size_t at, const StyledCode* c) {
    if (!c) out += text[at];
  });
  return out;
}

std::string VisibleText(std::string_view text) {
  std::string out;
  Walk(text, 0, text.size(), [&](size_t at, const StyledCode* c) {
    if (!c)
      out += text[at];
    else
      out += RaisedText(*c);
  });
  return out;
}

std::string TransitionCodes(const RunStyle& from, const RunStyle& to) {
  std::string out;
  // Equal styles give an empty string. From the default style to 12 points bold the result is
  // "«p12»«b»".
  if (from.font != to.font) AppendNumber(out, 'n', to.font);
  if (from.size != to.size) AppendNumber(out, 'p', to.size);
  const std::pair<uint8_t, char> flags[] = {
      {kStyleBold, 'b'}, {kStyleItalic, 'i'}, {kStyleUnderline, 'u'}};
  for (auto [bit, letter] : flags)
    if ((from.bits & bit) != (to.bits & bit)) AppendFlag(out, letter, (to.bits & bit) != 0);
  if (from.color != to.color) AppendNumber(out, 'c', to.color);
  return out;
}

std::string StyleCodesIn(std::string_view text) {
  std::string out;
  Walk(text, 0, text.size(), [&](size_t at, const StyledCode* c) {
    // Copied as written, even when unclosed: each copied code begins with '«', which ends an open
    // one before it.
    if (c && IsStyleLetter(c->letter)) out.append(text.substr(at, c->end - at));
  });
  return out;
}

std::string RemoveRedundantCodes(std::string_view text, const RunStyle& start) {
  // Style codes are written again, only where something is shown, as the
  // change from the style last shown: codes that change nothing, cancel each
  // other or stand after the last character disappear.
  StyledWriter out;
  RunStyle shown = start;
  RunStyle current = start;
  Walk(text, 0, text.size(), [&](size_t at, const StyledCode* c) {
    // Style codes only update `current`; nothing is written until something visible follows. With
    // a plain start, "«b»«b0»a«i»" becomes "a" and "«b»a«b»b" becomes "«b»ab".
    if (c && !IsRaisedCode(*c)) {
      ApplyCode(current, *c);
      return;
    }
    out.codes(TransitionCodes(shown, current));
    shown = current;
    if (c)
      out.code(text, at, *c);
    else
      out.character(text[at]);
  });
  return out.take();
}

std::string ApplyStyleChange(std::string_view text, int from, int to, StyleChange change,
                             const RunStyle& start) {
  if (from > to) std::swap(from, to);
  size_t a = ByteOfPosition(text, from);
  size_t b = std::max(a, ByteOfPosition(text, to));
  // An empty range, or one wholly past the end, returns the text untouched.
  if (a == b) return std::string(text);
  // ByteOfPosition steps over the codes in front of a character, so the toggle starts from the
  // style that character is really shown in, and atEnd likewise includes the codes just before the
  // character at `to`.
  RunStyle atStart = StyleAtByte(text, a, start);
  RunStyle atEnd = StyleAtByte(text, b, start);
  RunStyle changed = atStart;
  switch (change) {
    case StyleChange::Bold: changed.bits ^= kStyleBold; break;
    case StyleChange::Italic: changed.bits ^= kStyleItalic; break;
    case StyleChange::Underline: changed.bits ^= kStyleUnderline; break;
    case StyleChange::Plain:
      changed.bits &= static_cast<uint8_t>(~(kStyleBold | kStyleItalic | kStyleUnderline));
      break;
  }
  StyledWriter out;
  out.copy(text, 0, a);
  out.codes(TransitionCodes(atStart, changed));
  // Follows the style actually in force in the output, which differs from the source once
  // overridden codes are dropped. Only this makes the closing transition right: Bold on [1, 3) of
  // "abcd" gives "a«b»bc«b0»d", while Bold on all of "a«b»b" gives "«b»ab" with nothing to
  // restore.
  RunStyle s = changed;
  Walk(text, a, b, [&](size_t at, const StyledCode* c) {
    if (c && Overridden(*c, change)) return;
    if (c) {
      ApplyCode(s, *c);
      out.code(text, at, *c);
    } else {
      out.character(text[at]);
    }
  });
  out.codes(TransitionCodes(s, atEnd));
  out.copy(text, b, text.size());
  return out.take();
}

std::vector<StyledLine> BreakStyledLines(std::string_view text, int width, const RunStyle& start,
                                         const MeasureRun& measure) {
  std::vector<StyledLine> lines;
  RunStyle style = start;
  size_t i = 0;
  int pos = 0;
  const size_t n = text.size();
  while (true) {
    // A line records the style before its first byte, so codes at its start still have to be
    // applied by whoever draws it.
    StyledLine line{i, i, pos, style};
    int x = 0;
    bool hasContent = false;
    size_t breakAfterBlank = 0;  // byte after the last blank that fit
    int posAfterBlank = 0;
    RunStyle styleAfterBlank = style;
    bool ended = false;
    while (i < n) {
      char ch = text[i];
      if (ch == '\r') {
        ++i;
        ++pos;
        ended = true;
        break;
      }
      // A line feed keeps width 0 and does not break the line, yet it counts as a caret position.
      int w = 0;
      StyledCode code;
      bool isCode = IsCodeAt(text, i);
      if (isCode) {
        code = ReadCode(text, i);
        if (IsRaisedCode(code)) w = measure(RaisedText(code), RaisedStyle(style));
      } else if (ch != '\n') {
        w = measure(text.substr(i, 1), style);
      }
      // The first item with a width is accepted even when wider than the line; otherwise a narrow
      // width would produce empty lines without end.
      if (w > 0 && hasContent && x + w > width) {
        if (ch == ' ') {
          // A blank may hang past the edge: the words before it fit.
          ++i;
          ++pos;
        } else if (breakAfterBlank > line.byteStart) {
          // Goes back to just after the last blank. Style and position go back too, because the
          // next line reads the codes and characters after that blank again. With width 5 and one
          // unit per character, "ab cdef" overflows at 'e' and breaks into "ab " and "cdef".
          // Without a blank on the line, it breaks in front of the current item.
          i = breakAfterBlank;
          pos = posAfterBlank;
          style = styleAfterBlank;
        }
        ended = true;
        break;
      }
      x += w;
      if (isCode) {
        ApplyCode(style, code);
        if (code.letter == 's') ++pos;
        if (w > 0) hasContent = true;
        i = code.end;
      } else {
        ++i;
        ++pos;
        hasContent = hasContent || w > 0;
        if (ch == ' ') {
          breakAfterBlank = i;
          posAfterBlank = pos;
          styleAfterBlank = style;
        }
      }
    }
    line.byteEnd = i;
    lines.push_back(line);
    // Empty text leaves `ended` false, which also keeps text[n - 1] from being read. A blank
    // hanging at the very end of the text opens no further line.
    if (!ended || (i >= n && text[n - 1] != '\r')) break;
    if (i >= n) {
      // A final carriage return opens an empty last line.
      lines.push_back(StyledLine{i, i, pos, style});
      break;
    }
  }
  return lines;
}

std::vector<StyledPiece> StyledPieces(std::string_view text, size_t from, size_t to,
                                      RunStyle& style) {
  std::vector<StyledPiece> out;
  std::string run;
  auto flush = [&] {
    // The piece takes the style as it stands now, so a run must be flushed before ApplyCode
    // changes it.
    if (!run.empty()) out.push_back({std::move(run), style, false});
    run.clear();
  };
  // `from` must be the start of an item; inside a code, the rest of that code would come out as
  // characters. The byteStart, byteEnd and style of a StyledLine fit these parameters.
  Walk(text, from, to, [&](size_t at, const StyledCode* c) {
    if (!c) {
      char ch = text[at];
      // A break character also ends the run, so "ab\ncd" gives two pieces.
      if (ch == '\n' || ch == '\r') {
        flush();
      } else {
        run += ch;
      }
      return;
    }
    flush();
    if (IsRaisedCode(*c))
      out.push_back({RaisedText(*c), RaisedStyle(style), true, RaisedLift(style)});
    else
      ApplyCode(style, *c);
  });
  flush();
  return out;
}

StaticMarkup ParseStaticMarkup(std::string_view markup) {
  StaticMarkup m;
  size_t mark = markup.find(kOptionMark);
  // Without a mark, find returns npos and substr takes the whole string. Only the first '°'
  // separates; later ones fall among the letters and are ignored.
  std::string_view text = markup.substr(0, mark);
  m.text = std::string(text.substr(0, kStaticTextLimit));
  if (mark == std::string_view::npos) return m;
  for (char c : markup.substr(mark + 1)) {
    switch (c) {
      case 'B': m.bold = true; break;
      case 'I': m.italic = true; break;
      case 'C': m.centred = true; break;
      case 'R': m.right = true; break;
      case 'F': m.frame = true; break;
      case 'L': m.separator = true; break;
      default: break;
    }
  }
  return m;
}

EditOptions ParseEditOptions(std::string_view markup) {
  EditOptions o;
  size_t mark = markup.find(kOptionMark);
  o.text = std::string(markup.substr(0, mark));
  if (mark == std::string_view::npos) return o;
  std::string_view opts = markup.substr(mark + 1);
  size_t i = 0;
  auto number = [&](bool& given) {
    int64_t v = 0;
    int digits = 0;
    while (i < opts.size() && IsDigit(opts[i])) {
      // Digits beyond the ninth are consumed but not added, which keeps the value within int:
      // "1234567890" gives 123456789.
      if (digits < 9) v = v * 10 + (opts[i] - '0');
      ++digits;
      ++i;
    }
    given = digits > 0;
    return static_cast<int>(v);
  };
  // "°SF50L2000" gives empty text, inputKind 1, maxLines 50 and maxLength 2000. Letters are
  // case-sensitive, and the last of S, N, D, s and p wins.
  while (i < opts.size()) {
    char c = opts[i++];
    bool given = false;
    switch (c) {
      case 'L': {
        int v = number(given);
        // A bare L keeps the default length, whereas a bare F still sets hasLineLimit, with
        // maxLines 0.
        if (given) o.maxLength = v;
        break;
      }
      case 'F':
        o.maxLines = number(given);
        o.hasLineLimit = true;
        break;
      case 'S': o.inputKind = 1; break;
      case 'N': o.inputKind = 2; break;
      case 'D': o.inputKind = 3; break;
      case 's': o.inputKind = 4; break;
      case 'p': o.inputKind = 5; break;
      case 'C': o.conversion = number(given); break;
      case 'R': o.styles = true; break;
      case 'q': o.typographicQuotes = number(given) == 1; break;
      case 'A': o.flagA = true; break;
      case 'K': o.flagK = true; break;
      default: break;
    }
  }
  return o;
}

char TypographicQuote(char typed, bool atStart, char before) {
  if (typed != '"' && typed != '\'') return typed;
  // `before` matters only when atStart is false. A quote after a letter is closing, so the
  // apostrophe in "don't" becomes '\x92'.
  bool opening = atStart || before == ' ' || before == '\n' || before == '\r' || before == '(' ||
                 before == '[' || before == '{';
  if (typed == '"') return opening ? '\x93' : '\x94';
  return opening ? '\x91' : '\x92';
}

}  // namespace q
