// The program's command numbers by name. The numbers are kept: menus carry
// them, the program posts them to itself and the command line starts with
// them. Code compares and switches on Id(CommandId::...) and turns settings
// into commands (and back) through the runs below, never by arithmetic.
// What each command is (its item, key, handler and rules) is its row in the
// command table, tree/command_table.h.
#pragma once

namespace q {

enum class CommandId : int {
  None = 0,
  // The frame's own File menu (no chart open).
  FrameOpen = 91,
  FrameReturnToCompanion = 93,
  FrameExit = 94,
  // File.
  Open = 101,
  Close = 102,
  Save = 103,
  SaveCopy = 104,
  SaveGraphic = 105,
  GetInfo = 106,
  PageSetup = 108,
  Print = 109,
  ReturnToCompanion = 111,
  Exit = 112,
  NewChartFromFamily = 113,
  // Edit.
  Undo = 151,
  CopyChart = 152,
  PastePicture = 153,
  Center = 155,
  TopLeft = 156,
  EditFrame = 157,
  AddCaption = 158,
  // Tree: drag modes, layouts, dialogs, trimming, borders, shadows.
  DragSingle = 181,
  DragBranch = 182,
  DragGlobal = 183,
  DragGeneration = 184,
  DragGenerationPlus = 185,
  TopToBottom = 201,
  Waterfall = 202,
  LeftToRight = 203,
  Lines = 205,
  TreeFonts = 206,
  TreeColors = 207,
  Squeeze = 212,
  ShowSourcePerson = 213,
  TrimEach = 231,
  TrimByGeneration = 232,
  TrimJustify = 233,
  TrimUniform = 234,
  BorderNone = 251,
  BorderHairline = 253,
  Border1Point = 254,
  Border2Point = 255,
  ShadowNone = 261,
  Shadow1 = 263,
  Shadow2 = 264,
  Shadow3 = 265,
  Shadow4 = 266,
  Shadow5 = 267,
  Shadow6 = 268,
  Shadow7 = 269,
  // View.
  ZoomIn = 271,
  ZoomOut = 272,
  Zoom1 = 274,
  Zoom2 = 275,
  Zoom3 = 276,
  Zoom4 = 277,
  Zoom5 = 278,
  Zoom6 = 279,
  Zoom7 = 280,
  Zoom8 = 281,
  Zoom9 = 282,
  Zoom10 = 283,
  // Timeline.
  LegendGrid = 301,
  TimelineFonts = 302,
  TimelineColors = 303,
  OptimizeHeight = 309,
  SortBirth = 331,
  SortDeath = 332,
  SortAge = 333,
  SortLastName = 334,
  SortDescendants = 335,
  AddPerspective = 351,
  EditAllPerspectives = 352,
  DeleteAllPerspectives = 353,
  OpenPerspectiveSet = 354,
  SavePerspectiveSet = 355,
  CleanUpLeft = 357,
  CleanUpSplit = 358,
  Width1 = 361,
  Width2 = 362,
  Width3 = 363,
  Width4 = 364,
  Width5 = 365,
  WidthOther = 366,
  BarHeight8 = 381,
  BarHeight9 = 382,
  BarHeight10 = 383,
  BarHeight11 = 384,
  BarHeight12 = 385,
  BarHeightOther = 386,
  // Start commands of a new chart: layouts by kind, then the timeline's.
  StartTopToBottom = 601,
  StartWaterfall = 602,
  StartLeftToRight = 603,
  StartHourglass = 604,
  StartSiblings = 605,
  StartTimeline = 606,
  // Posted by the program itself.
  BuildOrOpen = 701,
  Home = 704,
  ZoomPopup = 713,
  SortPopup = 714,
  DragPopup = 715,
  // Window and help.
  Cascade = 901,
  Tile = 902,
  CloseAll = 903,
  Refresh = 2000,
  About = 40021,
  HelpContents = 40022,
  HelpSearch = 40023,
  UsingHelp = 40024,
};

constexpr int Id(CommandId c) { return static_cast<int>(c); }

// Commands that stand for consecutive values of one setting: `first` is the
// command of `firstValue`, the next command the next value.
struct CommandRun {
  CommandId first;
  int count;
  int firstValue;

  constexpr bool contains(int c) const { return c >= Id(first) && c < Id(first) + count; }
  // The value of command `c` (contains(c) holds).
  constexpr int value(int c) const { return c - Id(first) + firstValue; }
  // The command of value `v`, 0 when the run has none.
  constexpr int command(int v) const {
    return v >= firstValue && v < firstValue + count ? Id(first) + (v - firstValue) : 0;
  }
  constexpr int last() const { return Id(first) + count - 1; }
};

inline constexpr CommandRun kOrientationCommands{CommandId::TopToBottom, 3, 1};
inline constexpr CommandRun kStartCommands{CommandId::StartTopToBottom, 6, 1};
inline constexpr CommandRun kTreeStartCommands{CommandId::StartTopToBottom, 5, 1};
inline constexpr CommandRun kDragModeCommands{CommandId::DragSingle, 5, 1};
inline constexpr CommandRun kSortCommands{CommandId::SortBirth, 5, 1};  // the timeline's drag mode
inline constexpr CommandRun kTrimCommands{CommandId::TrimEach, 4, 1};
inline constexpr CommandRun kBorderWidthCommands{CommandId::BorderHairline, 3, 0};
inline constexpr CommandRun kShadowDepthCommands{CommandId::Shadow1, 7, 1};
inline constexpr CommandRun kZoomCommands{CommandId::Zoom1, 10, 1};
inline constexpr CommandRun kWidthCommands{CommandId::Width1, 5, 1};
inline constexpr CommandRun kBarHeightCommands{CommandId::BarHeight8, 5, 8};

// Border code -1 (none), 0 (hairline), 1, 2 and its command; 0 for others.
constexpr int BorderCommand(int code) {
  return code == -1 ? Id(CommandId::BorderNone) : kBorderWidthCommands.command(code);
}
constexpr bool IsBorderCommand(int c) {
  return c == Id(CommandId::BorderNone) || kBorderWidthCommands.contains(c);
}
constexpr int BorderCodeOf(int c) {
  return c == Id(CommandId::BorderNone) ? -1 : kBorderWidthCommands.value(c);
}
// Shadow depth 0..7 and its menu item.
constexpr int ShadowCommand(int depth) {
  return depth == 0 ? Id(CommandId::ShadowNone) : kShadowDepthCommands.command(depth);
}
constexpr bool IsShadowCommand(int c) {
  return c == Id(CommandId::ShadowNone) || kShadowDepthCommands.contains(c);
}
constexpr int ShadowDepthOf(int c) {
  return c == Id(CommandId::ShadowNone) ? 0 : kShadowDepthCommands.value(c);
}

}  // namespace q
