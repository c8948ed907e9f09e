// GEDCOM 5.5.1, 5.5.5 and 7: the line grammar, the character sets, and the
// few structures the charts need. Lines are cut straight out of the file's
// bytes; only the values that are kept are copied (and decoded) at all.
#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "family/family_internal.h"
#include "foundation/ansi_text.h"

namespace q::family {

namespace {

using detail::CollapseSpaces;
using detail::IsImageFile;

// Length of a valid UTF-8 sequence at s[i], or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // Zero covers ASCII, stray continuation bytes and 0xC0/0xC1, which could only begin overlong
  // forms. Callers therefore test for ASCII first and read 0 as "not UTF-8 here".
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  // The size test has to come before the loop, which reads up to n - 1 bytes past i.
  if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
  if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
  if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
  if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // beyond U+10FFFF
  return n;
}

// True when the bytes hold UTF-8 beyond ASCII and nothing that is not
// UTF-8: text of a single-byte set (Windows-1252, ANSEL, ...) with a letter
// beyond ASCII almost never reads so.
bool IsUtf8BeyondAscii(std::string_view s) {
  bool beyond = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(s, i);
    // One bad sequence settles it for the whole text. Pure ASCII also ends in false, because
    // beyond is never set.
    if (n == 0) return false;
    beyond = true;
    i += n;
  }
  return beyond;
}

// UTF-8 as it should be; a byte that does not fit is taken as Windows-1252,
// which is what a file mislabelled as UTF-8 nearly always holds.
void DecodeUtf8(std::string_view s, std::string& out) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = Utf8SequenceLength(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Only one byte is consumed here, so decoding picks up again at the very next byte. In "M",
      // 0xFC, "ller" the 0xFC cannot start a sequence and becomes U+00FC, and the letters after it
      // are read normally.
      AppendUtf8(out, Cp1252ToUnicode(c));
      ++i;
    }
  }
}

// ANSEL (with the GEDCOM additions): 0xA1..0xCF spacing characters,
// 0xE0..0xFE combining marks written before their base letter.
// clang-format off
constexpr char16_t kAnselSpacing[0x30] = {
    0,      0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9,  // A0..A7
    0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,       // A8..AF
    0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA,  // B0..B7
    0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0,  // B8..BF
    0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF,  // C0..C7
    0x20AC, 0,      0,      0,      0,      0x0065, 0x006F, 0x00DF,  // C8..CF
};
// Indexed by the byte minus 0xE0. A zero entry has no mark, and DecodeAnsel writes U+FFFD for it.
constexpr char16_t kAnselCombining[0x20] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,  // E0..E7
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,  // E8..EF
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,  // F0..F7
    0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313, 0,       // F8..FF
};
// clang-format on

void DecodeAnsel(std::string_view s, std::string& out) {
  icu::UnicodeString text;
  // ANSEL writes a mark before its letter, Unicode after it, so marks are held back until the next
  // spacing character has been appended. 0xE2 then "e" gives index 2, U+0301, held; then "e" is
  // written, then the mark, and NFC joins the two into U+00E9.
  icu::UnicodeString marks;  // waiting for their base letter
  for (unsigned char c : s) {
    char16_t u = 0;
    if (c < 0x80) {
      u = c;
    } else if (c >= 0xE0) {
      if (char16_t m = kAnselCombining[c - 0xE0]) {
        marks.append(m);
        continue;
      }
    } else if (c >= 0xA0 && c < 0xD0) {
      u = kAnselSpacing[c - 0xA0];
    }
    // Unassigned bytes and table gaps become the replacement character, so a loss stays visible. A
    // zero byte ends here too, since u is 0 for it.
    if (!u) u = 0xFFFD;
    text.append(u);
    text.append(marks);
    marks.remove();
  }
  // Marks at the very end have no letter to follow, but they are kept rather than dropped.
  text.append(marks);
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
  // Composition is a refinement only: if ICU has no normalizer or it fails, the uncomposed text is
  // still written.
  if (U_SUCCESS(err)) {
    icu::UnicodeString composed = nfc->normalize(text, err);
    if (U_SUCCESS(err)) text = composed;
  }
  text.toUTF8String(out);
}

// Any code page ICU knows, for the rarer CHAR values.
void DecodeWithIcu(const char* converter, std::string_view s, std::string& out) {
  UErrorCode err = U_ZERO_ERROR;
  // A character of a single-byte set needs at most three bytes in UTF-8; the extra four leave room
  // for the terminator ICU adds.
  std::string buf(s.size() * 3 + 4, '\0');
  int32_t n = ucnv_convert("UTF-8", converter, buf.data(), static_cast<int32_t>(buf.size()),
                           s.data(), static_cast<int32_t>(s.size()), &err);
  if (U_FAILURE(err)) {
    // A converter that ICU cannot open, or any other conversion error, falls back to the tolerant
    // decoder, so the value is not lost.
    DecodeUtf8(s, out);
    return;
  }
  out.append(buf.data(), static_cast<size_t>(n));
}

// How the bytes of kept values are to be read. Commit chooses it from the header, and Decode
// applies it to each value that is not plain ASCII.
enum class Charset { Utf8, Ansel, Ansi, IbmPc, Mac };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Case-blind compare for header words.
bool EqNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded, so the result does not depend on the locale.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimBlank(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A pointer value "@X1@": its inner text, or empty when the value is none.
std::string_view PointerOf(std::string_view v) {
  v = TrimBlank(v);
  // A size below 3 rules out "@@", which has no name inside, and "@#" opens an escape such as
  // "@#DJULIAN@" rather than a pointer. "@I1@" passes and yields "I1".
  if (v.size() < 3 || v.front() != '@' || v.back() != '@' || v[1] == '#') return {};
  return v.substr(1, v.size() - 2);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A GEDCOM 7 FILE is a URI reference: a local path as a file name.
std::string UriToPath(std::string_view uri) {
  if (uri.substr(0, 7) == "file://") {
    uri.remove_prefix(7);
    if (uri.size() >= 3 && uri[0] == '/' && uri[2] == ':') uri.remove_prefix(1);  // /C:/...
  } else if (uri.substr(0, 5) == "file:") {
    uri.remove_prefix(5);
  }
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    // A percent sign without two hex digits after it is copied as it stands.
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 &&
        HexDigit(uri[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

// These states take the place of a tree of lines. Rec is the open level 0 record, Ctx the open
// level 1 structure inside it, and Target the field that the value being gathered will go to. None
// means that deeper lines have nowhere to go and are ignored.
enum class Rec { None, Head, Indi, Fam, Obje, Other };
enum class Ctx { None, Name, Event, InlineObje, ObjeFile, Gedc };
enum class Target { None, Name, Givn, Surn, Nsfx, Date, File, Form, StructureForm, Char, Vers };
enum class EventKind { Birth, Baptism, Death, Burial, Marriage };

// The files of one OBJE structure; the first picture among them is kept.
struct MediaPick {
  // file and form describe the file now open, chosen is the result for the whole structure.
  std::string file, form, chosen;
  std::string structureForm;  // 5.5: one FORM for the whole structure
  bool open = false;
  // A file can be judged only when it is over, because its FORM line comes after its FILE line.
  // The first one accepted stays: with a.pdf, b.jpg and c.jpg, where IsImageFile refuses only the
  // first, chosen ends as b.jpg. structureForm is left alone here since it holds for the files
  // that follow as well.
  void Close() {
    if (open && chosen.empty() && IsImageFile(file, form.empty() ? structureForm : form))
      chosen = file;
    file.clear();
    form.clear();
    open = false;
  }
  // This also throws away chosen, so the caller must take the result out before calling it.
  void Reset() {
    Close();
    chosen.clear();
    structureForm.clear();
  }
  void Start() {
    Close();
    open = true;
  }
};

// Kinds: 'I', 'F', 'O' once its record is met.
using Symbol = detail::LinkTarget;

// Cross-reference names of records, and the links that name them. Links
// are resolved all at once after the last line: a table lookup per link
// while reading would wait on memory for each of millions of links, while a
// batch can fetch the table slots of the links ahead before it needs them.
class XrefResolver {
 public:
  void Define(std::string_view xref, char kind, int32_t index) {
    // Only a view of the name is stored, so the bytes it points into must stay alive until Resolve
    // has run.
    defs_.push_back({xref, {kind, index}});
  }
  int32_t AddLink(std::string_view xref) {
    links_.push_back(xref);
    // The number returned is the position of this link in the vector that Resolve gives back; it
    // is not the index of a record.
    return static_cast<int32_t>(links_.size() - 1);
  }
  // What each link names (kind 0: no record); the first of two records of
  // the same name wins.
  std::vector<Symbol> Resolve() {
    // The capacity is a power of two so that a mask can replace a division. 48 records give 48 +
    // 16 = 64 and fit the first size; 100 give 133 and need 256. As the table is never full, the
    // probing loops always meet an empty slot and end.
    size_t cap = 64;
    while (cap < defs_.size() + defs_.size() / 3) cap *= 2;  // at most 3/4 full
    slots_.assign(cap, Slot{});
    mask_ = cap - 1;
    std::vector<uint64_t> hashes(defs_.size());
    // Hashes are worked out in a pass of their own, so that the loop below already knows the slot
    // of the record kAhead places further on and can fetch it early.
    for (size_t i = 0; i < defs_.size(); ++i) hashes[i] = Hash(defs_[i].xref);
    for (size_t i = 0; i < defs_.size(); ++i) {
      if (i + kAhead < defs_.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask_], 1);
      Insert(hashes[i], static_cast<int32_t>(i));
    }
    hashes.resize(links_.size());
    for (size_t i = 0; i < links_.size(); ++i) hashes[i] = Hash(links_[i]);
    std::vector<Symbol> out(links_.size());
    for (size_t i = 0; i < links_.size(); ++i) {
      if (i + kAhead < links_.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask_]);
      // A name that is not found leaves the default Symbol in out.
      if (int32_t d = Find(hashes[i], links_[i]); d >= 0) out[i] = defs_[d].symbol;
    }
    *this = XrefResolver{};
    // The tables were emptied just above, so link numbers handed out earlier now have meaning only
    // as indexes into this result.
    return out;
  }

 private:
  static constexpr size_t kAhead = 16;
  // 8 bytes of hash, 4 of def, 1 of size and 11 of key make the 24 without padding.
  static constexpr size_t kInline = 11;  // a slot of 24 bytes
  struct Def {
    std::string_view xref;
    Symbol symbol;
  };
  struct Slot {
    uint64_t hash = 0;
    int32_t def = -1;
    uint8_t size = 0;
    char key[kInline] = {};  // short names kept here, so a lookup touches one slot
  };
  static uint64_t Hash(std::string_view k) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : k) h = (h ^ c) * 0x100000001b3ull;
    // The slot is picked from the low bits alone, so the high half is folded into them.
    return h ^ (h >> 31);
  }
  bool Same(const Slot& s, uint64_t h, std::string_view key) const {
    if (s.hash != h) return false;
    // A stored name longer than kInline has size 12, so it can never equal a short key here. Long
    // keys go on to the full name in defs_.
    if (key.size() <= kInline)
      return s.size == key.size() && std::memcmp(s.key, key.data(), key.size()) == 0;
    return defs_[s.def].xref == key;
  }
  void Insert(uint64_t h, int32_t def) {
    std::string_view key = defs_[def].xref;
    // Linear probing: the next slot is tried on a clash, wrapping at the end through the mask.
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.def < 0) {
        s.hash = h;
        s.def = def;
        // Capped at 12, which stands for "too long to be kept in the slot" and always fits in the
        // byte.
        s.size = static_cast<uint8_t>(std::min(key.size(), kInline + 1));
        if (key.size() <= kInline) std::memcpy(s.key, key.data(), key.size());
        return;
      }
      // A name already present is left as it is. Records are inserted in file order, and that is
      // what makes the first one win.
      if (Same(s, h, key)) return;
    }
  }
  int32_t Find(uint64_t h, std::string_view key) const {
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      // Nothing is ever removed from the table, so an empty slot on the probe path proves that the
      // name was not defined.
      if (s.def < 0) return -1;
      if (Same(s, h, key)) return s.def;
    }
  }

  std::vector<Def> defs_;
  std::vector<std::string_view> links_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// One picture candidate of one person, kept in file order until Resolve picks the first usable
// one. symbol is a link number from AddLink, not an index into objeImages_.
struct ImageRef {
  int32_t person;
  int32_t symbol;       // a linked OBJE record, or -1
  std::string inline_;  // the picture of an inline OBJE
};

// Reads the file in one pass. Run cuts it into lines and checks their form, StartRecord opens a
// record at level 0, Line handles what lies below, and Commit stores a gathered value once it is
// complete. Links stay numbers until Resolve, because a record may be named before it is defined.
// The data, the model and the progress callback are only referred to, so they must outlive the
// parser.
class GedcomParser {
 public:
  GedcomParser(std::string_view data, FamilyModel& m, const ReadProgress& progress)
      : data_(data), m_(m), progress_(progress) {}

  ReadResult Run();

 private:
  // A link value: its symbol, or -1 (dropped and counted) for @VOID@ or a
  // value that is no pointer.
  int32_t Link(std::string_view value) {
    std::string_view x = PointerOf(value);
    if (x.empty() || x == "VOID") {
      // Counted here because such a value never reaches the resolver.
      ++m_.droppedLinks;
      return -1;
    }
    return xrefs_.AddLink(x);
  }
  std::string_view Decode(std::string_view raw, std::string& out);
  void Commit();
  void StartRecord(std::string_view xref, std::string_view tag);
  void EndRecord();
  void EndInlineObje();
  void Line(int level, std::string_view tag, std::string_view value);
  void Resolve();
  void ReserveRecords(const char* p, const char* end);

  std::string_view data_;
  FamilyModel& m_;
  const ReadProgress& progress_;
  Charset charset_ = Charset::Utf8;
  // Changes how "@@" is undone and makes FILE values URIs; set by the header's VERS line.
  bool v7_ = false;

  XrefResolver xrefs_;
  std::vector<std::string> objeImages_;  // per OBJE record: its first picture
  std::vector<ImageRef> imageRefs_;

  Rec rec_ = Rec::None;
  Ctx ctx1_ = Ctx::None;
  bool ctx2File_ = false;  // inside FILE of an inline OBJE
  EventKind event_ = EventKind::Birth;
  // True only for the first event of its kind in the record, so a repeated one cannot supply a
  // date.
  bool eventTakesDate_ = false;
  bool primaryName_ = false;
  // When the first NAME line has text, its GIVN, SURN and NSFX lines are ignored.
  bool nameHadValue_ = false;
  MediaPick media_;

  Target target_ = Target::None;
  // Only a CONC or CONT exactly one level below this continues the value.
  int targetLevel_ = 0;
  std::string raw_;      // the value being gathered (with CONT/CONC)
  std::string decoded_;  // scratch
};

// The value in UTF-8: `raw` itself when it is plain ASCII, else `out`.
std::string_view GedcomParser::Decode(std::string_view raw, std::string& out) {
  // The view returned points into raw or out, so it holds only until either of them changes.
  out.clear();
  // "@@" stands for "@": everywhere in 5.5, only at the start in 7.
  std::string unescaped;
  if (raw.find("@@") != std::string_view::npos) {
    if (v7_) {
      // In version 7 "@@home" becomes "@home", while "a@@b" stays as written and unescaped remains
      // empty.
      if (raw.substr(0, 2) == "@@") unescaped.assign(raw.substr(1));
    } else {
      for (size_t i = 0; i < raw.size(); ++i) {
        unescaped += raw[i];
        // Skipping the second sign makes pairs count separately: "a@@b" gives "a@b" and "@@@@"
        // gives "@@".
        if (raw[i] == '@' && i + 1 < raw.size() && raw[i + 1] == '@') ++i;
      }
    }
    if (!unescaped.empty()) raw = unescaped;
  }
  // ASCII bytes read the same in all the sets handled here, so most work can be skipped for such
  // values.
  bool ascii = true;
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    if (unescaped.empty()) return raw;
    // The unescaped text is local to this call, so it has to be copied before a view of it may be
    // returned.
    out.assign(raw);
    return out;
  }
  switch (charset_) {
    case Charset::Utf8: DecodeUtf8(raw, out); break;
    case Charset::Ansel: DecodeAnsel(raw, out); break;
    case Charset::Ansi:
      for (unsigned char c : raw) AppendUtf8(out, Cp1252ToUnicode(c));
      break;
    case Charset::IbmPc: DecodeWithIcu("ibm-437", raw, out); break;
    case Charset::Mac: DecodeWithIcu("macintosh", raw, out); break;
  }
  return out;
}

// "John /Smith/ Jr" splits into given "John", surname "Smith" and suffix "Jr". Without any slash
// everything is the given name; with only one, all that follows it is the surname. Fields without
// text are cleared.
void SplitName(std::string_view v, Person& p) {
  size_t a = v.find('/');
  if (a == std::string_view::npos) {
    p.given = CollapseSpaces(v);
    p.surname.clear();
    p.suffix.clear();
    return;
  }
  size_t b = v.find('/', a + 1);
  p.given = CollapseSpaces(v.substr(0, a));
  if (b == std::string_view::npos) {
    p.surname = CollapseSpaces(v.substr(a + 1));
    p.suffix.clear();
  } else {
    p.surname = CollapseSpaces(v.substr(a + 1, b - a - 1));
    p.suffix = CollapseSpaces(v.substr(b + 1));
  }
}

void GedcomParser::Commit() {
  Target t = target_;
  // Cleared before anything else, so that calling Commit again, as EndRecord may do after Line,
  // stores nothing twice.
  target_ = Target::None;
  if (t == Target::None) return;
  const std::string_view v = Decode(raw_, decoded_);
  switch (t) {
    case Target::Name: SplitName(v, m_.people.back()); break;
    case Target::Givn: m_.people.back().given = CollapseSpaces(v); break;
    case Target::Surn: m_.people.back().surname = CollapseSpaces(v); break;
    case Target::Nsfx: m_.people.back().suffix = CollapseSpaces(v); break;
    case Target::Date: {
      FamilyEvent* e = nullptr;
      // Marriage is the only event taken from a family, so event_ need not be looked at.
      if (rec_ == Rec::Fam) {
        e = &m_.families.back().marriage;
      } else {
        Person& p = m_.people.back();
        switch (event_) {
          case EventKind::Birth: e = &p.birth; break;
          case EventKind::Baptism: e = &p.baptism; break;
          case EventKind::Death: e = &p.death; break;
          case EventKind::Burial: e = &p.burial; break;
          case EventKind::Marriage: break;
        }
      }
      // A blank DATE leaves the event without a date, and a later DATE under the same event may
      // still fill it. Once a date is set it stays.
      if (e && !e->date && v.find_first_not_of(" \t") != std::string_view::npos)
        e->date = ParseGedcomDate(v);
      break;
    }
    case Target::File: media_.file = v7_ ? UriToPath(v) : std::string(v); break;
    case Target::Form: media_.form = CollapseSpaces(v); break;
    case Target::StructureForm: media_.structureForm = CollapseSpaces(v); break;
    case Target::Char: {
      std::string_view c = TrimBlank(v);
      if (EqNoCase(c, "ANSEL")) {
        charset_ = Charset::Ansel;
      } else if (EqNoCase(c, "ANSI") || EqNoCase(c, "ASCII") || EqNoCase(c, "IBM WINDOWS") ||
                 EqNoCase(c, "WINDOWS-1252") || EqNoCase(c, "CP1252") ||
                 EqNoCase(c, "ISO-8859-1") || EqNoCase(c, "LATIN1")) {
        // Plain ASCII files often hold Windows-1252 bytes all the same.
        charset_ = Charset::Ansi;
      } else if (EqNoCase(c, "IBMPC") || EqNoCase(c, "IBM DOS")) {
        charset_ = Charset::IbmPc;
      } else if (EqNoCase(c, "MACINTOSH")) {
        charset_ = Charset::Mac;
      } else {
        charset_ = Charset::Utf8;  // UTF-8, UNICODE read as UTF-8, or unknown
      }
      // Many programs write UTF-8 under a header that names ANSI, ASCII or
      // ANSEL; the names would come out garbled if read as the header says.
      if (charset_ != Charset::Utf8 && IsUtf8BeyondAscii(data_)) charset_ = Charset::Utf8;
      break;
    }
    case Target::Vers:
      // Only the first character counts, so "7.0" switches the mode while "5.5.1" leaves the set
      // chosen by CHAR alone.
      if (!v.empty() && v[0] == '7') {
        v7_ = true;
        charset_ = Charset::Utf8;
      }
      break;
    case Target::None: break;
  }
}

void GedcomParser::EndInlineObje() {
  // Close comes first because the last file has not been judged yet, and Reset last because it
  // clears chosen. Inline structures are opened only inside INDI, so the last person is the owner.
  media_.Close();
  if (!media_.chosen.empty())
    imageRefs_.push_back({static_cast<int32_t>(m_.people.size() - 1), -1, media_.chosen});
  media_.Reset();
}

void GedcomParser::EndRecord() {
  // The last value must reach media_ or the model before the structures around it are closed;
  // otherwise the final FILE or FORM of a record would be missed.
  Commit();
  if (ctx1_ == Ctx::InlineObje) EndInlineObje();
  if (rec_ == Rec::Obje) {
    media_.Close();
    objeImages_.back() = std::move(media_.chosen);
  }
  media_.Reset();
  rec_ = Rec::None;
  ctx1_ = Ctx::None;
}

void GedcomParser::StartRecord(std::string_view xref, std::string_view tag) {
  // This must run before a new entry is added: the closing steps write to the last person, family
  // or OBJE entry, which is still the old one here.
  EndRecord();
  const auto define = [&](char kind, size_t index) {
    // A record without a name is still kept, but no link can reach it.
    if (!xref.empty()) xrefs_.Define(xref, kind, static_cast<int32_t>(index));
  };
  if (tag == "INDI") {
    rec_ = Rec::Indi;
    // The size before the entry is added is the index the entry will get. The same holds for the
    // two kinds below.
    define('I', m_.people.size());
    m_.people.emplace_back().id.assign(xref);
    primaryName_ = false;
  } else if (tag == "FAM") {
    rec_ = Rec::Fam;
    define('F', m_.families.size());
    m_.families.emplace_back().id.assign(xref);
  } else if (tag == "OBJE") {
    rec_ = Rec::Obje;
    define('O', objeImages_.size());
    objeImages_.emplace_back();
  } else if (tag == "HEAD") {
    rec_ = Rec::Head;
  } else {
    rec_ = Rec::Other;
  }
}

void GedcomParser::Line(int level, std::string_view tag, std::string_view value) {
  if (target_ != Target::None) {
    if (level == targetLevel_ + 1 && (tag == "CONC" || tag == "CONT")) {
      if (tag == "CONT") raw_ += '\n';
      // The bytes are joined undecoded, so a character split between two lines is whole again when
      // Commit decodes it. "holi" followed by CONC "day.jpg" gives "holiday.jpg"; CONT would put a
      // line break between them.
      raw_.append(value);
      return;
    }
    // Any other line ends the value. It is stored before the contexts below change, since Commit
    // depends on event_ and the last record.
    Commit();
  }
  const auto gather = [&](Target t) {
    target_ = t;
    targetLevel_ = level;
    raw_.assign(value);
  };
  if (level == 1) {
    // A new level 1 line closes whatever level 1 structure was open.
    if (ctx1_ == Ctx::InlineObje) EndInlineObje();
    ctx1_ = Ctx::None;
    ctx2File_ = false;
    switch (rec_) {
      case Rec::Indi: {
        Person& p = m_.people.back();
        const auto event = [&](EventKind k, FamilyEvent& e) {
          ctx1_ = Ctx::Event;
          event_ = k;
          // Read before present is set. With two BIRT structures the DATE of the second is
          // ignored, even if the first had none. CHR and BAPM share one event, as do BURI and
          // CREM, so whichever comes first supplies the date.
          eventTakesDate_ = !e.present;
          e.present = true;
        };
        if (tag == "NAME") {
          ctx1_ = Ctx::Name;
          if (!primaryName_) {
            primaryName_ = true;
            nameHadValue_ = !TrimBlank(value).empty();
            if (nameHadValue_) gather(Target::Name);
          } else {
            // Leaving the Name context keeps the parts of a further name from overwriting those of
            // the first.
            ctx1_ = Ctx::None;
          }
        } else if (tag == "SEX") {
          std::string_view s = TrimBlank(value);
          p.sex = s == "M" ? Sex::Male : s == "F" ? Sex::Female : Sex::Unknown;
        } else if (tag == "BIRT") {
          event(EventKind::Birth, p.birth);
        } else if (tag == "CHR" || tag == "BAPM") {
          event(EventKind::Baptism, p.baptism);
        } else if (tag == "DEAT") {
          event(EventKind::Death, p.death);
        } else if (tag == "BURI" || tag == "CREM") {
          event(EventKind::Burial, p.burial);
        } else if (tag == "FAMC") {
          if (int32_t s = Link(value); s >= 0) p.childOf.push_back(s);
        } else if (tag == "FAMS") {
          if (int32_t s = Link(value); s >= 0) p.partnerIn.push_back(s);
        } else if (tag == "OBJE") {
          // OBJE without a value has its FILE lines below it; with one, it points to a record of
          // its own.
          if (TrimBlank(value).empty()) {
            ctx1_ = Ctx::InlineObje;
          } else if (int32_t s = Link(value); s >= 0) {
            imageRefs_.push_back({static_cast<int32_t>(m_.people.size() - 1), s, {}});
          }
        }
        break;
      }
      case Rec::Fam: {
        Family& f = m_.families.back();
        if (tag == "HUSB" || tag == "WIFE") {
          int32_t& slot = tag == "HUSB" ? f.father : f.mother;
          int32_t s = Link(value);
          // The first usable HUSB or WIFE is kept; a negative slot means none has been set.
          if (s >= 0 && slot < 0) slot = s;
        } else if (tag == "CHIL") {
          if (int32_t s = Link(value); s >= 0) f.children.push_back(s);
        } else if (tag == "MARR") {
          ctx1_ = Ctx::Event;
          event_ = EventKind::Marriage;
          eventTakesDate_ = !f.marriage.present;
          f.marriage.present = true;
        }
        break;
      }
      case Rec::Obje:
        if (tag == "FILE") {
          // Closes the file before this one, whose name and FORM were already stored by the Commit
          // at the top.
          media_.Start();
          ctx1_ = Ctx::ObjeFile;
          gather(Target::File);
        } else if (tag == "FORM") {  // 5.5: the record's own format
          gather(Target::StructureForm);
        }
        break;
      case Rec::Head:
        if (tag == "CHAR") {
          gather(Target::Char);
        } else if (tag == "GEDC") {
          ctx1_ = Ctx::Gedc;
        }
        break;
      default: break;
    }
    return;
  }
  if (level == 2) {
    switch (ctx1_) {
      case Ctx::Event:
        if (tag == "DATE" && eventTakesDate_) gather(Target::Date);
        break;
      case Ctx::Name:
        if (!nameHadValue_) {
          // These stand in for a NAME line that had no text.
          if (tag == "GIVN") gather(Target::Givn);
          if (tag == "SURN") gather(Target::Surn);
          if (tag == "NSFX") gather(Target::Nsfx);
        }
        break;
      case Ctx::InlineObje:
        if (tag == "FILE") {
          media_.Start();
          ctx2File_ = true;
          gather(Target::File);
        } else if (tag == "FORM") {
          // At this level FORM applies to the whole structure. A FORM one level further down,
          // under FILE, is handled at the end of the function and belongs to that file alone.
          gather(Target::StructureForm);
        }
        break;
      case Ctx::ObjeFile:
        if (tag == "FORM") gather(Target::Form);
        break;
      case Ctx::Gedc:
        if (tag == "VERS") gather(Target::Vers);
        break;
      default: break;
    }
    return;
  }
  if (level == 3 && ctx1_ == Ctx::InlineObje && ctx2File_ && tag == "FORM") gather(Target::Form);
}

void GedcomParser::Resolve() {
  // Run calls this after the last line, when all records are defined.
  const std::vector<Symbol> targets = xrefs_.Resolve();
  detail::ResolveModelLinks(m_, targets);
  const auto to = [&](int32_t link, char kind) {
    return detail::ResolveLink(m_, targets, link, kind);
  };
  for (ImageRef& r : imageRefs_) {
    std::string* pick = &r.inline_;
    if (r.symbol >= 0) {
      int32_t o = to(r.symbol, 'O');
      // The link names no OBJE record, so the person's next candidate gets its turn.
      if (o < 0) continue;
      pick = &objeImages_[o];
    }
    Person& p = m_.people[r.person];
    // Candidates come in file order, so the first one with a picture wins. A record without a
    // picture does not block later ones.
    if (p.image.empty() && !pick->empty()) p.image = *pick;
  }
}

// Counts the INDI and FAM records first, so that the lists are made once
// at their full size instead of being moved as they grow.
void GedcomParser::ReserveRecords(const char* p, const char* end) {
  // The counts only size the lists. A wrong count, as for a file whose lines end in '\r' alone,
  // costs memory or some moves but never changes the result.
  size_t people = 0, families = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (!nl) nl = end;
    if (*p == '0') {
      std::string_view l(p, nl - p);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      if (l.ends_with(" INDI")) {
        ++people;
      } else if (l.ends_with(" FAM")) {
        ++families;
      }
    }
    p = nl + 1;
  }
  m_.people.reserve(people);
  m_.families.reserve(families);
  objeImages_.reserve(64);
}

ReadResult GedcomParser::Run() {
  ReadResult r;
  const char* const base = data_.data();
  const char* p = base;
  const char* end = base + data_.size();
  // Files from DOS days end with a Ctrl-Z mark, often right after "0 TRLR".
  while (end > p && end[-1] == '\x1A') --end;
  if (data_.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  ReserveRecords(p, end);
  // Without the cache, a file that uses '\r' alone would be searched to its end for '\n' again on
  // every line.
  const char* nextLf = nullptr;  // the next '\n' at or after p (cached)
  int64_t lineNo = 0;
  int prevLevel = -1;
  bool sawHead = false, sawTrailer = false;
  const char* nextReport = p + (1 << 20);
  while (p < end) {
    if (nextLf < p) {
      nextLf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!nextLf) nextLf = end;
    }
    const char* eol = nextLf;
    // The search stops at the next '\n', so "\n", "\r\n" and a lone '\r' all end a line.
    if (const void* cr = std::memchr(p, '\r', eol - p)) eol = static_cast<const char*>(cr);
    std::string_view line(p, eol - p);
    p = eol;
    if (p < end) {
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
      ++p;
    }
    // Counted before blank lines are skipped, so the number reported matches the file.
    ++lineNo;
    if (p >= nextReport) {
      nextReport = p + (1 << 20);
      // Called about once per MiB; a false result stops the reading. Leaving here or through fail
      // skips Resolve, so the model then holds unresolved link numbers.
      if (progress_ && !progress_(static_cast<uint64_t>(p - base), data_.size())) {
        r.status = ReadStatus::Cancelled;
        return r;
      }
    }
    // level, optional @xref@, tag, optional value.
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) continue;  // blank lines are tolerated
    int level = 0;
    size_t digits = 0;
    // A third digit is read only so that the check below can refuse it; levels run from 0 to 99.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3) {
      level = level * 10 + (line[i++] - '0');
      ++digits;
    }
    const auto fail = [&](const char* why) {
      // Until a header has been seen, a malformed line means that this is some other kind of file,
      // and no line number is given.
      r.status = sawHead ? ReadStatus::Syntax : ReadStatus::NotFamilyFile;
      r.line = sawHead ? lineNo : 0;
      r.detail = why;
      return r;
    };
    if (digits == 0 || digits > 2 || i == line.size() || !IsBlank(line[i]))
      return fail("a line must start with its level number");
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::string_view xref;
    if (i < line.size() && line[i] == '@') {
      size_t close = line.find('@', i + 1);
      if (close == std::string_view::npos || close == i + 1)
        return fail("a cross-reference is not closed");
      // The name is stored without its @ signs, just as PointerOf returns it, so the two can be
      // compared. "0 @I1@ INDI" gives "I1" and the tag "INDI".
      xref = line.substr(i + 1, close - i - 1);
      i = close + 1;
      if (i == line.size() || !IsBlank(line[i])) return fail("a cross-reference has no tag");
      while (i < line.size() && IsBlank(line[i])) ++i;
    }
    size_t tagStart = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    if (tag.empty()) return fail("a line has no tag");
    std::string_view value;
    // Only the one separator is dropped. Further spaces belong to the value, which matters when
    // CONC joins pieces.
    if (i < line.size()) value = line.substr(i + 1);
    // Levels may drop by any amount but rise by one only. As prevLevel starts at -1, the first
    // line has to be level 0.
    if (level > prevLevel + 1)
      return fail("a line is more than one level deeper than the one before");
    prevLevel = level;
    if (!sawHead) {
      if (level != 0 || tag != "HEAD") return fail("the file does not start with a header");
      sawHead = true;
    }
    if (level == 0) {
      if (tag == "TRLR") {
        sawTrailer = true;
        break;
      }
      StartRecord(xref, tag);
      continue;
    }
    Line(level, tag, value);
  }
  // The last record has no following level 0 line to close it, since TRLR leaves the loop before
  // StartRecord.
  EndRecord();
  if (!sawHead) {
    r.status = ReadStatus::NotFamilyFile;
    r.detail = "the file is empty";
    return r;
  }
  if (!sawTrailer) {
    r.status = ReadStatus::Truncated;
    r.detail = "the file ends before its trailer line";
    return r;
  }
  if (progress_ && !progress_(data_.size(), data_.size())) {
    r.status = ReadStatus::Cancelled;
    return r;
  }
  // Links are turned into record indexes first, so that Index works on the finished model.
  Resolve();
  m_.Index();
  return r;
}

}  // namespace

namespace detail {

ReadResult ReadGedcom(std::string_view bytes, FamilyModel& out, const ReadProgress& progress) {
  // UTF-16 (with its mark, or told by the zero bytes of "0 HEAD") becomes
  // UTF-8 first; every other set keeps ASCII bytes as they are.
  const char* from = nullptr;
  size_t skip = 0;
  if (bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
      from = "UTF-16LE";
      skip = 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
      from = "UTF-16BE";
      skip = 2;
    } else if (b0 == '0' && b1 == 0) {
      // Without a mark, the '0' that opens the header tells the byte order: its zero byte comes
      // second in little-endian text and first in big-endian.
      from = "UTF-16LE";
    } else if (b0 == 0 && b1 == '0') {
      from = "UTF-16BE";
    }
  }
  // The parser keeps views into this text while it runs, so it is declared before the parser and
  // lives until Run has returned.
  std::string converted;
  if (from) {
    std::string_view src = bytes.substr(skip);
    // A UTF-16 unit takes two bytes, so an odd one at the end cannot be part of any.
    if (src.size() % 2) src.remove_suffix(1);
    UErrorCode err = U_ZERO_ERROR;
    // One unit gives at most three bytes of UTF-8, and a surrogate pair gives four for its two
    // units. Ten bytes of input make five units and a buffer of 19.
    converted.resize(src.size() / 2 * 3 + 4);
    int32_t n =
        ucnv_convert("UTF-8", from, converted.data(), static_cast<int32_t>(converted.size()),
                     src.data(), static_cast<int32_t>(src.size()), &err);
    if (U_FAILURE(err)) {
      ReadResult r;
      r.status = ReadStatus::NotFamilyFile;
      r.detail = "the UTF-16 text cannot be read";
      return r;
    }
    converted.resize(static_cast<size_t>(n));
    bytes = converted;
  }
  GedcomParser parser(bytes, out, progress);
  return parser.Run();
}

std::string CollapseSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A space is only noted here and written before the next visible character, so none appears
      // at the start or the end. "  John \t Q " becomes "John Q".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace detail

}  // namespace q::family
