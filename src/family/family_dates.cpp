// GEDCOM date values (5.5.1 and 7) as the charts show them. Every form the
// grammar knows is rewritten in one style; anything else is shown as written.
#include <array>
#include <cstring>

#include "family/family_internal.h"

namespace q::family {

namespace {

// The spelling shown for Gregorian months, used by both the parser and PlainDateText. MonthOf
// matches input against its own capital-letter list and picks the text here by the same index, so
// the two lists must keep the same order.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Months of the French republican and Hebrew calendars, shown capitalised.
constexpr std::array<std::string_view, 13> kFrenchMonths = {"VEND", "BRUM", "FRIM", "NIVO", "PLUV",
                                                            "VENT", "GERM", "FLOR", "PRAI", "MESS",
                                                            "THER", "FRUC", "COMP"};
// Thirteen entries, as in the French table. MonthsIn must agree with these sizes, since it guards
// the indexing in PlainDateText.
constexpr std::array<std::string_view, 13> kHebrewMonths = {
    "TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS", "NSN", "IYR", "SVN", "TMZ", "AAV", "ELL"};
// Gramps also keeps dates in these, which GEDCOM has no month words for.
constexpr std::array<std::string_view, 12> kIslamicMonths = {
    "Muharram", "Safar",  "Rabi I",  "Rabi II", "Jumada I",     "Jumada II",
    "Rajab",    "Shaban", "Ramadan", "Shawwal", "Dhu al-Qadah", "Dhu al-Hijjah"};
constexpr std::array<std::string_view, 12> kPersianMonths = {
    "Farvardin", "Ordibehesht", "Khordad", "Tir", "Mordad", "Shahrivar",
    "Mehr",      "Aban",        "Azar",    "Dey", "Bahman", "Esfand"};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only the token is raised to capitals, so `word` has to be written in capitals: "abt" matches
// "ABT", but a lower-case letter in `word` would never match.
bool Is(std::string_view tok, std::string_view word) {
  if (tok.size() != word.size()) return false;
  for (size_t i = 0; i < tok.size(); ++i)
    if (Upper(tok[i]) != word[i]) return false;
  return true;
}

// Empty text is refused, which is what rejects "1700/" and "/01" in ParsePlain.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Checks neither for digits nor for overflow. Callers first run AllDigits and limit the length to
// four characters.
int ToInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Calendar keywords of GEDCOM 7 (and extension calendars "_NAME").
bool IsCalendarWord(std::string_view t) {
  return Is(t, "GREGORIAN") || Is(t, "JULIAN") || Is(t, "FRENCH_R") || Is(t, "HEBREW") ||
         (t.size() > 1 && t[0] == '_');
}

bool IsEpoch(std::string_view t) {
  return Is(t, "B.C.") || Is(t, "BC") || Is(t, "BCE") || Is(t, "B.C.E.") || Is(t, "(B.C.)");
}

// One date without qualifiers. The year is negative for BC, while the text carries a positive
// number and " BC".
struct Part {
  std::string text;
  int year = 0;
};

// A month word: 1..13 and its text, or 0.
int MonthOf(std::string_view t, std::string& text) {
  static constexpr std::array<std::string_view, 12> kWords = {
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (size_t i = 0; i < kWords.size(); ++i)
    if (Is(t, kWords[i])) {
      text = kMonths[i];
      return static_cast<int>(i) + 1;
    }
  for (const auto* table : {&kFrenchMonths, &kHebrewMonths})
    for (size_t i = 0; i < table->size(); ++i)
      if (Is(t, (*table)[i])) {
        // These months are shown by the token itself with its capitals evened out: "VEND" or
        // "vend" becomes "Vend".
        text.assign(t);
        for (size_t k = 0; k < text.size(); ++k) text[k] = k ? Lower(text[k]) : Upper(text[k]);
        return static_cast<int>(i) + 1;
      }
  return 0;
}

// [calendar] [[day] month] year [epoch], the tokens [b, e).
bool ParsePlain(const std::string_view* tok, size_t b, size_t e, Part& out) {
  // The calendar word is skipped without effect: month words of every calendar are still accepted
  // after it, and the year is not converted.
  if (b < e && IsCalendarWord(tok[b])) ++b;
  bool bc = false;
  // The range can be empty here, after a lone calendar word for instance, so the size is tested
  // before the last token is read.
  if (e > b && IsEpoch(tok[e - 1])) {
    bc = true;
    --e;
  }
  size_t n = e - b;
  if (n < 1 || n > 3) return false;
  // The year, with an optional dual part "1700/01".
  std::string_view y = tok[e - 1];
  std::string_view dual;
  // "1700/01" splits into the year 1700 and the dual part "01". The dual part is only shown; the
  // numeric year stays 1700.
  if (size_t slash = y.find('/'); slash != std::string_view::npos) {
    dual = y.substr(slash + 1);
    y = y.substr(0, slash);
    if (!AllDigits(dual) || dual.size() > 2) return false;
  }
  if (!AllDigits(y) || y.size() > 4) return false;
  int year = ToInt(y);
  int month = 0, day = 0;
  std::string monthText;
  if (n >= 2) {
    month = MonthOf(tok[e - 2], monthText);
    if (!month) return false;
  }
  if (n == 3) {
    if (!AllDigits(tok[b]) || tok[b].size() > 2) return false;
    day = ToInt(tok[b]);
    if (day < 1 || day > 31) return false;
  }
  // Nothing is written to `out` until every check has passed. Numbers are printed anew, so "05 MAR
  // 0900" becomes "5 Mar 900", while the dual part keeps its leading zero.
  out.text.clear();
  if (day) out.text += std::to_string(day) + ' ';
  if (month) out.text += monthText + ' ';
  out.text += std::to_string(year);
  if (!dual.empty()) out.text.append("/").append(dual);
  if (bc) out.text += " BC";
  out.year = bc ? -year : year;
  return true;
}

// Returns `e` when the word is absent, which callers compare with their own end index.
size_t FindToken(const std::string_view* tok, size_t b, size_t e, std::string_view word) {
  for (size_t i = b; i < e; ++i)
    if (Is(tok[i], word)) return i;
  return e;
}

// Any date value but a phrase: qualified, range, period or plain.
bool ParseDate(const std::string_view* tok, size_t n, FamilyDate& out) {
  // Guards tok[0] below; a value of just "INT" arrives here with no tokens.
  if (n == 0) return false;
  Part a, b;
  struct Qualifier {
    std::string_view word, text;
  };
  static constexpr Qualifier kQualifiers[] = {
      {"ABT", "abt "}, {"CAL", "calc "}, {"EST", "est "}, {"BEF", "bef "}, {"AFT", "aft "}};
  for (const Qualifier& q : kQualifiers)
    if (Is(tok[0], q.word)) {
      if (!ParsePlain(tok, 1, n, a)) return false;
      out.text.assign(q.text).append(a.text);
      out.year = a.year;
      return true;
    }
  if (Is(tok[0], "BET")) {
    // "AND" is required, and testing k == n first keeps k + 1 from passing the end. "BET 1850 AND
    // 1860" gives "bet 1850 and 1860" with the year 1850.
    size_t k = FindToken(tok, 1, n, "AND");
    if (k == n || !ParsePlain(tok, 1, k, a) || !ParsePlain(tok, k + 1, n, b)) return false;
    out.text = "bet " + a.text + " and " + b.text;
    out.year = a.year;
    return true;
  }
  if (Is(tok[0], "FROM")) {
    // "TO" is optional: without it k equals n, and the first date takes all the remaining tokens.
    size_t k = FindToken(tok, 1, n, "TO");
    if (!ParsePlain(tok, 1, k, a)) return false;
    out.text = "from " + a.text;
    if (k < n) {
      if (!ParsePlain(tok, k + 1, n, b)) return false;
      out.text += " to " + b.text;
    }
    out.year = a.year;
    return true;
  }
  if (Is(tok[0], "TO")) {
    if (!ParsePlain(tok, 1, n, a)) return false;
    out.text = "to " + a.text;
    out.year = a.year;
    return true;
  }
  if (!ParsePlain(tok, 0, n, a)) return false;
  out.text = std::move(a.text);
  out.year = a.year;
  // Only a plain date is marked exact; the qualified, range and period branches return before
  // this.
  out.exact = true;
  return true;
}

}  // namespace

// The result starts as the trimmed input, so each early return below shows the value as written,
// with no year taken from it. It is replaced only when the whole value parses.
FamilyDate ParseGedcomDate(std::string_view value) {
  FamilyDate out;
  std::string_view v = Trim(value);
  out.text.assign(v);
  if (v.empty()) return out;
  // Both ends can match only with at least two characters, so the subtraction cannot wrap.
  if (v.front() == '(' && v.back() == ')') {
    out.text.assign(Trim(v.substr(1, v.size() - 2)));
    return out;
  }
  // Calendar escapes (@#DJULIAN@, @#DFRENCH R@, ...) are left out, and so is
  // the phrase of an interpreted date.
  constexpr size_t kMax = 160;
  // Each input character adds at most one to `buf`, so this limit is also what keeps the writes
  // within it.
  if (v.size() > kMax) return out;
  char buf[kMax];
  size_t len = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    // The escape goes before splitting because it may contain a space, as in "@#DFRENCH R@". One
    // space takes its place so that the text on either side stays separate tokens.
    if (v[i] == '@' && i + 1 < v.size() && v[i + 1] == '#') {
      size_t close = v.find('@', i + 2);
      if (close == std::string_view::npos) return out;
      i = close;
      buf[len++] = ' ';
      continue;
    }
    if (v[i] == '(') break;
    buf[len++] = v[i];
  }
  const bool phrase = v.find('(') != std::string_view::npos;
  if (phrase && v.back() != ')') return out;
  // Enough for the longest range: BET and AND, plus two dates of calendar, day, month, year and
  // epoch, make 12.
  constexpr size_t kMaxTokens = 12;
  std::string_view tok[kMaxTokens];
  size_t n = 0;
  for (size_t i = 0; i < len;) {
    while (i < len && IsSpace(buf[i])) ++i;
    size_t s = i;
    while (i < len && !IsSpace(buf[i])) ++i;
    if (i > s) {
      if (n == kMaxTokens) return out;
      // The tokens point into `buf`; the parsed texts are copies, so the result does not depend on
      // it after the return.
      tok[n++] = std::string_view(buf + s, i - s);
    }
  }
  // Parsed into a separate value because the FROM branch can set the text and then fail on its
  // second date.
  FamilyDate d;
  bool ok;
  // "INT 1850 (from a letter)" gives "1850", not exact. A phrase after anything but INT leaves the
  // value as written.
  if (n > 0 && Is(tok[0], "INT")) {
    ok = ParseDate(tok + 1, n - 1, d);
    d.exact = false;
  } else {
    ok = !phrase && ParseDate(tok, n, d);
  }
  if (ok) out = std::move(d);
  return out;
}

namespace detail {

// The match is case-sensitive, and any other name falls back to Gregorian month names.
Calendar CalendarOf(std::string_view cformat) {
  if (cformat == "Hebrew") return Calendar::Hebrew;
  if (cformat == "French Republican") return Calendar::FrenchRepublican;
  if (cformat == "Islamic") return Calendar::Islamic;
  if (cformat == "Persian") return Calendar::Persian;
  return Calendar::Gregorian;
}

int MonthsIn(Calendar calendar) {
  return calendar == Calendar::Hebrew || calendar == Calendar::FrenchRepublican ? 13 : 12;
}

// A zero day or month is left out: day 0, month 3, year 1850 gives "Mar 1850". BC comes from the
// flag, and the year is printed as given, so it should not be negated as FamilyDate's year is.
std::string PlainDateText(int day, int month, int year, bool bc, std::string_view dual,
                          Calendar calendar) {
  std::string s;
  if (day > 0 && month > 0) s += std::to_string(day) + ' ';
  if (month >= 1 && month <= MonthsIn(calendar)) {
    switch (calendar) {
      case Calendar::Gregorian: s.append(kMonths[month - 1]); break;
      case Calendar::Hebrew:
      case Calendar::FrenchRepublican: {
        // As a GEDCOM date of that calendar shows it: "Tsh", "Vend".
        std::string_view word =
            (calendar == Calendar::Hebrew ? kHebrewMonths : kFrenchMonths)[month - 1];
        for (size_t k = 0; k < word.size(); ++k) s += k ? Lower(word[k]) : word[k];
        break;
      }
      case Calendar::Islamic: s.append(kIslamicMonths[month - 1]); break;
      case Calendar::Persian: s.append(kPersianMonths[month - 1]); break;
    }
    s += ' ';
  }
  s += std::to_string(year);
  if (!dual.empty()) s.append("/").append(dual);
  if (bc) s += " BC";
  return s;
}

}  // namespace detail

}  // namespace q::family
