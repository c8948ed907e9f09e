// Alerts. Every alert text is string-table entry 1100 + n; its first
// characters choose the icon, the buttons and an optional label for the first
// button (kind, buttons, label, '|', text). The dialog itself is the Ui port's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ports.h"

namespace q {

// Identifiers of the buttons that end a message dialog.
enum MessageButton : int {
  kButtonOk = 1,  // also the relabelled first button ("Delete" ...)
  kButtonCancel = 2,
  kButtonSave = 6,
  kButtonDontSave = 7,
};

// Message numbers n (string entry 1100 + n). 10 and 12 have no entry.
enum MessageNumber : int {
  kMsgNewerVersion = 1,
  kMsgPictureMemory = 2,
  kMsgLowMemory = 3,
  kMsgSaveChanges = 4,  // the Save / Don't Save / Cancel dialog
  kMsgCannotOpen = 5,
  kMsgDeleteBox = 6,
  kMsgOverlap = 7,
  kMsgDiskFull = 8,
  kMsgCopyMemory = 9,
  kMsgNumberRange = 11,
  kMsgNoPrinter = 13,
  kMsgDeleteAllPerspectives = 14,
  kMsgSourceBox = 15,
  kMsgDirectLine = 16,
  kMsgFileNotFound = 17,
  kMsgNotChartFile = 18,
  kMsgExportMemory = 19,
  kMsgPrintFailed = 21,
  kMsgNotLaidOut = 22,      // a drag on a chart whose layout was refused; %s says why
  kMsgWriteFailed = 30,     // "%s": the file and the system's reason
  kMsgOpenRefused = 31,     // "%s": the file and the reason
  kMsgSaveTooLarge = 32,    // the file would pass what the reader takes
  kMsgLayoutTooLarge = 33,  // a layout would leave the chart's range
  kMsgPrintTooLarge = 34,   // more sheets than one job prints
  kMsgBitmapTooLarge = 40,  // the chart passes a bitmap file's size limit
  kMsgCopyTooLarge = 41,    // the chart passes the clipboard bitmap's size limit
};

// The entry decoded by its grammar, the placeholder still in the text. A
// missing entry gives an empty text, one button and icon 0.
MessageSpec DecodeMessage(int n);
// The grammar on any entry text (number and saveDialog are left unset).
MessageSpec DecodeMessageEntry(std::string entry);

// The message ready to show: decoded and its placeholder filled by the
// message's rule:
//  4: the current chart's file name with its extension ("Untitled" when the
//     chart has not been saved yet); the argument is not used;
//  6: "descendant" for Descendant and Enhanced Hourglass charts, "ancestor"
//     for Pedigree and Pedigree with Siblings, "" otherwise; no argument;
//  11: the two bounds (MessageBounds); without them the text stands as is;
//  others: `text` for a "%s"; without it the text stands as it is.
// The icon is 0 when the entry names none (the dialog keeps its last one).
MessageSpec PrepareMessage(int n, std::optional<std::string_view> text = std::nullopt);
MessageSpec PrepareMessageBounds(int n, int32_t lo, int32_t hi);

// Shows message n through the Ui port and returns the button that closed it
// (MessageButton). Only two-button messages need their answer tested.
int ShowMessage(int n);
int ShowMessage(int n, std::string_view text);
int ShowMessageBounds(int n, int32_t lo, int32_t hi);

struct FileFailure;
// "\"path\": reason." for messages 30 and 31.
std::string FileFailureText(const FileFailure& f);
// Message 8 when the disk is full, otherwise message 30 naming the file and
// the system's reason.
int ShowWriteFailure(const FileFailure& f);
// A message without an icon of its own takes the last one shown; this forgets it.
void ForgetLastMessageIcon();
std::string WriteFailureText(const FileFailure& f);

// The formatted text of message n as the dialog would show it, with '\n' for
// its line breaks (for stderr of the command line).
std::string MessageText(int n);
std::string MessageText(int n, std::string_view text);
std::string MessageTextBounds(int n, int32_t lo, int32_t hi);

// Fills a message text by the printf rules the entries use: "%s" takes the
// text, "%ld" / "%d" the numbers in order, "%%" is a percent sign; anything
// else after a '%' stays as written. The result is cut to 1023 bytes.
std::string FormatMessageText(std::string_view format, std::string_view text,
                              const int32_t* numbers = nullptr, int count = 0);

}  // namespace q
