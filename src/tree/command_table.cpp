/*
 * Holds one constant row per command: its id, the layer that carries it out, and, where it has
 * them, its menu bars, label, keys and two rules. The rules compute from a CommandState whether
 * the item is enabled and which command of its group is marked. FindCommand indexes the rows by
 * id, and IsCommandOfLayer builds on it so that a dispatcher such as ChartCommand can accept just
 * its own commands. Moving a row to another layer therefore changes who handles the command.
 */
#include "tree/command_table.h"

#include <string>
#include <unordered_map>

#include "document/preferences.h"
#include "document/records.h"
#include "foundation/memory.h"
#include "foundation/record_list.h"
#include "tree/start_commands.h"
#include "tree/undo.h"

namespace q {
namespace {

using C = CommandId;
using L = CommandLayer;

// The zoom the menus show: a stored level out of range counts as 1:1 (the
// menu state repairs it so).
int shownZoom(ChartDocRef d) {
  const int z = d.zoom();
  // A stored 0 or 11 is shown as 1, while 10 is kept. The document's own value is not changed
  // here.
  return z < 1 || z > 10 ? 1 : z;
}

// Enabled rules.
bool canUndo(const CommandState& s) {
  std::string text;
  // Only the result counts; the text that UndoMenuText fills in is dropped. The answer changes
  // with the undo record, so the menus need a refresh after that record is replaced or cleared.
  return UndoMenuText(s.doc, text) != 0;
}
bool clipboardHasImage(const CommandState& s) { return s.clipboardHasImage; }
// Hourglasses and sibling charts have no waterfall layout.
bool waterfallLayout(const CommandState& s) {
  const uint16_t kind = s.doc.chartKind();
  return kind != kEnhancedHourglass && kind != kPedigreeWithSiblings;
}
// The trimming and Squeeze each layout allows; a chart of no kind yet
// leaves them to their layer.
bool treeRule(const CommandState& s, bool (*rule)(int orientation, uint16_t kind)) {
  const uint16_t kind = s.doc.chartKind();
  // The rule is asked last. The timeline bar or a chart of no kind gives true without calling it,
  // so the rules below can count on a chart kind being set. They are passed as plain function
  // pointers, to which a lambda converts only while it captures nothing.
  return s.timelineBar || kind == kNoChartKind || rule(s.doc.orientation(), kind);
}
bool trimEach(const CommandState& s) {
  // Refused only for an Enhanced Hourglass laid out left to right; the same kind in another
  // orientation passes, and so do other kinds laid out left to right.
  return treeRule(
      s, [](int o, uint16_t kind) { return o != kLeftToRight || kind != kEnhancedHourglass; });
}
bool trimByGeneration(const CommandState& s) {
  // The orientation alone decides, whatever the kind, which is why the second parameter has no
  // name.
  return treeRule(s, [](int o, uint16_t) { return o != kTopToBottom; });
}
bool trimJustifyOrUniform(const CommandState& s) {
  // With top-to-bottom and left-to-right ruled out, waterfall is the one named orientation that
  // still allows Justify and Uniform.
  return treeRule(s, [](int o, uint16_t) { return o != kTopToBottom && o != kLeftToRight; });
}
bool squeeze(const CommandState& s) {
  // Of the three named orientations left-to-right alone passes, so in none of them does a tree of
  // a known kind offer Squeeze together with Justify or Uniform.
  return treeRule(s, [](int o, uint16_t) { return o != kTopToBottom && o != kWaterfall; });
}
bool hasPerspectives(const CommandState& s) {
  // Deleting all perspectives leaves an empty list and not a null one, so having a list is not
  // enough; its occupied records must be counted too.
  return s.doc.events() && ListOccupied(s.doc.events()) > 0;
}
// Compares with kTimeline alone and not through IsTimelineKind, so another timeline kind would
// keep the item enabled.
bool descendantsSort(const CommandState& s) { return s.doc.chartKind() != kTimeline; }
// Zoom In ends at level 1 and Zoom Out at level 10. A stored 0 counts as 1, which disables Zoom In
// and leaves Zoom Out enabled.
bool zoomIn(const CommandState& s) { return shownZoom(s.doc) != 1; }
bool zoomOut(const CommandState& s) { return shownZoom(s.doc) != 10; }

// Mark rules.
int orientationMark(const CommandState& s) {
  if (s.doc.chartKind() == kNoChartKind) return kKeepMarks;
  // These command tables work both ways: value() gives the number the dispatcher stores, and
  // command() finds the menu item again from it. The mark so follows the document, with no
  // separate note of the last choice.
  return kOrientationCommands.command(s.doc.orientation());
}
// A stored drag mode out of range is marked nowhere.
int dragMark(const CommandState& s) { return kDragModeCommands.command(s.doc.dragMode()); }
int trimMark(const CommandState& s) { return kTrimCommands.command(s.doc.trimMode()); }
// Reads the preferences and not the document. setBorders writes the code to both, so the mark
// shows the code last stored in the preferences, whichever chart it was set in.
int borderMark(const CommandState&) { return BorderCommand(prefs().fields().borderWidth()); }
// A timeline's bars keep their own depth; trees share the one of the preferences.
int shadowMark(const CommandState& s) {
  if (!s.timelineBar) return ShadowCommand(prefs().fields().shadowDepth());
  // The guard keeps the block locked until the function returns, which covers the read through th
  // below. When th is false there is no header to read, and depth 0 is looked up instead.
  MemLockGuard lock(s.doc.timeline());
  TimelineHeader th(lock.bytes());
  return ShadowCommand(th ? static_cast<int>(th.barShadowDepth()) : 0);
}
int barHeightMark(const CommandState& s) {
  // The height comes from the header, so one typed through SetTimelineBarHeight is looked up like
  // a menu choice. Without a header, height 0 is looked up.
  MemLockGuard lock(s.doc.timeline());
  TimelineHeader th(lock.bytes());
  return kBarHeightCommands.command(th ? static_cast<int>(th.barHeight()) : 0);
}
// Going through shownZoom makes a stored level out of range mark 1:1, in step with the Zoom In and
// Zoom Out rules.
int zoomMark(const CommandState& s) { return kZoomCommands.command(shownZoom(s.doc)); }

// clang-format off
constexpr CommandInfo kTable[] = {
    // The frame's own File menu.
    {C::FrameOpen, L::Frame, kFrameBar, "&Open...", "Ctrl+O"},
    {C::FrameReturnToCompanion, L::Frame, kFrameBar, "&Return To Tamsel"},
    {C::FrameExit, L::Frame, kFrameBar, "E&xit", "Ctrl+Q"},
    // File.
    {C::Open, L::Frame, kChartBars, "&Open...", "Ctrl+O"},
    // Desktop programs close a document window with either key.
    {C::Close, L::Frame, kChartBars, "&Close", "Ctrl+W; Ctrl+F4"},
    {C::Save, L::ChartWindow, kChartBars, "&Save", "Ctrl+S"},
    {C::SaveCopy, L::ChartWindow, kChartBars, "Save a &Copy..."},
    {C::SaveGraphic, L::Frame, kChartBars, "Save Graphic &File..."},
    {C::GetInfo, L::View, kChartBars, "&Get Info...", "Ctrl+I"},
    {C::PageSetup, L::ChartWindow, kChartBars, "Page Set&up..."},
    {C::Print, L::ChartWindow, kChartBars, "&Print...", "Ctrl+P"},
    {C::ReturnToCompanion, L::Frame, kChartBars, "&Return To Tamsel"},
    {C::Exit, L::Frame, kChartBars, "E&xit", "Ctrl+Q"},
    {C::NewChartFromFamily, L::Frame, kAllBars, "&New Chart from Family File...", "Ctrl+N"},
    // Edit.
    {C::Undo, L::Chart, kChartBars, "&Undo", "Ctrl+Z", canUndo},
    {C::CopyChart, L::Frame, kChartBars, "&Copy Chart", "Ctrl+C"},
    {C::PastePicture, L::ChartWindow, kChartBars, "&Paste Picture", "Ctrl+V", clipboardHasImage},
    {C::Center, L::Chart, kChartBars, "C&enter", "Ctrl+E"},
    {C::TopLeft, L::Chart, kChartBars, "&Top Left", "Ctrl+D"},
    {C::EditFrame, L::View, kChartBars, "&Frame...", "Ctrl+M"},
    {C::AddCaption, L::View, kChartBars, "Add Ca&ption...", "Ctrl+A"},
    // Tree.
    {C::DragSingle, L::Chart, kTreeBar, "&Single", nullptr, nullptr, dragMark},
    {C::DragBranch, L::Chart, kTreeBar, "&Branch", nullptr, nullptr, dragMark},
    {C::DragGlobal, L::Chart, kTreeBar, "G&lobal", nullptr, nullptr, dragMark},
    {C::DragGeneration, L::Chart, kTreeBar, "&Generation", nullptr, nullptr, dragMark},
    {C::DragGenerationPlus, L::Chart, kTreeBar, "Generation&+", nullptr, nullptr, dragMark},
    {C::TopToBottom, L::Chart, kTreeBar, "&Top-To-Bottom", "Ctrl+T", nullptr, orientationMark},
    {C::Waterfall, L::Chart, kTreeBar, "&Waterfall", nullptr, waterfallLayout, orientationMark},
    {C::LeftToRight, L::Chart, kTreeBar, "&Left-To-Right", "Ctrl+L", nullptr, orientationMark},
    {C::Lines, L::View, kTreeBar, "L&ines..."},
    {C::TreeFonts, L::View, kTreeBar, "&Fonts...", "Ctrl+F"},
    {C::TreeColors, L::View, kTreeBar, "&Colors...", "Ctrl+K"},
    {C::Squeeze, L::Chart, kTreeBar, "&Squeeze", "Ctrl+G", squeeze},
    {C::ShowSourcePerson, L::Chart, kTreeBar, "Show Source &Person", "Ctrl+H"},
    {C::TrimEach, L::Chart, kTreeBar, "&Each", nullptr, trimEach, trimMark},
    {C::TrimByGeneration, L::Chart, kTreeBar, "By &Generation", nullptr, trimByGeneration, trimMark},
    {C::TrimJustify, L::Chart, kTreeBar, "&Justify", nullptr, trimJustifyOrUniform, trimMark},
    {C::TrimUniform, L::Chart, kTreeBar, "&Uniform", nullptr, trimJustifyOrUniform, trimMark},
    {C::BorderNone, L::Chart, kTreeBar, "&None", nullptr, nullptr, borderMark},
    {C::BorderHairline, L::Chart, kTreeBar, "&Hairline", nullptr, nullptr, borderMark},
    {C::Border1Point, L::Chart, kTreeBar, "&1 Point", nullptr, nullptr, borderMark},
    {C::Border2Point, L::Chart, kTreeBar, "&2 Point", nullptr, nullptr, borderMark},
    {C::ShadowNone, L::Chart, kChartBars, "&0", nullptr, nullptr, shadowMark, "&None"},
    {C::Shadow1, L::Chart, kChartBars, "&1", nullptr, nullptr, shadowMark},
    {C::Shadow2, L::Chart, kChartBars, "&2", nullptr, nullptr, shadowMark},
    {C::Shadow3, L::Chart, kChartBars, "&3", nullptr, nullptr, shadowMark},
    {C::Shadow4, L::Chart, kChartBars, "&4", nullptr, nullptr, shadowMark},
    {C::Shadow5, L::Chart, kChartBars, "&5", nullptr, nullptr, shadowMark},
    {C::Shadow6, L::Chart, kChartBars, "&6", nullptr, nullptr, shadowMark},
    {C::Shadow7, L::Chart, kChartBars, "&7", nullptr, nullptr, shadowMark},
    // View.
    {C::ZoomIn, L::View, kChartBars, "Zoom &In", "Ctrl+[", zoomIn},
    {C::ZoomOut, L::View, kChartBars, "Zoom &Out", "Ctrl+]", zoomOut},
    {C::Zoom1, L::View, kChartBars, "&1:1", "Ctrl+1", nullptr, zoomMark},
    {C::Zoom2, L::View, kChartBars, "&2:1", "Ctrl+2", nullptr, zoomMark},
    {C::Zoom3, L::View, kChartBars, "&3:1", "Ctrl+3", nullptr, zoomMark},
    {C::Zoom4, L::View, kChartBars, "&4:1", "Ctrl+4", nullptr, zoomMark},
    {C::Zoom5, L::View, kChartBars, "&5:1", "Ctrl+5", nullptr, zoomMark},
    {C::Zoom6, L::View, kChartBars, "&6:1", "Ctrl+6", nullptr, zoomMark},
    {C::Zoom7, L::View, kChartBars, "&7:1", "Ctrl+7", nullptr, zoomMark},
    {C::Zoom8, L::View, kChartBars, "&8:1", "Ctrl+8", nullptr, zoomMark},
    {C::Zoom9, L::View, kChartBars, "&9:1", "Ctrl+9", nullptr, zoomMark},
    {C::Zoom10, L::View, kChartBars, "1&0:1", "Ctrl+0", nullptr, zoomMark},
    // Timeline.
    {C::LegendGrid, L::View, kTimelineBar, "&Legend/Grid..."},
    {C::TimelineFonts, L::View, kTimelineBar, "&Fonts..."},
    {C::TimelineColors, L::View, kTimelineBar, "&Colors..."},
    {C::OptimizeHeight, L::Chart, kTimelineBar, "&Optimize Height", "Ctrl+F5"},
    {C::SortBirth, L::Chart, kTimelineBar, "&Birth Date"},
    {C::SortDeath, L::Chart, kTimelineBar, "&Death Date"},
    {C::SortAge, L::Chart, kTimelineBar, "&Age"},
    {C::SortLastName, L::Chart, kTimelineBar, "&Last Name"},
    {C::SortDescendants, L::Chart, kTimelineBar, "D&escendants", nullptr, descendantsSort},
    {C::AddPerspective, L::View, kTimelineBar, "&Add One..."},
    {C::EditAllPerspectives, L::View, kTimelineBar, "&Edit All...", nullptr, hasPerspectives},
    {C::DeleteAllPerspectives, L::Chart, kTimelineBar, "&Delete All...", nullptr, hasPerspectives},
    {C::OpenPerspectiveSet, L::View, kTimelineBar, "&Open Set..."},
    {C::SavePerspectiveSet, L::View, kTimelineBar, "&Save Set...", nullptr, hasPerspectives},
    {C::CleanUpLeft, L::View, kTimelineBar, "&Left"},
    {C::CleanUpSplit, L::View, kTimelineBar, "&Split"},
    {C::Width1, L::Chart, kTimelineBar, "&1"},
    {C::Width2, L::Chart, kTimelineBar, "&2"},
    {C::Width3, L::Chart, kTimelineBar, "&3"},
    {C::Width4, L::Chart, kTimelineBar, "&4"},
    {C::Width5, L::Chart, kTimelineBar, "&5"},
    {C::WidthOther, L::View, kTimelineBar, "&Other..."},
    {C::BarHeight8, L::Chart, kTimelineBar, "&8", nullptr, nullptr, barHeightMark},
    {C::BarHeight9, L::Chart, kTimelineBar, "&9", nullptr, nullptr, barHeightMark},
    {C::BarHeight10, L::Chart, kTimelineBar, "1&0", nullptr, nullptr, barHeightMark},
    {C::BarHeight11, L::Chart, kTimelineBar, "1&1", nullptr, nullptr, barHeightMark},
    {C::BarHeight12, L::Chart, kTimelineBar, "1&2", nullptr, nullptr, barHeightMark},
    {C::BarHeightOther, L::View, kTimelineBar, "&Other..."},
    // Posted once a new chart is built.
    {C::StartTopToBottom, L::Start},
    {C::StartWaterfall, L::Start},
    {C::StartLeftToRight, L::Start},
    {C::StartHourglass, L::Start},
    {C::StartSiblings, L::Start},
    {C::StartTimeline, L::Start},
    // Posted by the program itself, or keys without an item.
    {C::BuildOrOpen, L::Frame},
    {C::Home, L::Chart, kTreeBar, nullptr, "Home"},
    {C::ZoomPopup, L::View},
    {C::SortPopup, L::View},
    {C::DragPopup, L::View},
    // Window.
    {C::Cascade, L::Frame, kChartBars, "&Cascade"},
    {C::Tile, L::Frame, kChartBars, "&Tile"},
    {C::CloseAll, L::Frame, kChartBars, "Close &All"},
    {C::Refresh, L::Chart, kChartBars, "&Refresh", "F5"},
    // Help.
    {C::About, L::Frame, kAllBars, "&About Quorrel..."},
    {C::HelpContents, L::Frame, kAllBars, "&Contents...", "F1"},
    {C::HelpSearch, L::Frame, kAllBars, "&Search For Help..."},
    {C::UsingHelp, L::Frame, kAllBars, "&Using Help..."},
};
// clang-format on

}  // namespace

// The span refers to the constant table itself, in row order and without a copy, so it stays valid
// as long as the program runs.
std::span<const CommandInfo> CommandTable() { return kTable; }

const CommandInfo* FindCommand(int id) {
  // The index is built on the first call and only searched afterwards. C++ runs this
  // initialisation once, even when several threads arrive together.
  static const std::unordered_map<int, const CommandInfo*> index = [] {
    std::unordered_map<int, const CommandInfo*> m;
    // The row must be taken by reference: the address of a copy would be dead after its turn of
    // the loop. emplace does not replace an entry, so if two rows shared an id, the earlier one
    // would be found.
    for (const CommandInfo& row : kTable) m.emplace(Id(row.id), &row);
    return m;
  }();
  auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

bool IsCommandOfLayer(int id, CommandLayer layer) {
  const CommandInfo* row = FindCommand(id);
  // An unknown id has no row and gives false for every layer, which is how ChartCommand comes to
  // return 0 for it.
  return row && row->layer == layer;
}

}  // namespace q
