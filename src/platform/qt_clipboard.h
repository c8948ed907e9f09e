// The clipboard port on the system clipboard: a DIB goes as an image, text
// as plain text.
#pragma once
#include "print/export.h"

namespace q {

class QtClipboard : public Clipboard {
 public:
  bool open() override;
  bool empty() override;
  bool setData(uint32_t format, std::vector<uint8_t> bytes) override;
  // A DIB from the clipboard's image (24-bit); no text is read back.
  std::vector<uint8_t> data(uint32_t format) override;
};

// Installs one QtClipboard as the program's clipboard.
void InstallQtClipboard();

}  // namespace q
