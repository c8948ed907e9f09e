/*
 * Holds the program's fixed texts in one table compiled into the program and looks them up by
 * number. FindStringEntry does the binary search and returns a copy; StringEntry and StringField
 * both build on it, the first turning a missing entry into an empty text, the second picking one
 * field out of an entry. The texts come back raw, with placeholders and separators still in them,
 * so filling and decoding are left to the caller. The search depends on the order of the table,
 * which is checked while compiling.
 */
#include "foundation/string_table.h"

#include <algorithm>
#include <iterator>

#include "foundation/text.h"

namespace q {
namespace {

// One row of the table. Both members are plain constants, so the array can be constexpr and the
// order check can read it at compile time.
struct Entry {
  // Numbers may have gaps, since rows are found by searching and not by position: 1109 is followed
  // directly by 1111. A new row has to go in at its sorted place, not at the end of its group's
  // neighbours.
  int id;
  // Points to a string literal, which lives as long as the program. What '|', ',' and '%' mean in
  // it differs from one group of rows to the next, so a change to a text must keep the layout its
  // group uses.
  const char* text;
};

// The whole table, sorted by id. Lists use '|' between fields.
constexpr Entry kEntries[] = {
    // Chart kind names as Get Info shows them (see ChartKindName for the order).
    {1001,
     "Descendant|Pedigree|Pedigree with Siblings|Single Page Pedigree|Enhanced "
     "Hourglass|Timeline|Timeline/Descendants"},
    // Endings of the delete-box question, and the texts of new objects.
    {1002, " and any ancestors| and any descendants| and any siblings and ancestors"},
    {1003, "New Person|Caption||Perspective Event"},

    // Alerts: icon, buttons, optional first-button label, '|', text.
    {1101, "S1|A newer version of Quorrel is required to open this file."},
    {1102, "S1|There is not enough memory to display the picture in this chart."},
    {1103,
     "S10K|The system memory is running low.  To free up system memory, quit any programs "
     "that you are not using."},
    {1104, "Q2|Save changes to \"%s\" before closing?"},
    {1105, "S1|Quorrel is unable to open this file."},
    {1106, "Q2Delete|Delete the box%s?"},
    {1107, "S1|This change will cause boxes to overlap."},
    {1108, "S1|There is not enough free space on the disk"},
    {1109,
     "S1|There is not enough memory to copy the chart.\rTo free up system memory, quit any "
     "programs that you are not using."},
    {1111, "I10K|Number entered must be between %ld and %ld"},
    {1113, "S1|No printer is selected."},
    {1114, "Q2Delete|Delete all perspectives from this chart?"},
    {1115, "S1|The source box can't be deleted from this chart"},
    {1116, "S1|Direct line ancestors can't be deleted from this chart"},
    {1117, "S1|File not found."},
    {1118, "S1|The file is not a valid chart file."},
    {1119,
     "S1|There is not enough memory to output the chart to a file.\rTo free up system "
     "memory, quit any programs that you are not using."},
    // Added to the program's own messages, past the end of the original list.
    {1121, "S1|The chart could not be printed."},
    {1122, "S1|The boxes of this chart can't be moved until it has been laid out.\r%s"},
    {1130, "S1|Quorrel could not write the file %s"},
    {1131, "S1|Quorrel could not open the file %s"},
    {1132,
     "S1|This chart is too large to save: its file would be larger than 4 GB, the most "
     "Quorrel can open."},
    {1133,
     "S1|This layout would spread the chart over more than 1,000,000,000 points, more than "
     "Quorrel can draw. The chart is left as it was."},
    {1134,
     "S1|The chart would print on more than 1,000,000 sheets, more than Quorrel prints in one "
     "job."},
    {1140,
     "S1|This chart is too large for a bitmap file: its picture would need more than 1 GB. "
     "A PNG, PDF or SVG file can hold a chart of any size."},
    {1141,
     "S1|This chart is too large to copy to the clipboard as a bitmap: its picture would need "
     "more than 1 GB. Export it as a PNG, PDF or SVG file instead."},

    // Progress window: the cancel hint, then the messages (shown with "...").
    {1201, "Press Esc to cancel"},
    {1202, "Drawing boxes"},
    {1203, "Previewing chart"},
    {1204, "Optimizing chart"},
    {1205, "Opening chart"},
    {1206, "Printing page %d of %d"},

    // Undo menu item: the verbs, then the operation names by undo kind (1300 + kind).
    {1301, "Can't Undo"},
    {1302, "Undo"},
    {1303, "Redo"},
    {1304, "Move Chart"},
    {1305, "Move Box"},
    {1306, "Move Legend"},
    {1307, "Move Caption"},
    {1308, "Move Picture"},
    {1309, "Move Perspective"},
    {1310, "Move Line"},
    {1311, "Redraw Chart"},
    {1312, "Clean Up"},
    {1313, "Open Set"},
    {1314, "Trim Boxes"},
    {1315, "Size Picture"},
    {1316, "Size Legend"},
    {1317, "Delete Box"},
    {1318, "Delete Caption"},
    {1319, "Delete Perspective"},
    {1320, "Color Group"},

    // Tab strips: "left,width,gap", then per tab "|id,picture,label".
    {1401, "4,72,2|1,0,Edit Text|2,0,Sample"},
    {1402, "4,72,2|2,0,1st Line|1,0,Other"},
    {1403, "4,72,2|0,0,Connect|1,0,Spouse|2,0,Parent"},

    // Colour-group presets: name, then up to six groups of fill,border,shadow,text.
    {1501, "Default|80,12,33,12|68,12,33,12|71,12,33,12|81,12,33,12|84,12,33,12|98,12,33,12"},
    {1502, "All White|11,12,33,12"},
    {1503, "RGB|48,22,55,91|35,22,55,91|72,22,55,91"},
    {1504, "Dark Borders|11,29,62,21|11,24,46,21|11,26,70,21|11,23,33,21|11,19,41,21|11,17,50,21"},
    {1505,
     "Mixed Fill Colors|12,12,44,82|32,12,44,82|35,12,44,82|26,12,44,82|45,12,44,82|40,12,44,82"},
    {1506, "Rainbow|69,12,55,12|46,12,55,12|98,12,55,12|59,12,55,12|71,12,55,12|83,12,55,12"},
    {1507, "Gray Three|55,12,22,12|44,12,22,12|33,12,22,12"},
    {1508, "MultiColor 1|79,22,55,24|80,22,55,14|81,22,55,15|83,22,55,17|77,22,55,56|20,22,55,19"},
    {1509, "MultiColor 2|76,12,75,11|65,12,64,11|54,12,53,11|43,12,42,11|32,12,31,11|21,12,20,11"},
    {1510, "MultiColor 3|20,13,90,13|31,17,84,17|42,14,91,14|53,15,92,15|64,17,84,17|75,18,96,18"},
    {1511, "MultiColor 4|46,12,90,12|36,12,91,12|52,12,86,12|21,12,96,12|47,12,93,12|89,12,77,12"},
    {1512, "Reverse 1|90,22,24,13|91,22,14,14|86,22,15,19|96,22,17,18|93,22,56,16|77,22,19,23"},
    {1513, "Reverse 2|75,12,20,23|49,12,31,23|64,12,42,23|53,12,53,23|42,12,64,23|31,12,75,23"},
    // Timeline colour-group presets.
    {1601, "Default|20,55,12,12|31,55,12,12|42,55,12,12|53,55,12,12|64,55,12,12|75,55,12,12"},
    {1602,
     "Dark with Dark "
     "Shadows|13,21,89,12|17,32,89,12|16,98,89,12|15,54,89,12|17,65,89,12|19,87,89,12"},
    {1603,
     "Dark with Light "
     "Shadows|21,91,88,12|32,91,88,12|98,91,88,12|54,91,88,12|65,91,88,12|87,91,88,12"},
    {1604,
     "Light Border, Color "
     "Shadows|79,20,12,12|84,31,12,12|92,97,12,12|93,53,12,12|84,64,12,12|90,86,12,12"},
    {1605,
     "Light Border, Gray "
     "Shadows|20,77,33,12|31,44,33,12|97,22,33,12|53,77,33,12|64,44,33,12|86,22,33,12"},
    {1606, "Yellows|42,47,91,12|91,47,91,12|80,47,91,12|69,47,91,12|43,47,91,12|58,47,91,12"},
    {1607, "Greens|81,93,53,12|70,53,53,12|59,92,53,12|48,93,53,12|37,53,53,12|38,92,53,12"},
    {1608, "Purples|63,86,86,12|87,86,86,12|41,86,86,12|30,86,86,12|52,86,86,12|40,86,86,12"},
    {1609, "RGB|35,68,57,12|59,81,70,12|72,94,94,12"},
    {1610, "Reds|79,90,11,12|68,90,11,12|57,90,11,12|46,90,11,12|35,90,11,12|24,90,11,12"},
    {1611, "Red White Blue|24,68,11,24|61,83,11,61"},
    // Frame presets: outer|inner line as width,colour,corner style,corners only.
    {1701, "-1,8,1,0|-1,8,1,0"},
    {1702, "1,8,4,0|2,15,4,0"},
    {1703, "1,8,1,0|2,10,1,0"},
    {1704, "1,8,2,0|2,14,1,0"},
    {1705, "1,8,3,0|2,8,3,0"},
    {1706, "1,8,2,0|2,8,1,0"},
    {1707, "1,17,3,0|2,56,1,1"},
    {1708, "2,17,5,0|2,42,1,0"},
    {1709, "2,66,2,1|2,66,2,1"},
    {1710, "2,17,4,0|2,41,2,1"},

    // Default file names.
    {1808, "Timeline Perspectives File"},

    // Printing suggestions of the Page Setup dialog.
    {1903, "> To print a chart 1 page in width:%d%%"},
    {1904, "> To print a chart 1 page in height:%d%%"},
    {1905, "> Keep the "},
    {1906, "> Change to the "},
    {1907, "portrait orientation."},
    {1908, "landscape orientation."},

    // File dialogs: 4200 + set (Open) and 4300 + set (Save) hold the title and
    // the default extension; 20 higher, the filter as description|pattern|...
    {4201, "Open Chart File|cht"},
    {4202, "Open Perspectives File|txt"},
    {4203, "Open Family File|ged"},
    // "%s": the patterns of the files that open as charts (kOpenChartPatterns).
    {4221, "Charts and hand-off files|%s|All files|*|"},
    {4222, "Perspectives File(*.tlp)|*.tlp|"},
    {4223, "Family File(*.ged;*.gramps)|*.ged;*.gramps|"},
    {4307, "Save Chart File|cht"},
    {4311, "Save Perspectives File|txt"},
    {4312, "Save Graphic File|bmp"},
    {4327, "Chart File(*.cht)|*.cht|"},
    {4331, "Perspectives File(*.tlp)|*.tlp|"},
    {4332,
     "Bitmap Formats(*.bmp;*.dib)|*.bmp;*.dib|Enhanced Metafile(*.emf)|*.emf|PNG "
     "Image(*.png)|*.png|"
     "SVG Drawing(*.svg)|*.svg|PDF Document(*.pdf)|*.pdf|"},

    // Value lists of the style popups, by style code.
    {4401, "None|1 pt|2 pt|3 pt|4 pt|5 pt|6 pt|7 pt"},
    {4402, "HL|1 pt|2 pt|3 pt|4 pt|5 pt"},
    {4403, "None|Left|Right|Top|Bottom"},
    {4404, "HL|1 pt|2 pt|None"},
    {4405, "Solid|Dotted|Dash-Dot|Dash-Dot-Dot"},
    {4406, "None|Open|Closed|Cross"},
    {4407, "90 Degree|Horizontal|Vertical"},
};

// Runs in the compiler for the assertion below, comparing each row with the one before it. Equal
// numbers fail as well as falling ones, so a second row 1305 would stop the build just as 1306
// before 1305 would.
constexpr bool isSorted() {
  for (size_t i = 1; i < std::size(kEntries); ++i)
    if (kEntries[i - 1].id >= kEntries[i].id) return false;
  return true;
}
// On an unsorted table the binary search could miss rows that are there, and the text would
// silently seem not to exist. This turns such a slip into a build error.
static_assert(isSorted(), "string table entries must be sorted by id");

}  // namespace

// The optional lets a caller tell a number without a row from a row whose text is empty.
std::optional<std::string> FindStringEntry(int id) {
  // Finds the first row whose number is not below id. For 1111 that is the row itself; for 1110 it
  // is also row 1111, and for anything above 4407 it is the end of the table.
  auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                             [](const Entry& e, int v) { return e.id < v; });
  // The end has to be tested first, since there is no row to read there. The second test rejects
  // the next higher row, as when 1110 lands on 1111.
  if (it == std::end(kEntries) || it->id != id) return std::nullopt;
  // The caller gets its own copy, which it may change freely, as StringField does.
  std::string s(it->text);
  // Caps the result at 511 bytes. The cut ignores field borders, so a longer list entry would lose
  // its last fields or end in the middle of one.
  if (s.size() > 511) s.resize(511);
  return s;
}

// Suits callers that can live with an empty text. The progress window, for example, shows just
// "..." for a number that has no row.
std::string StringEntry(int id) { return FindStringEntry(id).value_or(std::string()); }

// Base and index are simply added, so the base is the number before a group's first row when the
// index counts from 1: base 1500 and index 3 reach row 1503, the "RGB" preset.
std::optional<std::string> StringField(int base, int index, int n) {
  std::optional<std::string> entry = FindStringEntry(base + index);
  if (!entry) return std::nullopt;
  // The field functions are called below without naming a separator, so the bars become tabs
  // first. Only the '|' level is split: row 1402 falls into "4,72,2", "2,0,1st Line" and
  // "1,0,Other", and the commas inside each field are left for the caller.
  ReplaceChar(*entry, '|', '\t');
  // An empty string could not stand for a missing field, because real fields may be empty: row
  // 1003 has nothing between "Caption" and "Perspective Event". No value therefore means that
  // either the row or the field does not exist, which lets a caller step through fields until none
  // is left.
  if (!HasField(*entry, n)) return std::nullopt;
  return GetField(*entry, n);
}

}  // namespace q
