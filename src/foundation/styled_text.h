// Styled text: 8-bit text in which a format code runs from '«' (0xAB) to
// '»' (0xBB): «b» «b0» bold, «i» «i0» italic, «u» «u0» underline, «cN»
// colour, «nN» font, «pN» point size, «sN» «kN» a raised number, «eTEXT»
// raised text. Also the option mark-up of the styled text controls ("Box°BF",
// "°SF50L2000"). Measuring is left to a callback so that the same line
// breaking serves every drawing surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace q {

constexpr char kCodeOpen = '\xAB';
constexpr char kCodeClose = '\xBB';
constexpr char kOptionMark = '\xB0';

enum StyleBit : uint8_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4 };

// Font 0 stands for the program's default font; font numbers start at 1.
struct RunStyle {
  uint16_t font = 0;
  int size = 9;
  uint8_t bits = 0;
  uint16_t color = 117;
  friend bool operator==(const RunStyle&, const RunStyle&) = default;
};

// The style every styled text starts in: the default font, 9 points, plain,
// black (117).
RunStyle DefaultRunStyle();
// Raised items are always drawn in the default font at 9 points, plain, in
// the colour in force.
RunStyle RaisedStyle(const RunStyle& current);
// How far a raised item sits above the base line.
inline int RaisedLift(const RunStyle& current) { return current.size < 12 ? 2 : 4; }

struct StyledCode {
  char letter = 0;         // the byte after '«' (0 for an empty code)
  bool off = false;        // b, i, u followed by '0'
  bool hasNumber = false;  // digits followed the letter
  int64_t number = 0;      // at most 10 digits
  std::string_view text;   // «e»: the raised text
  size_t end = 0;          // first byte after the code
};

// Whether the '«' at `pos` opens a format code: only the letters of the
// codes above do. Any other '«' (a name written "Carl «Emil") is an ordinary
// character and shows as itself.
bool IsCodeAt(std::string_view text, size_t pos);
bool IsCodeLetter(char letter);
// Reads the code whose '«' is at `pos`. A code ends after its '»', or before
// a new '«' or at the end of the text when no '»' comes first.
StyledCode ReadCode(std::string_view text, size_t pos);
// Applies a code to a style; raised items and unknown letters change nothing.
void ApplyCode(RunStyle& style, const StyledCode& code);
bool IsRaisedCode(const StyledCode& code);
// The text a raised item shows ("" for other codes).
std::string RaisedText(const StyledCode& code);

// Caret positions: every character counts one, every «s» code one, other
// codes none.
int StyledLength(std::string_view text);
// The byte at which caret position `pos` begins (after the codes that
// precede that character); the text's size for positions at or past the end.
size_t ByteOfPosition(std::string_view text, int pos);
int PositionOfByte(std::string_view text, size_t byte);
// The style in force at `byte`, starting from `start`.
RunStyle StyleAtByte(std::string_view text, size_t byte, const RunStyle& start);

// The text with every code removed.
std::string PlainText(std::string_view text);
// What a reader sees, in order: every character and the text of every raised
// item. Style changes never alter it.
std::string VisibleText(std::string_view text);
// The codes that turn style `from` into `to` (written "«b0»", "«c117»" ...).
std::string TransitionCodes(const RunStyle& from, const RunStyle& to);
// Drops codes that change nothing and style codes after the last character.
// Every code it keeps is written closed with '»', so that removing a later
// code never lets an open one run on over the text after it.
std::string RemoveRedundantCodes(std::string_view text, const RunStyle& start);
// The style codes inside a byte range (raised items are not style codes).
std::string StyleCodesIn(std::string_view text);

enum class StyleChange { Bold, Italic, Underline, Plain };
// Restyles the caret positions [from, to) of `text`: bold, italic and
// underline toggle from the style at `from`; Plain turns all three off. The
// codes inside that the change overrides are removed and the surrounding
// style is restored after the range. Returns the new text; `from` and `to`
// are unchanged as caret positions.
std::string ApplyStyleChange(std::string_view text, int from, int to, StyleChange change,
                             const RunStyle& start);

// Width of a run of plain characters in a style.
using MeasureRun = std::function<int(std::string_view run, const RunStyle& style)>;

struct StyledLine {
  size_t byteStart = 0;  // first byte of the line
  size_t byteEnd = 0;    // one past its last byte (its carriage return included)
  int posStart = 0;      // caret position of the line start
  RunStyle style;        // style at byteStart
};

// Breaks a styled text into lines of at most `width`: after the last blank
// that fits, inside a word longer than the line, and always after a carriage
// return. Always returns at least one line.
std::vector<StyledLine> BreakStyledLines(std::string_view text, int width, const RunStyle& start,
                                         const MeasureRun& measure);

// One drawable piece of a line.
struct StyledPiece {
  std::string text;
  RunStyle style;
  bool raised = false;
  int lift = 0;  // pixels above the base line (raised items)
};
// The pieces of text[from, to) starting in `style`; line feeds and carriage
// returns are not drawn. `style` is left as it stands at `to`.
std::vector<StyledPiece> StyledPieces(std::string_view text, size_t from, size_t to,
                                      RunStyle& style);

// Mark-up of the styled static label: the text, then '°' and letters.
struct StaticMarkup {
  std::string text;  // before '°', at most 512 bytes
  bool bold = false, italic = false, centred = false, right = false;
  bool frame = false, separator = false;
};
constexpr size_t kStaticTextLimit = 512;
StaticMarkup ParseStaticMarkup(std::string_view markup);

// Options of the styled text editor ("°SF50L2000").
struct EditOptions {
  std::string text;                // the initial text
  int maxLength = 100000;          // L
  int maxLines = 0;                // F (0: not given)
  bool hasLineLimit = false;       // F given
  int inputKind = 0;               // S 1, N 2, D 3, s 4, p 5
  int conversion = 0;              // C
  bool styles = false;             // R
  bool typographicQuotes = false;  // q1
  bool flagA = false, flagK = false;
  bool singleLine() const { return inputKind != 1 && maxLines < 2; }
  bool digitsOnly() const { return inputKind == 2; }
  // The deepest multi-click: 3 with F, else 4 with a scroll bar, else 2.
  int highestClickLevel(bool scrollBar) const { return hasLineLimit ? 3 : (scrollBar ? 4 : 2); }
};
EditOptions ParseEditOptions(std::string_view markup);

// The typographic quote for a typed straight quote: opening after the start
// of the text, a blank, a line break or an opening bracket, else closing.
// Other characters come back unchanged.
char TypographicQuote(char typed, bool atStart, char before);

}  // namespace q
