/*
 * Turns numbered string table entries into message boxes or plain text. DecodeMessage fetches an
 * entry and DecodeMessageEntry splits it into icon, buttons, label and text; PrepareMessage and
 * PrepareMessageBounds then fill in its format codes. The ShowMessage functions pass the result to
 * the user interface through show(), while the MessageText functions return only the words. The
 * remembered icon is the one piece of state kept here, and only show() reads or changes it.
 */
#include "foundation/messages.h"

#include "document/chart_doc.h"
#include "foundation/files.h"
#include "foundation/string_table.h"
#include "foundation/text.h"

namespace q {
namespace {

constexpr int kMessageBase = 1100;
constexpr size_t kMaxEntry = 511;
constexpr size_t kMaxFormatted = 1023;  // what the platform's formatter could hold

// The icon of the last message shown; an entry that names none keeps it.
char g_lastIcon = 0;

bool isIcon(char c) { return c == 'I' || c == 'Q' || c == 'S'; }

// "label\rtext" after the buttons character: the label is what stands
// between that character and the first break, the text what follows it.
void splitLabel(std::string_view rest, MessageSpec& m) {
  // The buttons character is still at index 0, so rest must not be empty. In "2Save\rSave
  // changes?" the break is at 5, which gives the label "Save".
  size_t br = rest.find('\r');
  if (br == std::string_view::npos) {
    // No break at all: keep the words as the text rather than lose them.
    m.text = std::string(rest.substr(1));
    return;
  }
  m.okLabel = std::string(rest.substr(1, br - 1));
  m.text = std::string(rest.substr(br + 1));
}

std::string currentChartName() {
  MemHandle doc = CurrentDocHandle();
  std::string name = doc ? FileSpecName(ChartFileOf(doc)) : std::string();
  return name.empty() ? std::string("Untitled") : name;
}

std::string relativesWord() {
  ChartDocRef doc = CurrentDoc();
  if (!doc.p) return {};
  switch (doc.chartKind()) {
    case kDescendant:
    case kEnhancedHourglass: return "descendant";
    case kPedigree:
    case kPedigreeWithSiblings: return "ancestor";
    default: return {};
  }
}

std::string lineBreaksAsNewlines(std::string s) {
  ReplaceChar(s, '\r', '\n');
  return s;
}

int show(MessageSpec m) {
  // Until some message has named an icon, the remembered value is 0 and is passed on as such.
  if (m.icon)
    g_lastIcon = m.icon;
  else
    m.icon = g_lastIcon;
  return ui().showMessage(m);
}

}  // namespace

// Scans only the format, so a '%' inside the inserted text is copied literally. Each %s inserts
// the same text, while numbers are used up in order: "%d to %ld" with 1 and 12 gives "1 to 12".
std::string FormatMessageText(std::string_view format, std::string_view text,
                              const int32_t* numbers, int count) {
  std::string out;
  int next = 0;
  for (size_t i = 0; i < format.size() && out.size() < kMaxFormatted; ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    size_t j = i + 1;
    if (format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    if (format[j] == 'l' || format[j] == 'h') ++j;
    char conv = j < format.size() ? format[j] : '\0';
    if (conv == 's') {
      out += text;
    } else if (conv == 'd' || conv == 'i' || conv == 'u') {
      // A number code beyond the supplied values prints 0 and reads nothing past the array.
      int32_t v = next < count && numbers ? numbers[next] : 0;
      ++next;
      out += conv == 'u' ? std::to_string(static_cast<uint32_t>(v)) : std::to_string(v);
    } else {
      // Only the '%' is copied and i stays put, so the characters after it are copied by the
      // following rounds.
      out += c;  // not a conversion we know: keep it as written
      continue;
    }
    i = j;
  }
  // The loop tests the length before each step, so one long insertion can overshoot the limit.
  if (out.size() > kMaxFormatted) out.resize(kMaxFormatted);
  return out;
}

MessageSpec DecodeMessage(int n) {
  MessageSpec m = DecodeMessageEntry(StringEntry(kMessageBase + n));
  m.number = n;
  m.saveDialog = n == kMsgSaveChanges;
  return m;
}

MessageSpec DecodeMessageEntry(std::string entry) {
  MessageSpec m;
  // Cut before parsing, so the limit covers the icon, buttons and label as well as the text.
  if (entry.size() > kMaxEntry) entry.resize(kMaxEntry);
  ReplaceChar(entry, '|', '\r');
  if (entry.empty()) return m;
  if (isIcon(entry[0])) m.icon = entry[0];
  // The first character is always consumed, even when it is not a known icon; show() then supplies
  // the last one.
  std::string_view rest = std::string_view(entry).substr(1);
  char buttons = rest.empty() ? '\0' : rest[0];
  if (buttons == '2' || buttons == '^') {
    m.twoButtons = true;
    splitLabel(rest, m);
  } else if (buttons == '1' || buttons == '&' || (rest.size() >= 3 && rest.substr(1, 2) == "OK")) {
    // One button with its own label. "I1OK|Done" and an entry with another character before "OK"
    // both arrive here.
    splitLabel(rest, m);
  } else {
    // No buttons character: everything after the kind is the text.
    m.text = std::string(rest);
  }
  return m;
}

MessageSpec PrepareMessage(int n, std::optional<std::string_view> text) {
  MessageSpec m = DecodeMessage(n);
  // These two messages take their word from the current document and ignore a text passed in. The
  // number range message is left unfilled here, since PrepareMessageBounds supplies its values.
  if (n == kMsgSaveChanges)
    m.text = FormatMessageText(m.text, currentChartName());
  else if (n == kMsgDeleteBox)
    m.text = FormatMessageText(m.text, relativesWord());
  else if (text && n != kMsgNumberRange)
    m.text = FormatMessageText(m.text, *text);
  return m;
}

MessageSpec PrepareMessageBounds(int n, int32_t lo, int32_t hi) {
  MessageSpec m = DecodeMessage(n);
  const int32_t bounds[2] = {lo, hi};
  m.text = FormatMessageText(m.text, {}, bounds, 2);
  return m;
}

int ShowMessage(int n) { return show(PrepareMessage(n)); }
int ShowMessage(int n, std::string_view text) { return show(PrepareMessage(n, text)); }
int ShowMessageBounds(int n, int32_t lo, int32_t hi) {
  return show(PrepareMessageBounds(n, lo, hi));
}

std::string FileFailureText(const FileFailure& f) {
  std::string reason = f.reason.empty() ? std::string("Unknown error") : f.reason;
  return "\"" + f.path + "\": " + reason + ".";
}

int ShowWriteFailure(const FileFailure& f) {
  // A full disk has its own message, which is given neither path nor reason.
  if (f.diskFull()) return ShowMessage(kMsgDiskFull);
  return ShowMessage(kMsgWriteFailed, FileFailureText(f));
}

std::string WriteFailureText(const FileFailure& f) {
  // Makes the same choice as ShowWriteFailure but shows nothing, so the remembered icon stays as
  // it was.
  return f.diskFull() ? MessageText(kMsgDiskFull)
                      : MessageText(kMsgWriteFailed, FileFailureText(f));
}

// Breaks become newlines only in returned text; messages that are shown keep '\r'.
std::string MessageText(int n) { return lineBreaksAsNewlines(PrepareMessage(n).text); }
std::string MessageText(int n, std::string_view text) {
  return lineBreaksAsNewlines(PrepareMessage(n, text).text);
}
std::string MessageTextBounds(int n, int32_t lo, int32_t hi) {
  return lineBreaksAsNewlines(PrepareMessageBounds(n, lo, hi).text);
}

}  // namespace q
