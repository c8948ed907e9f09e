/*
 * Turns a chart into a metafile, a bitmap file or clipboard data, and shows a message when that
 * fails. Bitmap and clipboard output share RenderChartDib, which returns a memory handle that its
 * caller must free. A metafile is drawn into an anonymous temporary file first and copied to its
 * target only once it is finished. The clipboard and the drawing surfaces come from replaceable
 * global objects.
 */
#include "print/export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "document/chart_doc.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/ports.h"
#include "render/render_pass.h"
#include "render/surface.h"

namespace q {
namespace {

// The quiet objects serve until others are set, so the accessors can return a reference at any
// time. Setting null brings them back. The pointers are not owned: an object set here must outlive
// its use.
Clipboard g_quietClipboard;
Clipboard* g_clipboard = nullptr;
ExportDevices g_quietDevices;
ExportDevices* g_devices = nullptr;

// "Error creating metafile", with the cause when a file operation failed.
void MetafileError(const FileFailure* why = nullptr) {
  MessageSpec m;
  m.icon = 'S';
  m.title = "Quorrel";
  m.text = "Error creating metafile";
  if (why && !why->reason.empty()) m.text += "\r" + WriteFailureText(*why);
  ui().showMessage(m);
}

// Copies an anonymous temporary file into the target through a temporary
// file beside it.
bool CopyToTarget(std::FILE* from, const std::string& target, FileFailure& why) {
  // The stream was last written to, so it must be flushed and rewound before it can be read.
  if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) {
    why.set("temporary file", errno);
    return false;
  }
  AtomicFile out(target);
  auto failed = [&] {
    why = out.failure();
    return false;
  };
  if (!out.open()) return failed();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (!out.write(buf, n)) return failed();
  if (std::ferror(from)) {
    why.set("temporary file", errno);
    return false;
  }
  // failed() returns false after copying the reason, so the result is true only when the commit
  // succeeded.
  return out.commit() || failed();
}

}  // namespace

Clipboard& clipboard() { return g_clipboard ? *g_clipboard : g_quietClipboard; }
void setClipboard(Clipboard* c) { g_clipboard = c; }
ExportDevices& exportDevices() { return g_devices ? *g_devices : g_quietDevices; }
void setExportDevices(ExportDevices* d) { g_devices = d; }

bool OpenClipboard() { return clipboard().open(); }
void CloseClipboard() { clipboard().close(); }
bool EmptyClipboard() { return clipboard().empty(); }

// The result ends in a zero byte. As OEM text, "a\rb" becomes the five bytes a, CR, LF, b, 0; an
// existing CR LF is not doubled.
std::vector<uint8_t> ClipboardTextBytes(uint32_t format, std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(static_cast<uint8_t>(text[i]));
    // OEM text breaks lines with CR LF; a bare CR gets its line feed.
    if (format == kClipboardOemText && text[i] == '\r' && i + 1 < text.size() &&
        text[i + 1] != '\n')
      out.push_back('\n');
  }
  out.push_back(0);
  return out;
}

bool SetClipboardText(uint32_t format, std::string_view text) {
  if (text.empty()) return false;
  return clipboard().setData(format, ClipboardTextBytes(format, text));
}

bool ExportImageTooLarge(Size size) {
  if (size.cx <= 0 || size.cy <= 0) return true;
  // Counted at four bytes a pixel and in 64 bits: 50000 by 50000 needs 10,000,000,000 bytes, which
  // would wrap in 32.
  return uint64_t(size.cx) * uint64_t(size.cy) * 4 > kMaxExportImageBytes;
}

bool IsMetafileName(std::string_view path) {
  FileSpec parts;
  if (!SplitPath(path, parts)) return false;
  std::string ext = parts.extension;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // non-ASCII bytes can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "emf";
}

int ExportMetafile(ChartDocRef doc, const std::string& path) {
  if (!doc) return kExportFailed;
  // A metafile keeps its frame in 32-bit hundredths of a millimetre.
  const Size frame = MetafilePassSize(doc);
  // A point is 1/72 inch and an inch is 2540 hundredths of a millimetre, so 720 points give 25400.
  // The product is taken in 64 bits because it can pass the 32-bit range before the division.
  if (int64_t{std::max(frame.cx, frame.cy)} * 2540 / 72 > INT32_MAX) {
    FileFailure why;
    why.set(path, "The chart is too large for a metafile");
    MetafileError(&why);
    return kExportFailed;
  }
  DrawContext* measure = ReferenceDC(doc);
  // The temporary file vanishes when closed, so each way out below closes it exactly once.
  std::FILE* temp = std::tmpfile();
  if (!temp || !measure) {
    if (temp) std::fclose(temp);
    MetafileError();
    return kExportFailed;
  }
  bool ok = false;
  {
    // The inner scope destroys the surface before the temporary file is read back and closed.
    std::unique_ptr<MetafileSurface> mf = exportDevices().createMetafile(temp, frame, *measure);
    if (mf) {
      DrawMetafilePass(doc, mf->context());
      ok = mf->finish();
    }
  }
  FileFailure why;
  if (!ok) why.set("temporary file", errno ? errno : EIO);
  ok = ok && CopyToTarget(temp, path, why);
  std::fclose(temp);
  if (!ok) {
    MetafileError(&why);
    return kExportFailed;
  }
  return kExportDone;
}

MemHandle RenderChartDib(ChartDocRef doc) {
  if (!doc) return 0;
  Size size = BitmapPassSize(doc);
  // Size is checked before a surface is created, so an oversized chart costs no pixel memory.
  if (ExportImageTooLarge(size) || !Dib24Bytes(size.cx, size.cy)) return 0;
  std::unique_ptr<BitmapSurface> bitmap = exportDevices().createBitmap(size);
  if (!bitmap) return 0;
  DrawBitmapPass(doc, bitmap->context());
  return BitmapToDib(bitmap->pixels());
}

// A chart whose bitmap would pass the limit is refused before anything is
// drawn, with a message that says so.
static bool BitmapFits(ChartDocRef doc, int message) {
  // A null document passes here; RenderChartDib then returns 0 and the caller reports the failure.
  if (!doc || !ExportImageTooLarge(BitmapPassSize(doc))) return true;
  ShowMessage(message);
  return false;
}

int ExportBitmap(ChartDocRef doc, const std::string& path) {
  if (!BitmapFits(doc, kMsgBitmapTooLarge)) return kExportFailed;
  MemHandle dib = RenderChartDib(doc);
  if (!dib) {
    ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }
  FileFailure why;
  int r = WriteDibFile(dib, path, &why);
  // Freed before the result is looked at, so success and failure both release it.
  MemFree(dib);
  if (r != kDibWritten) {
    // A failed write is the disk's or the folder's fault, not memory's.
    if (r == kDibWriteFailed)
      ShowWriteFailure(why);
    else
      ShowMessage(kMsgExportMemory);
    return kExportFailed;
  }
  return kExportDone;
}

int ExportGraphicFile(ChartDocRef doc, const std::string& path) {
  // The extension alone decides, in either case: "a.EMF" gives a metafile, and other names give a
  // bitmap.
  return IsMetafileName(path) ? ExportMetafile(doc, path) : ExportBitmap(doc, path);
}

int CopyChartToClipboard(ChartDocRef doc) {
  if (!BitmapFits(doc, kMsgCopyTooLarge)) return kExportFailed;
  MemHandle dib = RenderChartDib(doc);
  if (!dib) {
    ShowMessage(kMsgCopyMemory);
    return kExportFailed;
  }
  std::vector<uint8_t> bytes;
  if (const uint8_t* p = MemLock(dib)) {
    // The pixels are copied out so that the handle can be freed before the clipboard is opened.
    bytes.assign(p, p + MemSize(dib));
    MemUnlock(dib);
  }
  MemFree(dib);
  int result = kExportFailed;
  if (!bytes.empty() && OpenClipboard()) {
    // Emptied only once the new image is ready, so a failed rendering leaves the user's earlier
    // clipboard contents alone.
    EmptyClipboard();
    if (clipboard().setData(kClipboardDib, std::move(bytes))) {
      result = kExportDone;
    } else {
      ShowMessage(kMsgCopyMemory);
      EmptyClipboard();
    }
    CloseClipboard();
  } else {
    ShowMessage(kMsgCopyMemory);
  }
  return result;
}

}  // namespace q
