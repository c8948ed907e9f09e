/*
 * Turns a family model, a chosen person and chart options into the bytes of a hand-off text.
 * BuildHandoffBytes checks the root, lets one function per chart kind walk the family into a list
 * of rows, and gives these to writeTree or writeTimeline, which make the header lines and the
 * tab-separated table. Two walks, one down and one up, underlie the kinds and mark people already
 * met, so that loops in the data come to an end. The report collects generation counts and
 * replaced characters on the way.
 */
#include "family/chart_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <numeric>

namespace q::family {
namespace {

using Number = unsigned __int128;  // Ahnentafel numbers of up to 127 generations

// The deepest chart each layout draws: tree layouts take generation levels
// 0..119, the hourglass 0..99, the single page pedigree five generations.
constexpr int32_t kTreeLevels = 120;
constexpr int32_t kHourglassLevels = 100;
constexpr int32_t kSinglePageLevels = 5;
// Ahnentafel numbers stay exact up to here; no file goes that deep in fact.
constexpr int32_t kTimelineLevels = 120;
constexpr int32_t kUnlimited = std::numeric_limits<int32_t>::max();
// The import reads at most 1024 bytes a line; a longer title would split it.
constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxStartName = 49;
constexpr char kBoxLineBreak = '\xC2';

struct KindInfo {
  const char* name;
  const char* code;
};
// Indexed by the numeric value of ChartKind, and searched to get that value back, so the entries
// must stand in the enum's order and a new kind needs its entry at the matching place.
constexpr KindInfo kKinds[kChartKindCount] = {
    {"descendant", "DESC"},           {"pedigree", "PEDI"},  {"pedigree-siblings", "PEDS"},
    {"single-page-pedigree", "PED1"}, {"hourglass", "ALL1"}, {"timeline", "TIME"},
    {"timeline-descendants", "TIMD"}};

bool valid(const FamilyModel& m, int32_t p) {
  return p >= 0 && static_cast<size_t>(p) < m.people.size();
}

std::optional<int> yearOf(const FamilyEvent& e) { return e.date ? e.date->year : std::nullopt; }

// std::to_string has no overload for 128-bit numbers. Digits are taken from the low end, 120
// giving "021", and reversed at the end; zero would never enter the loop and needs its own answer.
std::string toDecimal(Number n) {
  if (n == 0) return "0";
  std::string s;
  while (n != 0) {
    s.push_back(static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  }
  std::reverse(s.begin(), s.end());
  return s;
}

// --- rows ------------------------------------------------------------------

constexpr int32_t kNone = -1;

// What sequ means depends on the kind: a running number for descendants and the hourglass, the
// place within the generation for pedigrees, the Ahnentafel number for an ancestor timeline. Links
// hold person indexes; kNone is written to the file as 0.
struct Row {
  int32_t person = kNone;
  int32_t gen = 1;
  int32_t parent = kNone, spouse = kNone, spouseA = kNone;  // person indexes
  int32_t father = kNone, mother = kNone;
  Number sequ = 0;
  bool bold = true;
};

// --- descendants -------------------------------------------------------------

struct DescendantWalk {
  std::vector<Row> rows;
  int32_t deepest = 0;  // generation of the deepest row
  bool cut = false;     // children left out by the limit
};

// The descendant list: the person, then per family the partner and that
// family's children with theirs, depth first; the first place met wins.
// `placed` marks people already in the chart (and is updated). Iterative,
// so that no family loop or depth reaches the call stack.
DescendantWalk walkDescendants(const FamilyModel& m, int32_t root, int32_t rootParent,
                               int32_t limit, std::vector<char>& placed) {
  // One person whose families are being worked through. The family and child positions tell where
  // to go on when a child's whole branch is finished and this frame is on top again; partnerDone
  // keeps the partner from being handled a second time then.
  struct Frame {
    int32_t person, gen, parent;
    std::vector<int32_t> families;
    size_t family = 0;
    size_t child = 0;
    bool partnerDone = false;
  };
  DescendantWalk w;
  auto add = [&](int32_t p, int32_t gen, int32_t parent, int32_t spouse, bool bold) {
    Row r;
    r.person = p;
    r.gen = gen;
    r.parent = parent;
    r.spouse = spouse;
    r.bold = bold;
    w.rows.push_back(r);
    placed[static_cast<size_t>(p)] = 1;
    w.deepest = std::max(w.deepest, gen);
  };
  if (!valid(m, root) || limit < 1) return w;
  std::vector<Frame> stack;
  add(root, 1, rootParent, kNone, true);
  stack.push_back({root, 1, rootParent, m.PartnerFamilies(root)});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.family >= f.families.size()) {
      stack.pop_back();
      continue;
    }
    const int32_t fam = f.families[f.family];
    if (!f.partnerDone) {
      f.partnerDone = true;
      // The partner takes the generation and parent of the descendant and is linked to them by
      // spouse. For a root R with partner S and children A and B, where A has partner T, the rows
      // come out as R, S, A, T, B.
      int32_t q = m.Partner(fam, f.person);
      if (valid(m, q) && !placed[static_cast<size_t>(q)]) add(q, f.gen, f.parent, f.person, false);
    }
    const std::vector<int32_t>& children = m.families[static_cast<size_t>(fam)].children;
    int32_t next = kNone;
    while (f.child < children.size()) {
      int32_t c = children[f.child++];
      if (!valid(m, c) || placed[static_cast<size_t>(c)]) continue;
      // At the limit the remaining children are only looked at, to learn whether someone was left
      // out; people already placed do not count as cut.
      if (f.gen >= limit) {
        w.cut = true;
        continue;
      }
      next = c;
      break;
    }
    if (next == kNone) {
      ++f.family;
      f.child = 0;
      f.partnerDone = false;
      continue;
    }
    // Copied out before the push, because stack.push_back may move the frames and leave f
    // dangling.
    const int32_t gen = f.gen + 1, parent = f.person;
    add(next, gen, parent, kNone, true);
    stack.push_back({next, gen, parent, m.PartnerFamilies(next)});
  }
  return w;
}

// --- ancestors ---------------------------------------------------------------

struct Ancestor {
  int32_t person;
  int32_t gen;
  Number number;
  int32_t father = kNone, mother = kNone;  // linked parents: indexes into the list
};

struct AncestorWalk {
  std::vector<Ancestor> list;    // in Ahnentafel order
  std::vector<int32_t> indexOf;  // per person: index into `list`, or -1
  int32_t deepest = 0;
  bool cut = false;
};

// Breadth first from the root, father before mother: the list comes out in
// Ahnentafel order, and an ancestor met again keeps its first (smallest)
// number without its line being followed twice.
AncestorWalk walkAncestors(const FamilyModel& m, int32_t root, int32_t limit) {
  AncestorWalk w;
  w.indexOf.assign(m.people.size(), kNone);
  if (!valid(m, root) || limit < 1) return w;
  w.list.push_back({root, 1, 1});
  w.indexOf[static_cast<size_t>(root)] = 0;
  for (size_t i = 0; i < w.list.size(); ++i) {
    // A copy, because the push_back below can move the list. For the same reason the links are set
    // through w.list[i].
    const Ancestor a = w.list[i];
    w.deepest = std::max(w.deepest, a.gen);
    int32_t fam = m.ParentFamily(a.person);
    if (fam < 0) continue;
    const Family& f = m.families[static_cast<size_t>(fam)];
    int32_t parents[2] = {f.father, f.mother};
    for (int side = 0; side < 2; ++side) {
      int32_t p = parents[side];
      // Someone already listed is not linked again, so every ancestor above the root is linked
      // from exactly one child. The wifeOf table in hourglassChart relies on this.
      if (!valid(m, p) || w.indexOf[static_cast<size_t>(p)] != kNone) continue;
      if (a.gen >= limit) {
        w.cut = true;
        continue;
      }
      const auto index = static_cast<int32_t>(w.list.size());
      // A father gets twice the child's number and a mother one more: the parents of 3 are 6 and
      // 7. From generation 128 on the number is set to 0; only the extra walks past a layout's
      // limit get that deep, and they are used for their depth alone.
      Number n = a.gen + 1 < 128 ? a.number * 2 + static_cast<unsigned>(side) : 0;
      w.list.push_back({p, a.gen + 1, n});
      w.indexOf[static_cast<size_t>(p)] = index;
      (side == 0 ? w.list[i].father : w.list[i].mother) = index;
    }
  }
  return w;
}

// Generation g starts at number 2^(g-1), so taking that away and adding 1 gives the place within
// the generation, counted from 1: number 6 in generation 3 is 6 - 4 + 1 = 3.
Number slotOf(const Ancestor& a) { return a.number - (Number{1} << (a.gen - 1)) + 1; }

// The smaller of what was asked and what the layout can draw. Callers compare the result with the
// layout to tell whose limit it was.
int32_t levelLimit(int32_t asked, int32_t layout) {
  return asked == kAllGenerations ? layout : std::min(asked, layout);
}

// --- texts -------------------------------------------------------------------

class TextMaker {
 public:
  explicit TextMaker(BuildReport& report) : report_(report) {}

  // Every call adds to the report's count, so a text that appears more than once in the output is
  // converted through here only once; the header and the sort keys call ToWindows1252 directly.
  std::string convert(std::string_view utf8) {
    int32_t replaced = 0;
    std::string s = ToWindows1252(utf8, &replaced);
    report_.replacedCharacters += replaced;
    return s;
  }
  // Breaks are replaced in each piece before it is joined on, so the only 0xC2 bytes left are the
  // separators added here. Baptism is used when there is no birth date, and burial when there is
  // no death date.
  std::string treeText(const Person& p) {
    std::string text = noBreaks(convert(DisplayName(p)));
    auto line = [&](const char* prefix, const FamilyEvent& e) {
      text += kBoxLineBreak;
      text += noBreaks(convert(prefix + e.date->text));
    };
    if (p.birth.date)
      line("b. ", p.birth);
    else if (p.baptism.date)
      line("bp. ", p.baptism);
    if (p.death.date)
      line("d. ", p.death);
    else if (p.burial.date)
      line("bur. ", p.burial);
    return text;
  }

 private:
  // In a tree box the byte 0xC2 separates lines, so the letter it stands
  // for becomes its base letter.
  static std::string noBreaks(std::string s) {
    std::replace(s.begin(), s.end(), kBoxLineBreak, 'A');
    return s;
  }
  BuildReport& report_;
};

// A case-blind key of Windows-1252 text, for the last-name order.
std::string caseBlind(std::string s) {
  // Most accented capitals sit 0x20 below their small letters, but 0xD7 in that range is the
  // multiplication sign. The letters at 0x8A, 0x8C and 0x8E are 0x10 below theirs, and the capital
  // of 0xFF is off by itself at 0x9F.
  for (char& ch : s) {
    auto b = static_cast<uint8_t>(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
      b = static_cast<uint8_t>(b + 0x20);
    else if (b == 0x8A || b == 0x8C || b == 0x8E)
      b = static_cast<uint8_t>(b + 0x10);
    else if (b == 0x9F)
      b = 0xFF;
    ch = static_cast<char>(b);
  }
  return s;
}

// --- timeline bars -------------------------------------------------------------

struct Bar {
  int32_t start = 0, stop = 0;
  bool nob = true, nod = false;
};

std::optional<int> birthOrBaptism(const Person& p) {
  if (auto y = yearOf(p.birth)) return y;
  return yearOf(p.baptism);
}

// A later source is used only when the earlier ones give nothing. Marriages and children compete
// and the earliest result wins: a marriage in 1880 gives 1855, a child born in 1879 gives 1851, so
// the answer is 1851. After them come a partner's birth year as it is, a parent's plus 28, and
// last the death or burial year less 60.
std::optional<int> estimatedStart(const FamilyModel& m, int32_t person) {
  const Person& p = m.people[static_cast<size_t>(person)];
  std::optional<int> best;
  auto consider = [&](std::optional<int> y, int shift) {
    if (y && (!best || *y - shift < *best)) best = *y - shift;
  };
  const std::vector<int32_t> families = m.PartnerFamilies(person);
  for (int32_t f : families) {
    const Family& fam = m.families[static_cast<size_t>(f)];
    consider(yearOf(fam.marriage), 25);
    for (int32_t c : fam.children)
      if (valid(m, c)) consider(birthOrBaptism(m.people[static_cast<size_t>(c)]), 28);
  }
  if (best) return best;
  for (int32_t f : families) {
    int32_t q = m.Partner(f, person);
    if (valid(m, q))
      if (auto y = yearOf(m.people[static_cast<size_t>(q)].birth)) return y;
  }
  if (int32_t f = m.ParentFamily(person); f >= 0) {
    const Family& fam = m.families[static_cast<size_t>(f)];
    for (int32_t parent : {fam.father, fam.mother})
      if (valid(m, parent))
        if (auto y = yearOf(m.people[static_cast<size_t>(parent)].birth)) return *y + 28;
  }
  if (auto y = yearOf(p.death)) return *y - 60;
  if (auto y = yearOf(p.burial)) return *y - 60;
  return std::nullopt;
}

// Gives no bar when no start year can be found or it lies after the current year. nob stays true
// unless the birth has a year and its date is exact, so a baptism or an estimate keeps it set. nod
// is true only when neither death nor burial has a year.
std::optional<Bar> barOf(const FamilyModel& m, int32_t person, int32_t currentYear,
                         int32_t defaultAge) {
  const Person& p = m.people[static_cast<size_t>(person)];
  Bar b;
  std::optional<int> start = yearOf(p.birth);
  if (start) {
    b.nob = !p.birth.date->exact;
  } else {
    start = yearOf(p.baptism);
    if (!start) start = estimatedStart(m, person);
  }
  if (!start || *start > currentYear) return std::nullopt;
  b.start = *start;
  std::optional<int> stop = yearOf(p.death);
  if (!stop) stop = yearOf(p.burial);
  if (stop) {
    b.stop = *stop;
  } else {
    // Without a recorded end the bar is open; it runs to today for someone
    // young enough to be alive.
    b.nod = true;
    // With the current year 2000 and a default age of 80, a start in 1930 runs to 2000 and one in
    // 1900 stops at 1980.
    const bool ended = p.death.present || p.burial.present;
    b.stop = !ended && b.start + defaultAge >= currentYear
                 ? currentYear
                 : std::min(b.start + defaultAge, currentYear);
  }
  // A recorded end before the start would make a bar of negative length; it becomes one that
  // starts and stops in the same year.
  b.stop = std::max(b.stop, b.start);
  return b;
}

// --- writing -------------------------------------------------------------------

std::string idText(int32_t person) { return std::to_string(person + 1); }
std::string linkText(int32_t person) { return person == kNone ? "0" : idText(person); }
// Above 32767 the field is left empty, but line() still writes its tab, so the columns after it
// keep their places.
std::string rlinkText(int32_t person) { return person + 1 <= 32767 ? idText(person) : ""; }

class HandoffWriter {
 public:
  void header(const char* key, const std::string& value) {
    out_ += key;
    out_ += '\t';
    out_ += value;
    out_ += "\r\n";
  }
  // One line: the title first, cut so that the line fits the import's limit.
  void line(std::string title, const std::vector<std::string>& fields) {
    // This counts the fields with one tab each. If they take 60 bytes, the title may keep 1023 -
    // 60 = 963; the fields themselves are never cut. The closing carriage return and line feed are
    // not counted.
    size_t rest = 0;
    for (const std::string& f : fields) rest += f.size() + 1;
    if (title.size() + rest > kMaxLine) title.resize(rest < kMaxLine ? kMaxLine - rest : 0);
    out_ += title;
    for (const std::string& f : fields) {
      out_ += '\t';
      out_ += f;
    }
    out_ += "\r\n";
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string baseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// struct tm counts years from this one.
constexpr int kTmYearBase = 1900;

int32_t thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + kTmYearBase;
}

// Everything a kind hands to the writer.
struct Chart {
  std::vector<Row> rows;
};

Chart descendantChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r, int32_t layout) {
  std::vector<char> placed(m.people.size(), 0);
  int32_t limit = levelLimit(o.generations, layout);
  DescendantWalk w = walkDescendants(m, o.root, kNone, limit, placed);
  r.shownGenerations = r.allGenerations = w.deepest;
  // A second walk is made only when the layout, and not the user's own limit, cut the chart. It
  // needs fresh marks, since the first walk has marked everyone it placed. Asking for 4
  // generations and getting 4 therefore leads to no warning.
  if (w.cut && limit == layout && (o.generations == kAllGenerations || o.generations > layout)) {
    std::vector<char> all(m.people.size(), 0);
    int32_t wanted = o.generations == kAllGenerations ? kUnlimited : o.generations;
    r.allGenerations = walkDescendants(m, o.root, kNone, wanted, all).deepest;
  }
  for (size_t i = 0; i < w.rows.size(); ++i) w.rows[i].sequ = i + 1;
  return {std::move(w.rows)};
}

// Ancestors up to the limit, noting how many generations there would be
// when the layout cut them.
AncestorWalk ancestorsFor(const FamilyModel& m, int32_t root, int32_t asked, int32_t layout,
                          BuildReport& r) {
  int32_t limit = levelLimit(asked, layout);
  AncestorWalk w = walkAncestors(m, root, limit);
  r.shownGenerations = r.allGenerations = w.deepest;
  if (w.cut && limit == layout && (asked == kAllGenerations || asked > layout))
    r.allGenerations =
        walkAncestors(m, root, asked == kAllGenerations ? kUnlimited : asked).deepest;
  return w;
}

Row ancestorRow(const AncestorWalk& w, const Ancestor& a) {
  Row row;
  row.person = a.person;
  row.gen = a.gen;
  row.sequ = slotOf(a);
  if (a.father != kNone) row.father = w.list[static_cast<size_t>(a.father)].person;
  if (a.mother != kNone) row.mother = w.list[static_cast<size_t>(a.mother)].person;
  return row;
}

Chart pedigreeChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  AncestorWalk w = ancestorsFor(m, o.root, o.generations, kTreeLevels, r);
  Chart c;
  if (w.list.empty()) return c;
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const Ancestor& a = w.list[static_cast<size_t>(stack.back())];
    stack.pop_back();
    c.rows.push_back(ancestorRow(w, a));
    // The mother goes on the stack first so that the father comes off first: rows run person,
    // father's whole line, then mother's whole line. sequ still counts within the generation.
    if (a.mother != kNone) stack.push_back(a.mother);
    if (a.father != kNone) stack.push_back(a.father);
  }
  return c;
}

Chart singlePageChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  AncestorWalk w = ancestorsFor(m, o.root, o.generations, kSinglePageLevels, r);
  Chart c;
  for (const Ancestor& a : w.list) c.rows.push_back(ancestorRow(w, a));
  return c;
}

// Takes the ancestors one generation at a time: i runs on through both loops, while position
// starts again at 1 for each generation. Around an ancestor with linked parents, the children of
// the parent family are written in family order, the ancestor at its own place among them.
Chart siblingsChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  AncestorWalk w = ancestorsFor(m, o.root, o.generations, kTreeLevels, r);
  Chart c;
  std::vector<char> placed(m.people.size(), 0);
  size_t i = 0;
  while (i < w.list.size()) {
    const int32_t gen = w.list[i].gen;
    Number position = 0;
    auto emit = [&](Row row, bool bold) {
      row.bold = bold;
      row.sequ = ++position;
      placed[static_cast<size_t>(row.person)] = 1;
      c.rows.push_back(row);
    };
    for (; i < w.list.size() && w.list[i].gen == gen; ++i) {
      const Ancestor& a = w.list[i];
      if (placed[static_cast<size_t>(a.person)]) continue;
      const Row own = ancestorRow(w, a);
      int32_t fam = m.ParentFamily(a.person);
      // With no parent linked in the chart there is nothing for siblings to share, so the ancestor
      // stands alone. This is what happens in the last generation shown.
      if ((a.father == kNone && a.mother == kNone) || fam < 0) {
        emit(own, true);
        continue;
      }
      const std::vector<int32_t>& children = m.families[static_cast<size_t>(fam)].children;
      if (std::find(children.begin(), children.end(), a.person) == children.end()) emit(own, true);
      for (int32_t child : children) {
        if (child == a.person) {
          if (!placed[static_cast<size_t>(child)]) emit(own, true);
          continue;
        }
        if (!valid(m, child) || placed[static_cast<size_t>(child)]) continue;
        const int32_t asAncestor = w.indexOf[static_cast<size_t>(child)];
        // A sibling who is an ancestor in another generation is left for that one. A sibling of
        // the same generation is written here in bold with this family's parents, and the placed
        // test at the top of the loop skips it when its own turn comes.
        if (asAncestor != kNone && w.list[static_cast<size_t>(asAncestor)].gen != gen) continue;
        Row sibling = own;
        sibling.person = child;
        emit(sibling, asAncestor != kNone);
      }
    }
  }
  return c;
}

// Draws ancestors and descendants into one set of 100 levels, with the root counted once. It needs
// a valid root and an o.up that is kAllGenerations or at least 0, because the first entry of the
// ancestor list is read without a test.
Chart hourglassChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  const int32_t wantUp = o.up == kAllGenerations ? kUnlimited : o.up;
  const int32_t wantDown = o.down == kAllGenerations ? kUnlimited : o.down;
  auto downLimit = [&](int32_t levelsLeft) {
    // Adds the root's own level, in 64 bits because kUnlimited + 1 does not fit in 32.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{wantDown} + 1, levelsLeft));
  };
  // Ancestors come first in the list, so they are placed before the
  // descendant walk runs; the two share the layout's levels.
  int32_t up = std::min(wantUp, kHourglassLevels - 1);
  AncestorWalk anc = walkAncestors(m, o.root, up + 1);
  std::vector<char> placed(m.people.size(), 0);
  auto markAncestors = [&](int32_t topGen) {
    std::fill(placed.begin(), placed.end(), 0);
    for (const Ancestor& a : anc.list)
      if (a.gen > 1 && a.gen <= topGen) placed[static_cast<size_t>(a.person)] = 1;
  };
  markAncestors(up + 1);
  std::vector<char> trial = placed;
  DescendantWalk desc = walkDescendants(m, o.root, kNone, downLimit(kHourglassLevels), trial);
  int32_t ancestorGens = anc.deepest - 1;
  // Descendants come first when room is short: with 60 levels down, root included, and 70
  // generations of ancestors, 40 of the ancestors' stay. The marks are then made again, since
  // people above the new top are free to appear as descendants, and the final walk gets the levels
  // that are left.
  if (desc.deepest + ancestorGens > kHourglassLevels) {
    up = kHourglassLevels - desc.deepest;
    ancestorGens = up;
  }
  markAncestors(ancestorGens + 1);

  const Ancestor& self = anc.list.front();
  int32_t rootParent = self.father != kNone   ? anc.list[static_cast<size_t>(self.father)].person
                       : self.mother != kNone ? anc.list[static_cast<size_t>(self.mother)].person
                                              : kNone;
  if (ancestorGens == 0) rootParent = kNone;
  desc = walkDescendants(m, o.root, rootParent, downLimit(kHourglassLevels - ancestorGens), placed);
  const int32_t d = desc.deepest - 1;

  // What the user asked for, had the layout room for it.
  r.shownGenerations = d + 1 + ancestorGens;
  r.allGenerations = r.shownGenerations;
  if (desc.cut && int64_t{wantDown} + 1 > kHourglassLevels - ancestorGens) {
    std::vector<char> all(m.people.size(), 0);
    r.allGenerations =
        walkDescendants(m, o.root, kNone, downLimit(kUnlimited), all).deepest + ancestorGens;
  }
  // The count already includes the ancestors shown, so only the generations missing above them are
  // added.
  if ((anc.cut || ancestorGens < anc.deepest - 1) && wantUp > ancestorGens) {
    int32_t allUp =
        walkAncestors(m, o.root,
                      static_cast<int32_t>(std::min<int64_t>(int64_t{wantUp} + 1, kUnlimited)))
            .deepest -
        1;
    r.allGenerations += allUp - ancestorGens;
  }

  Chart c;
  std::vector<const Ancestor*> ancestors;
  for (const Ancestor& a : anc.list)
    if (a.gen > 1 && a.gen <= ancestorGens + 1) ancestors.push_back(&a);
  std::stable_sort(ancestors.begin(), ancestors.end(),
                   [](const Ancestor* x, const Ancestor* y) { return x->gen > y->gen; });
  // Indexed by place in anc.list, not by person: a father's entry holds the place of the mother of
  // the child he is linked from. The loop below finds that place by subtracting pointers, so
  // anc.list must not change in between.
  std::vector<int32_t> wifeOf(anc.list.size(), kNone);
  for (const Ancestor& a : anc.list)
    if (a.father != kNone && a.mother != kNone) wifeOf[static_cast<size_t>(a.father)] = a.mother;
  auto inChart = [&](int32_t index) {
    return index != kNone && anc.list[static_cast<size_t>(index)].gen <= ancestorGens + 1;
  };
  for (const Ancestor* a : ancestors) {
    Row row;
    row.person = a->person;
    // Levels count from the youngest generation. With children and grandchildren shown, d is 2:
    // grandchildren get 1, children 2, the root 3 and parents 4. The root's row comes from the
    // descendant side, as 2 + 2 - 1 = 3.
    row.gen = d + a->gen;
    if (inChart(a->father))
      row.parent = anc.list[static_cast<size_t>(a->father)].person;
    else if (inChart(a->mother))
      row.parent = anc.list[static_cast<size_t>(a->mother)].person;
    const auto at = static_cast<size_t>(a - anc.list.data());
    if (wifeOf[at] != kNone) row.spouseA = anc.list[static_cast<size_t>(wifeOf[at])].person;
    c.rows.push_back(row);
  }
  for (Row row : desc.rows) {
    row.gen = d + 2 - row.gen;
    c.rows.push_back(row);
  }
  for (size_t i = 0; i < c.rows.size(); ++i) c.rows[i].sequ = i + 1;
  return c;
}

Chart timelineChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  AncestorWalk w = ancestorsFor(m, o.root, o.generations, kTimelineLevels, r);
  Chart c;
  for (const Ancestor& a : w.list) {
    Row row;
    row.person = a.person;
    row.gen = a.gen;
    row.sequ = a.number;
    row.bold = a.person == o.root;
    c.rows.push_back(row);
  }
  return c;
}

Chart timelineDescendantsChart(const FamilyModel& m, const ChartOptions& o, BuildReport& r) {
  // Sequence numbers are given in depth-first order before the sort below, so sequ keeps that
  // order while the rows are grouped by generation. With kUnlimited as the layout, only the user's
  // own limit applies.
  Chart c = descendantChart(m, o, r, kUnlimited);
  std::stable_sort(c.rows.begin(), c.rows.end(),
                   [](const Row& x, const Row& y) { return x.gen < y.gen; });
  return c;
}

// The header lines every kind begins with; returns the STRT text, which
// each kind writes in its own place. The header repeats texts of the rows:
// their characters count there.
std::string startHeader(HandoffWriter& out, const FamilyModel& m, const ChartOptions& o) {
  // The cut comes after the conversion, when each character is one byte, so it cannot split one.
  std::string startName = ToWindows1252(DisplayName(m.people[static_cast<size_t>(o.root)]));
  if (startName.size() > kMaxStartName) startName.resize(kMaxStartName);
  // The first two bytes, "LO", are what tells a hand-off file from a chart.
  out.header("LOGO", "Quorrel");
  out.header("RUFF", ToWindows1252(baseName(m.fileName)));
  out.header("TYPE", ChartKindCode(o.kind));
  out.header("HOME", idText(o.root));
  return startName;
}

std::string writeTree(const FamilyModel& m, const ChartOptions& o, const Chart& c,
                      TextMaker& texts) {
  HandoffWriter out;
  const std::string startName = startHeader(out, m, o);
  out.header("STRT", startName);
  const bool pedigree = o.kind == ChartKind::Pedigree || o.kind == ChartKind::SinglePagePedigree ||
                        o.kind == ChartKind::PedigreeSiblings;
  const bool hourglass = o.kind == ChartKind::Hourglass;
  // The column names here and the fields of each row below are put together under the same
  // conditions. A change to one needs the same change in the other, or values land under the wrong
  // name.
  std::vector<std::string> columns{"GEN", "ID"};
  if (pedigree) {
    columns.insert(columns.end(), {"FATHER", "MOTHER"});
  } else {
    columns.insert(columns.end(), {"PARENT", "SPOUSE"});
    if (hourglass) columns.push_back("SPOUSEA");
  }
  columns.insert(columns.end(), {"SEQU", "RLINK", "BOLD"});
  if (o.pictures) columns.push_back("IMAGE");
  out.line("TITLE", columns);
  std::vector<std::string> f;
  for (const Row& row : c.rows) {
    const Person& p = m.people[static_cast<size_t>(row.person)];
    f.assign({std::to_string(row.gen), idText(row.person)});
    if (pedigree) {
      f.insert(f.end(), {linkText(row.father), linkText(row.mother)});
    } else {
      f.insert(f.end(), {linkText(row.parent), linkText(row.spouse)});
      if (hourglass) f.push_back(linkText(row.spouseA));
    }
    f.insert(f.end(), {toDecimal(row.sequ), rlinkText(row.person), row.bold ? "1" : "0"});
    // File names stay as the file system spells them: the picture loader
    // opens them as they are.
    if (o.pictures) {
      std::string image = ImagePathOf(m, p);
      for (char& ch : image)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
      // A path of 511 bytes or more is left out whole. A shortened path would name another file,
      // and as line() cuts only the title, a long one would use up the room for the person's text.
      f.push_back(image.size() < kMaxLine / 2 ? image : std::string());
    }
    out.line(texts.treeText(p), f);
  }
  return out.take();
}

std::string writeTimeline(const FamilyModel& m, const ChartOptions& o, const Chart& c,
                          TextMaker& texts, std::string& error) {
  const int32_t cury = o.currentYear != 0 ? o.currentYear : thisYear();
  struct Placed {
    const Row* row;
    Bar bar;
    std::string name, surname, given;
  };
  std::vector<Placed> bars;
  for (const Row& row : c.rows)
    if (auto bar = barOf(m, row.person, cury, o.defaultAge)) {
      const Person& p = m.people[static_cast<size_t>(row.person)];
      // The sort keys are never shown: what they replace is counted in the name.
      bars.push_back({&row, *bar, texts.convert(DisplayName(p)),
                      caseBlind(ToWindows1252(p.surname)), caseBlind(ToWindows1252(p.given))});
    }
  if (bars.empty()) {
    error = "No one in this chart has a year to show.";
    return {};
  }
  std::vector<size_t> order(bars.size());
  std::iota(order.begin(), order.end(), 0);
  // The person index as the last key settles ties between people with equal names and start years,
  // so the same data gives the same ranks.
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const Placed& a = bars[x];
    const Placed& b = bars[y];
    if (a.surname != b.surname) return a.surname < b.surname;
    if (a.given != b.given) return a.given < b.given;
    if (a.bar.start != b.bar.start) return a.bar.start < b.bar.start;
    return a.row->person < b.row->person;
  });
  std::vector<int32_t> rank(bars.size());
  // The order lists bars by rank, and this turns it round: an order of 2, 0, 1 gives rank[2] = 1,
  // rank[0] = 2 and rank[1] = 3. The rows stay in chart order and carry the rank in the LNAME
  // column.
  for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<int32_t>(i + 1);
  int32_t minYear = bars.front().bar.start, maxYear = bars.front().bar.stop;
  for (const Placed& b : bars) {
    minYear = std::min(minYear, b.bar.start);
    maxYear = std::max(maxYear, b.bar.stop);
  }

  HandoffWriter out;
  const std::string startName = startHeader(out, m, o);
  out.header("CURY", std::to_string(cury));
  out.header("MINY", std::to_string(minYear));
  out.header("MAXY", std::to_string(maxYear));
  out.header("DAGE", std::to_string(o.defaultAge));
  out.header("STRT", startName);
  out.line("TITLE",
           {"ID", "START", "STOP", "SEX", "NOB", "NOD", "GEN", "SEQU", "LNAME", "RLINK", "BOLD"});
  for (size_t i = 0; i < bars.size(); ++i) {
    const Placed& b = bars[i];
    const Person& p = m.people[static_cast<size_t>(b.row->person)];
    out.line(b.name,
             {idText(b.row->person), std::to_string(b.bar.start), std::to_string(b.bar.stop),
              std::string(1, static_cast<char>(p.sex)), b.bar.nob ? "1" : "0",
              b.bar.nod ? "1" : "0", std::to_string(b.row->gen), toDecimal(b.row->sequ),
              std::to_string(rank[i]), rlinkText(b.row->person), b.row->bold ? "1" : "0"});
  }
  return out.take();
}

}  // namespace

std::optional<ChartKind> ChartKindFromName(std::string_view name) {
  for (int i = 0; i < kChartKindCount; ++i)
    if (name == kKinds[i].name) return static_cast<ChartKind>(i);
  return std::nullopt;
}
const char* ChartKindName(ChartKind kind) { return kKinds[static_cast<int>(kind)].name; }
const char* ChartKindCode(ChartKind kind) { return kKinds[static_cast<int>(kind)].code; }
bool IsTimeline(ChartKind kind) {
  return kind == ChartKind::Timeline || kind == ChartKind::TimelineDescendants;
}

std::string DisplayName(const Person& p) {
  std::string name;
  for (const std::string* piece : {&p.given, &p.surname, &p.suffix}) {
    if (piece->empty()) continue;
    if (!name.empty()) name += ' ';
    name += *piece;
  }
  return name.empty() ? "(no name)" : name;
}

std::optional<int> BirthYear(const Person& p) { return birthOrBaptism(p); }
std::optional<int> DeathYear(const Person& p) {
  if (auto y = yearOf(p.death)) return y;
  return yearOf(p.burial);
}

namespace {

// A media folder as people write it: "~/Pictures", "$HOME/photos",
// "${PHOTOS}/family". A variable that is not set is left as written.
std::string expandFolder(const std::string& s) {
  std::string out;
  size_t i = 0;
  if (s == "~" || s.starts_with("~/")) {
    if (const char* home = std::getenv("HOME")) {
      out = home;
      i = 1;
    }
  }
  while (i < s.size()) {
    if (s[i] != '$') {
      out += s[i++];
      continue;
    }
    // For ${PHOTOS}/family, b is 2 and e stops at 8 on the closing brace, so reading goes on at 9.
    // When the name is empty or not set, or its brace is missing, only the dollar sign is copied
    // and the rest follows as plain text. A value put in is not expanded again.
    const bool braced = i + 1 < s.size() && s[i + 1] == '{';
    size_t b = i + (braced ? 2 : 1), e = b;
    while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
    const bool closed = !braced || (e < s.size() && s[e] == '}');
    const char* value = e > b && closed ? std::getenv(s.substr(b, e - b).c_str()) : nullptr;
    if (!value) {
      out += s[i++];
      continue;
    }
    out += value;
    i = e + (braced ? 1 : 0);
  }
  return out;
}

}  // namespace

// An absolute path is tried as it is unless it is a Windows one, then its last part in the media
// folder and beside the family file. A relative path is tried in the media folder and otherwise
// taken from the family file's folder. A path comes back even when no file was found, so callers
// cannot take the result as proof that one exists.
std::string ImagePathOf(const FamilyModel& m, const Person& p) {
  namespace fs = std::filesystem;
  if (p.image.empty()) return {};
  std::string name = p.image;
  const bool windowsAbsolute = (name.size() >= 2 && name[1] == ':') || name.starts_with("\\\\");
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(m.fileName), ec).parent_path();
  fs::path base;
  if (!m.mediaBase.empty()) {
    base = expandFolder(m.mediaBase);
    if (base.is_relative()) base = folder / base;
  }
  if (name[0] == '/' || windowsAbsolute) {
    if (!windowsAbsolute && fs::exists(name, ec)) return name;
    // A file moved here from another machine names its pictures where they
    // were there (C:\Users\Ann\ann.jpg); they travel with it, so look
    // for the file's own name beside the family file.
    std::string leaf = name.substr(name.find_last_of("/\\") + 1);
    for (const fs::path& dir : {base, folder}) {
      if (dir.empty() || leaf.empty()) continue;
      fs::path there = (dir / leaf).lexically_normal();
      if (fs::exists(there, ec)) return there.string();
    }
    return name;
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!base.empty()) {
    fs::path there = (base / name).lexically_normal();
    if (fs::exists(there, ec)) return there.string();
  }
  return (folder / name).lexically_normal().string();
}

int32_t DefaultRoot(const FamilyModel& m) {
  if (valid(m, m.homePerson)) return m.homePerson;
  return m.people.empty() ? -1 : 0;
}

// On failure the error is set and the result is empty. The report is reset first and then filled
// as the work goes on: the chart functions set the generation counts, and TextMaker adds replaced
// characters while the rows are written. The test of the root must stay ahead of the switch,
// because startHeader and hourglassChart use it as an index without testing it again.
std::string BuildHandoffBytes(const FamilyModel& m, const ChartOptions& o, BuildReport& r,
                              std::string& error) {
  r = BuildReport{};
  r.droppedLinks = m.droppedLinks;
  error.clear();
  if (!valid(m, o.root)) {
    error = "There is no such person in the file.";
    return {};
  }
  Chart c;
  switch (o.kind) {
    case ChartKind::Descendant: c = descendantChart(m, o, r, kTreeLevels); break;
    case ChartKind::Pedigree: c = pedigreeChart(m, o, r); break;
    case ChartKind::PedigreeSiblings: c = siblingsChart(m, o, r); break;
    case ChartKind::SinglePagePedigree: c = singlePageChart(m, o, r); break;
    case ChartKind::Hourglass: c = hourglassChart(m, o, r); break;
    case ChartKind::Timeline: c = timelineChart(m, o, r); break;
    case ChartKind::TimelineDescendants: c = timelineDescendantsChart(m, o, r); break;
  }
  TextMaker texts(r);
  std::string bytes =
      IsTimeline(o.kind) ? writeTimeline(m, o, c, texts, error) : writeTree(m, o, c, texts);
  r.rows = static_cast<int32_t>(c.rows.size());
  return bytes;
}

// The two generation counts differ only when a layout cut the chart, so the last warning does not
// come up for a limit the user chose.
std::vector<std::string> BuildReport::Warnings() const {
  std::vector<std::string> w;
  if (droppedLinks > 0)
    w.push_back(std::to_string(droppedLinks) + (droppedLinks == 1
                                                    ? " link names no record and was left out."
                                                    : " links name no record and were left out."));
  if (replacedCharacters > 0)
    w.push_back(std::to_string(replacedCharacters) +
                (replacedCharacters == 1
                     ? " character was replaced: the chart's text has no room for it."
                     : " characters were replaced: the chart's text has no room for them."));
  if (shownGenerations < allGenerations)
    w.push_back("The chart shows " + std::to_string(shownGenerations) + " of " +
                std::to_string(allGenerations) + " generations: the layout goes no deeper.");
  return w;
}

}  // namespace q::family
