// The core's ports implemented on Qt.
#pragma once
#include "foundation/ports.h"
#include "render/font_table.h"

namespace q {

// Installed scalable families through QFontDatabase and fontconfig.
class QtFontCatalog : public FontCatalog {
 public:
  std::vector<std::string> families() override;
  std::string substituteFor(std::string_view windowsName) override;
  std::string defaultSans() override;
};

// INI files in the user's configuration folder.
class QtSettings : public Settings {
 public:
  std::string readString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view fallback) override;
  int readInt(std::string_view file, std::string_view section, std::string_view key,
              int fallback) override;
  void writeString(std::string_view file, std::string_view section, std::string_view key,
                   std::string_view value) override;
};

// Text conversion at the one boundary between record bytes and Qt strings.
}  // namespace q
