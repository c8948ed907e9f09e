// Texts of a family file as the charts hold them (Windows-1252) and as the
// person list searches them. ICU does the transliteration; its transliterator
// objects are costly to make, so each is made once.
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "family/family_model.h"
#include "foundation/ansi_text.h"

namespace q::family {

namespace {

icu::Transliterator* Make(const char* id) {
  UErrorCode err = U_ZERO_ERROR;
  icu::Transliterator* t =
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, err);
  if (U_FAILURE(err)) {
    delete t;
    return nullptr;
  }
  return t;
}

icu::Transliterator* AnyLatin() {
  static std::unique_ptr<icu::Transliterator> t(Make("Any-Latin"));
  return t.get();
}
icu::Transliterator* LatinAscii() {
  static std::unique_ptr<icu::Transliterator> t(Make("Latin-ASCII; NFD; [:Mn:] Remove; NFC"));
  return t.get();
}
icu::Transliterator* Folder() {
  static std::unique_ptr<icu::Transliterator> t(
      Make("Any-Latin; Latin-ASCII; NFD; [:Mn:] Remove; Lower"));
  return t.get();
}

// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
int Cp1252Byte(UChar32 c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  static const auto high = [] {
    std::array<char16_t, 32> h{};
    for (int b = 0x80; b < 0xA0; ++b) h[b - 0x80] = Cp1252ToUnicode(static_cast<uint8_t>(b));
    return h;
  }();
  if (c >= 0x100 && c <= 0xFFFF)
    for (int i = 0; i < 32; ++i)
      if (high[i] == c) return 0x80 + i;
  return -1;
}

bool IsControl(UChar32 c) { return c < 0x20 || c == 0x7F; }

void Emit(std::string& out, int byte) { out += IsControl(byte) ? ' ' : static_cast<char>(byte); }

bool PlainAscii(std::string_view s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false;
  }
  return true;
}

// One transliterator may not be used by two threads at once (the person
// list may make its search keys on a worker thread).
std::mutex& IcuLock() {
  static std::mutex m;
  return m;
}

// A run of characters the code page lacks, in the code page as near as it goes.
void Transliterate(const icu::UnicodeString& run, std::string& out) {
  std::lock_guard lock(IcuLock());
  icu::UnicodeString latin(run);
  if (icu::Transliterator* t = AnyLatin()) t->transliterate(latin);
  for (int32_t i = 0; i < latin.length();) {
    UChar32 c = latin.char32At(i);
    i += U16_LENGTH(c);
    if (int b = Cp1252Byte(c); b >= 0) {
      Emit(out, b);
      continue;
    }
    icu::UnicodeString one(c);
    if (icu::Transliterator* t = LatinAscii()) t->transliterate(one);
    for (int32_t k = 0; k < one.length();) {
      UChar32 d = one.char32At(k);
      k += U16_LENGTH(d);
      int b = Cp1252Byte(d);
      if (b >= 0) {
        Emit(out, b);
      } else if (u_charType(d) != U_NON_SPACING_MARK) {
        out += '?';
      }
    }
  }
}

}  // namespace

std::string ToWindows1252(std::string_view utf8, int32_t* replaced) {
  if (replaced) *replaced = 0;
  std::string out;
  out.reserve(utf8.size());
  if (PlainAscii(utf8)) {
    for (char c : utf8) Emit(out, static_cast<unsigned char>(c));
    return out;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UErrorCode err = U_ZERO_ERROR;
  if (const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err); U_SUCCESS(err)) {
    icu::UnicodeString composed = nfc->normalize(text, err);
    if (U_SUCCESS(err)) text = composed;
  }
  icu::UnicodeString run;
  int32_t count = 0;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    Transliterate(run, out);
    run.remove();
  };
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (int b = Cp1252Byte(c); b >= 0) {
      flush();
      Emit(out, b);
    } else {
      run.append(c);
      ++count;
    }
  }
  flush();
  if (replaced) *replaced = count;
  return out;
}

namespace {

void AppendLowerAscii(std::string_view s, std::string& out) {
  for (char c : s) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// One word with letters outside ASCII.
void FoldWord(std::string_view word, std::string& out) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  // Most are Latin letters with marks: taking the marks off is enough, and
  // much quicker than the transliterator.
  UErrorCode err = U_ZERO_ERROR;
  if (const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err); U_SUCCESS(err)) {
    icu::UnicodeString parts = nfd->normalize(text, err);
    bool plain = U_SUCCESS(err);
    const size_t start = out.size();
    for (int32_t i = 0; plain && i < parts.length(); ++i) {
      char16_t c = parts.charAt(i);
      if (c < 0x80) {
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
      } else if (u_charType(c) != U_NON_SPACING_MARK) {
        plain = false;
      }
    }
    if (plain) return;
    out.resize(start);
  }
  // Names repeat, word by word: the transliterator's answers are kept.
  std::lock_guard lock(IcuLock());
  static std::unordered_map<std::string, std::string> cache;
  std::string key(word);
  if (auto it = cache.find(key); it != cache.end()) {
    out += it->second;
    return;
  }
  if (icu::Transliterator* t = Folder()) {
    t->transliterate(text);
  } else {
    text.toLower();
  }
  std::string folded;
  text.toUTF8String(folded);
  out += folded;
  if (cache.size() >= 50000) cache.clear();
  cache.emplace(std::move(key), std::move(folded));
}

}  // namespace

std::string FoldForSearch(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  if (PlainAscii(utf8)) {
    AppendLowerAscii(utf8, out);
    return out;
  }
  while (!utf8.empty()) {
    size_t space = utf8.find(' ');
    std::string_view word = utf8.substr(0, space);
    if (PlainAscii(word)) {
      AppendLowerAscii(word, out);
    } else {
      FoldWord(word, out);
    }
    if (space == std::string_view::npos) break;
    out += ' ';
    utf8.remove_prefix(space + 1);
  }
  return out;
}

}  // namespace q::family
