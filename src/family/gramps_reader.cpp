// Gramps XML, streamed through expat: people, families, events with their
// dates, media objects, the home person and the media base path. Handles are
// resolved once the whole stream has been read, because a database lists its
// events, families and objects wherever it likes.
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "family/family_internal.h"

namespace q::family {

namespace {

using detail::CollapseSpaces;
using detail::IsImageFile;
using detail::PlainDateText;

// Other is the start value and stays for a type text that End does not recognise; Resolve passes
// such events by.
enum class EventType { Other, Birth, Baptism, Death, Burial, Marriage };

// One record per event element, filled while the stream is read. Resolve copies its date into a
// person or family, so one event may serve several owners.
struct EventRec {
  EventType type = EventType::Other;
  std::optional<FamilyDate> date;
};

// Kinds: 'I' person, 'F' family, 'E' event, 'O' object.
using Symbol = detail::LinkTarget;

// The owner is a final index, since the record is already in the model when the reference is read.
// The symbol is a number from SymbolFor and becomes an index only in Resolve.
struct EventRef {
  int32_t owner;  // person or family index
  int32_t symbol;
};

// The element whose text is being gathered.
enum class Text { None, Gender, First, Surname, Suffix, EventType, MediaPath };

// Expat hands over names and values in turn, ended by a null. The returned pointer belongs to
// expat and holds only during the callback, so anything kept must be copied.
const char* Attr(const XML_Char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2)
    if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
  return nullptr;
}

// A record's Gramps ID, else its handle.
std::string IdOf(const XML_Char** atts) {
  const char* id = Attr(atts, "id");
  const char* handle = Attr(atts, "handle");
  return id ? id : handle ? handle : "";
}

// The parser is created without namespace handling, so a prefix arrives as part of the name:
// "x:person" becomes "person".
std::string_view LocalName(const XML_Char* name) {
  std::string_view n(name);
  if (size_t colon = n.rfind(':'); colon != std::string_view::npos) n.remove_prefix(colon + 1);
  return n;
}

// Takes plain digits only. The limit of six keeps the sum within an int, the largest being 999999.
// On failure v may hold a partial number.
bool ParseNumber(std::string_view s, int& v) {
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// A Gramps date value "YYYY", "YYYY-MM" or "YYYY-MM-DD" (0 for an unknown
// part; a leading '-' before Christ) as a plain date text.
bool PlainFromValue(std::string_view v, detail::Calendar calendar, std::string& text, int& year) {
  bool bc = false;
  if (!v.empty() && v[0] == '-') {
    bc = true;
    v.remove_prefix(1);
  }
  int parts[3] = {0, 0, 0};
  int n = 0;
  // "1850-03-00" gives 1850, 3 and 0, while "1850" stops after one part and leaves the others 0.
  // An empty part, as in "1850-", fails in ParseNumber, and a third dash fails below. Text and
  // year are written only on success.
  while (n < 3) {
    size_t dash = v.find('-');
    if (!ParseNumber(v.substr(0, dash), parts[n++])) return false;
    if (dash == std::string_view::npos) break;
    v.remove_prefix(dash + 1);
    if (n == 3) return false;
  }
  int y = parts[0], m = parts[1], d = parts[2];
  // Year 0 is refused. The day is checked against 31 whatever the month is.
  if (y == 0 || m > detail::MonthsIn(calendar) || d > 31) return false;
  // A day means nothing without its month, so "1850-00-12" is read as the year alone.
  if (m == 0) d = 0;
  text = PlainDateText(d, m, y, bc, {}, calendar);
  // Years before Christ count downwards from zero: "-0044-03-15" yields -44, while the text gets
  // 44 and the bc flag.
  year = bc ? -y : y;
  return true;
}

// Reads in two phases. During parsing, in_ names the open record, text_ the text wanted, and links
// are stored as symbol numbers. Resolve then turns these into indices. One object serves one
// stream, as nothing resets its tables.
class GrampsParser {
 public:
  GrampsParser(FamilyModel& m) : m_(m) {}
  ReadResult Run(detail::ByteSource& src, const ReadProgress& progress);

 private:
  static void OnStart(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<GrampsParser*>(self)->Start(LocalName(name), atts);
  }
  static void OnEnd(void* self, const XML_Char* name) {
    static_cast<GrampsParser*>(self)->End(LocalName(name));
  }
  // Expat may deliver one text in several pieces, so they are appended until the end tag.
  static void OnText(void* self, const XML_Char* s, int len) {
    auto* p = static_cast<GrampsParser*>(self);
    if (p->text_ != Text::None) p->buf_.append(s, static_cast<size_t>(len));
  }

  // A handle gets its number when first seen, whether by a reference or by its record, so the
  // order in the file does not matter. The map and syms_ grow together: the number is the position
  // in syms_.
  int32_t SymbolFor(std::string_view handle) {
    if (auto it = symbols_.find(handle); it != symbols_.end()) return it->second;
    auto s = static_cast<int32_t>(syms_.size());
    symbols_.emplace(handle, s);
    syms_.emplace_back();
    return s;
  }
  // A reference: its symbol, or -1 (counted) when it names nothing.
  int32_t Ref(const XML_Char** atts) {
    const char* h = Attr(atts, "hlink");
    if (!h || !*h) {
      ++m_.droppedLinks;
      return -1;
    }
    return SymbolFor(h);
  }
  // Must be called before the record is appended, because the container's size at that moment is
  // the index the record will get. A record without a handle is still read, but no link can reach
  // it.
  void Define(const XML_Char** atts, char kind, size_t index) {
    const char* h = Attr(atts, "handle");
    if (!h || !*h) return;
    // SymbolFor may enlarge syms_, so this reference must not be kept across another call of it.
    Symbol& s = syms_[SymbolFor(h)];
    // With a repeated handle the first record keeps it; the later one stays in the model without
    // being linked.
    if (s.kind) return;
    s.kind = kind;
    s.index = static_cast<int32_t>(index);
  }
  // Starts collecting afresh. The next end tag makes End store what was gathered.
  void Gather(Text t) {
    text_ = t;
    buf_.clear();
  }
  void SetDate(const XML_Char** atts, std::string_view element);
  void Start(std::string_view name, const XML_Char** atts);
  void End(std::string_view name);
  void Resolve();

  FamilyModel& m_;
  XML_Parser parser_ = nullptr;
  int depth_ = 0;
  // Tells Run that Start stopped the parser on purpose, which expat also reports as an error.
  bool notGramps_ = false;
  // Records do not nest here: while one is open, an element named like another record type opens
  // none, except for the header.
  enum class In { None, Person, Family, Event, Object, Header } in_ = In::None;
  Text text_ = Text::None;
  std::string buf_;

  // The person's name being read.
  bool nameTaken_ = false, readingName_ = false;
  // surnameTaken_ means a surname not marked prim="0" has been met in this name; readingSurname_
  // means the current one came before any such was taken.
  bool surnameTaken_ = false, readingSurname_ = false;
  std::string surnamePrefix_;
  std::string firstSurname_;  // when no surname is marked primary

  std::string objectFile_, objectMime_;
  bool objectHasFile_ = false;

  // Looked up by the attribute's text, without making a string of it first.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> symbols_;
  std::vector<Symbol> syms_;
  std::vector<EventRec> events_;
  // One entry per object, so that indices match; it stays empty when the object's file is no
  // image.
  std::vector<std::string> objectImages_;
  // personObjects_ uses the same pair, its symbol standing for an object instead of an event.
  std::vector<EventRef> personEvents_, familyEvents_, personObjects_;
  int32_t homeSymbol_ = -1;
};

// The first date stored for an event wins. What cannot be parsed is kept as text without a year,
// so the user's wording is not lost.
void GrampsParser::SetDate(const XML_Char** atts, std::string_view element) {
  if (in_ != In::Event || events_.back().date) return;
  FamilyDate d;
  const auto value = [&](const char* a) {
    const char* v = Attr(atts, a);
    return std::string_view(v ? v : "");
  };
  if (element == "datestr") {
    d.text = CollapseSpaces(value("val"));
    events_.back().date = std::move(d);
    return;
  }
  int y1 = 0, y2 = 0;
  std::string a, b;
  // A date of another calendar keeps its own months and years, as a GEDCOM
  // date with a calendar escape does.
  const detail::Calendar calendar = detail::CalendarOf(value("cformat"));
  if (element == "dateval") {
    if (!PlainFromValue(value("val"), calendar, a, y1)) {
      d.text = CollapseSpaces(value("val"));
    } else {
      std::string_view type = value("type"), quality = value("quality");
      // The type goes before the quality: an "about" date that is also "estimated" becomes "abt ".
      // A "before" date of 1850 gets the text "bef 1850", the year 1850 and exact false.
      const char* prefix = type == "before"          ? "bef "
                           : type == "after"         ? "aft "
                           : type == "about"         ? "abt "
                           : type == "from"          ? "from "
                           : type == "to"            ? "to "
                           : quality == "estimated"  ? "est "
                           : quality == "calculated" ? "calc "
                                                     : "";
      d.text = prefix + a;
      d.year = y1;
      d.exact = !*prefix;
    }
  } else {
    // A range is one moment between two limits, a span lasts from one to the other. Both take the
    // year of their start; the stop's year is parsed only to check it.
    bool range = element == "daterange";
    if (PlainFromValue(value("start"), calendar, a, y1) &&
        PlainFromValue(value("stop"), calendar, b, y2)) {
      d.text = range ? "bet " + a + " and " + b : "from " + a + " to " + b;
      d.year = y1;
    } else {
      d.text = CollapseSpaces(std::string(value("start")) + " " + std::string(value("stop")));
    }
  }
  // An empty text leaves the event undated, so a later date element can still fill it.
  if (!d.text.empty()) events_.back().date = std::move(d);
}

void GrampsParser::Start(std::string_view name, const XML_Char** atts) {
  ++depth_;
  if (depth_ == 1) {
    if (name != "database") {
      notGramps_ = true;
      // Makes XML_ParseBuffer fail at once instead of reading a foreign file to its end.
      XML_StopParser(parser_, XML_FALSE);
    }
    return;
  }
  // Opens a record. The switch below then sees the same tag, whose name matches none of its cases.
  if (name == "person" && in_ == In::None) {
    in_ = In::Person;
    Define(atts, 'I', m_.people.size());
    m_.people.emplace_back().id = IdOf(atts);
    nameTaken_ = false;
  } else if (name == "family" && in_ == In::None) {
    in_ = In::Family;
    Define(atts, 'F', m_.families.size());
    m_.families.emplace_back().id = IdOf(atts);
  } else if (name == "event" && in_ == In::None) {
    in_ = In::Event;
    Define(atts, 'E', events_.size());
    events_.emplace_back();
  } else if (name == "object" && in_ == In::None) {
    in_ = In::Object;
    Define(atts, 'O', objectImages_.size());
    objectImages_.emplace_back();
  } else if (name == "header") {
    in_ = In::Header;
  } else if (name == "people") {
    // The home person may be given here or by a home element; the last one read counts. It may be
    // named before its record, hence a symbol.
    if (const char* h = Attr(atts, "home"); h && *h) homeSymbol_ = SymbolFor(h);
  } else if (name == "home") {
    if (const char* h = Attr(atts, "hlink"); h && *h) homeSymbol_ = SymbolFor(h);
  }
  switch (in_) {
    case In::Person: {
      const auto pi = static_cast<int32_t>(m_.people.size() - 1);
      if (name == "gender") {
        Gather(Text::Gender);
      } else if (name == "name" && !nameTaken_) {
        const char* alt = Attr(atts, "alt");
        // Only the first name not marked as an alternative is read. For others readingName_ stays
        // false, so their parts are passed over.
        if (!alt || std::strcmp(alt, "1") != 0) {
          nameTaken_ = readingName_ = true;
          surnameTaken_ = false;
          firstSurname_.clear();
        }
      } else if (readingName_ && name == "first") {
        Gather(Text::First);
      } else if (readingName_ && name == "suffix") {
        Gather(Text::Suffix);
      } else if (readingName_ && name == "surname") {
        const char* prim = Attr(atts, "prim");
        const char* prefix = Attr(atts, "prefix");
        // Must be set before surnameTaken_ changes on the line below, or the primary surname would
        // shut itself out. With "Garcia" prim="0" and then "Lopez" prim="1", the first goes to
        // firstSurname_ and the second becomes the surname.
        readingSurname_ = !surnameTaken_;
        surnamePrefix_ = prefix ? prefix : "";
        if (readingSurname_) surnameTaken_ = !prim || std::strcmp(prim, "0") != 0;
        Gather(Text::Surname);
      } else if (name == "eventref") {
        const char* role = Attr(atts, "role");
        // Ref comes before the role check, so an empty link is counted as dropped whatever its
        // role.
        int32_t s = Ref(atts);
        if (s >= 0 && (!role || std::strcmp(role, "Primary") == 0))
          personEvents_.push_back({pi, s});
      } else if (name == "childof") {
        // These lists hold symbol numbers until Resolve runs, not family indices.
        if (int32_t s = Ref(atts); s >= 0) m_.people.back().childOf.push_back(s);
      } else if (name == "parentin") {
        if (int32_t s = Ref(atts); s >= 0) m_.people.back().partnerIn.push_back(s);
      } else if (name == "objref") {
        if (int32_t s = Ref(atts); s >= 0) personObjects_.push_back({pi, s});
      }
      break;
    }
    case In::Family: {
      Family& f = m_.families.back();
      if (name == "father" || name == "mother") {
        int32_t& slot = name == "father" ? f.father : f.mother;
        // A second father or mother does not replace the first.
        if (int32_t s = Ref(atts); s >= 0 && slot < 0) slot = s;
      } else if (name == "childref") {
        if (int32_t s = Ref(atts); s >= 0) f.children.push_back(s);
      } else if (name == "eventref") {
        const char* role = Attr(atts, "role");
        int32_t s = Ref(atts);
        // A family's own events carry the role "Family", where a person's carry "Primary".
        if (s >= 0 && (!role || std::strcmp(role, "Family") == 0))
          familyEvents_.push_back({static_cast<int32_t>(m_.families.size() - 1), s});
      }
      break;
    }
    case In::Event:
      if (name == "type") {
        Gather(Text::EventType);
      } else if (name == "dateval" || name == "daterange" || name == "datespan" ||
                 name == "datestr") {
        SetDate(atts, name);
      }
      break;
    case In::Object:
      if (name == "file" && !objectHasFile_) {
        const char* src = Attr(atts, "src");
        const char* mime = Attr(atts, "mime");
        // The first file element decides, even when it is no image.
        objectHasFile_ = true;
        if (src && IsImageFile(src, mime ? mime : "")) objectImages_.back() = src;
      }
      break;
    case In::Header:
      if (name == "mediapath") Gather(Text::MediaPath);
      break;
    case In::None: break;
  }
}

void GrampsParser::End(std::string_view name) {
  --depth_;
  // Stores the gathered text before the record can be closed below, while back() is still its
  // owner.
  if (text_ != Text::None) {
    Text t = text_;
    text_ = Text::None;
    switch (t) {
      case Text::Gender: {
        std::string g = CollapseSpaces(buf_);
        m_.people.back().sex = g == "M" ? Sex::Male : g == "F" ? Sex::Female : Sex::Unknown;
        break;
      }
      case Text::First: m_.people.back().given = CollapseSpaces(buf_); break;
      case Text::Suffix: m_.people.back().suffix = CollapseSpaces(buf_); break;
      case Text::Surname: {
        // Prefix "von" and text "Berg" give "von Berg".
        std::string s = CollapseSpaces(surnamePrefix_ + " " + buf_);
        if (readingSurname_ && surnameTaken_) {
          m_.people.back().surname = std::move(s);
        } else if (firstSurname_.empty()) {
          firstSurname_ = std::move(s);
        }
        readingSurname_ = false;
        break;
      }
      case Text::EventType: {
        std::string s = CollapseSpaces(buf_);
        EventType& type = events_.back().type;
        if (s == "Birth") {
          type = EventType::Birth;
        } else if (s == "Baptism" || s == "Christening") {
          type = EventType::Baptism;
        } else if (s == "Death") {
          type = EventType::Death;
        } else if (s == "Burial" || s == "Cremation") {
          type = EventType::Burial;
        } else if (s == "Marriage") {
          type = EventType::Marriage;
        }
        break;
      }
      case Text::MediaPath: m_.mediaBase = CollapseSpaces(buf_); break;
      case Text::None: break;
    }
  }
  if (name == "name" && readingName_) {
    readingName_ = false;
    // No surname was primary, so the first one read steps in.
    if (!surnameTaken_ && m_.people.back().surname.empty())
      m_.people.back().surname = firstSurname_;
  }
  if ((name == "person" && in_ == In::Person) || (name == "family" && in_ == In::Family) ||
      (name == "event" && in_ == In::Event) || (name == "header" && in_ == In::Header)) {
    in_ = In::None;
  } else if (name == "object" && in_ == In::Object) {
    in_ = In::None;
    objectHasFile_ = false;
  }
}

// Runs once, after the last record, when each handle that has a record is defined. Links that lead
// to nothing of the wanted kind come back negative and are skipped.
void GrampsParser::Resolve() {
  detail::ResolveModelLinks(m_, syms_);
  const auto to = [&](int32_t sym, char kind) { return detail::ResolveLink(m_, syms_, sym, kind); };
  const auto fill = [](FamilyEvent& e, const EventRec& rec) {
    // The first event of a kind, in the order of the references, is the one shown; later ones are
    // ignored.
    if (e.present) return;
    e.present = true;
    e.date = rec.date;
  };
  for (const EventRef& r : personEvents_) {
    int32_t e = to(r.symbol, 'E');
    if (e < 0) continue;
    Person& p = m_.people[r.owner];
    const EventRec& rec = events_[e];
    switch (rec.type) {
      case EventType::Birth: fill(p.birth, rec); break;
      case EventType::Baptism: fill(p.baptism, rec); break;
      case EventType::Death: fill(p.death, rec); break;
      case EventType::Burial: fill(p.burial, rec); break;
      default: break;
    }
  }
  for (const EventRef& r : familyEvents_) {
    int32_t e = to(r.symbol, 'E');
    if (e >= 0 && events_[e].type == EventType::Marriage)
      fill(m_.families[r.owner].marriage, events_[e]);
  }
  for (const EventRef& r : personObjects_) {
    int32_t o = to(r.symbol, 'O');
    Person& p = m_.people[r.owner];
    // An object that is no image copies an empty string, so the person's next object still gets
    // its turn.
    if (o >= 0 && p.image.empty()) p.image = objectImages_[o];
  }
  if (homeSymbol_ >= 0) m_.homePerson = to(homeSymbol_, 'I');
}

// Feeds expat chunk by chunk, then resolves and indexes. After an early return the model holds
// half-read records with unresolved links, so callers must look at the status first.
ReadResult GrampsParser::Run(detail::ByteSource& src, const ReadProgress& progress) {
  ReadResult r;
  parser_ = XML_ParserCreate(nullptr);
  if (!parser_) {
    r.status = ReadStatus::IoError;
    r.detail = "out of memory";
    return r;
  }
  // Frees the parser on each of the returns below.
  struct Free {
    XML_Parser p;
    ~Free() { XML_ParserFree(p); }
  } guard{parser_};
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &GrampsParser::OnStart, &GrampsParser::OnEnd);
  XML_SetCharacterDataHandler(parser_, &GrampsParser::OnText);
  constexpr size_t kChunk = 1 << 18;
  const auto goOn = [&] {
    // Without a callback reading goes on. An unknown total of 0 is replaced by the amount done.
    return !progress || progress(src.Done(), src.Total() ? src.Total() : src.Done());
  };
  while (true) {
    // The source reads straight into expat's own buffer, which saves a copy.
    void* buf = XML_GetBuffer(parser_, kChunk);
    if (!buf) {
      r.status = ReadStatus::IoError;
      r.detail = "out of memory";
      return r;
    }
    int64_t n = src.Read(static_cast<char*>(buf), kChunk);
    if (n < 0) {
      r.status = ReadStatus::IoError;
      return r;
    }
    // A read of 0 bytes is the end. The parser is still called with it, since only that final call
    // reveals elements left open.
    const bool last = n == 0;
    if (XML_ParseBuffer(parser_, static_cast<int>(n), last) != XML_STATUS_OK) {
      // Asked first, because the deliberate stop would otherwise be reported as a syntax error.
      if (notGramps_) {
        r.status = ReadStatus::NotFamilyFile;
        r.detail = "its XML is no Gramps database";
        return r;
      }
      XML_Error e = XML_GetErrorCode(parser_);
      // At the end of input these errors mean the data stopped too early, not that it is
      // malformed; an empty file counts here too.
      if (last && (e == XML_ERROR_NO_ELEMENTS || e == XML_ERROR_UNCLOSED_TOKEN ||
                   e == XML_ERROR_PARTIAL_CHAR || e == XML_ERROR_UNCLOSED_CDATA_SECTION)) {
        r.status = ReadStatus::Truncated;
        r.detail = "the XML ends before its last element is closed";
        return r;
      }
      r.status = ReadStatus::Syntax;
      r.line = static_cast<int64_t>(XML_GetCurrentLineNumber(parser_));
      r.detail = XML_ErrorString(e);
      return r;
    }
    if (last) break;
    if (!goOn()) {
      r.status = ReadStatus::Cancelled;
      return r;
    }
  }
  // Once more at the end, before the links are resolved.
  if (!goOn()) {
    r.status = ReadStatus::Cancelled;
    return r;
  }
  Resolve();
  m_.Index();
  return r;
}

}  // namespace

namespace detail {

// The handle tables live only for this call; the result goes straight into the caller's model.
ReadResult ReadGramps(ByteSource& src, FamilyModel& out, const ReadProgress& progress) {
  GrampsParser parser(out);
  return parser.Run(src, progress);
}

}  // namespace detail

}  // namespace q::family
