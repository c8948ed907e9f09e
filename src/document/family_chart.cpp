/*
 * Turns a family model into hand-off bytes in memory, runs them through the shared chart build,
 * and composes the window title.
 */
#include "document/family_chart.h"

#include <filesystem>

#include "foundation/ports.h"

namespace q {

bool BuildFamilyChartDocument(const family::FamilyModel& model, const family::ChartOptions& options,
                              ChartBuild& out, family::BuildReport& report) {
  // Cleared first, so a failure below leaves no earlier result in `out`.
  out = ChartBuild{};
  std::string error;
  const std::string bytes = family::BuildHandoffBytes(model, options, report, error);
  // Empty bytes signal failure; `error` then holds the reason shown.
  if (bytes.empty()) {
    MessageSpec m;
    m.icon = 'S';
    m.text = family::ToWindows1252(model.fileName + ": " + error);
    ui().showMessage(m);
    return false;
  }
  const PictureFit fit = options.pictures ? kFamilyPictureFit : PictureFit{};
  return BuildChartFromHandoffBytes(bytes, model.fileName, fit, out);
}

std::string FamilyChartTitle(const family::FamilyModel& model, int32_t root) {
  std::string file = std::filesystem::path(model.fileName).filename().string();
  // With 3 people, roots 0 to 2 are valid; -1 or 3 gives the file name alone.
  if (root < 0 || static_cast<size_t>(root) >= model.people.size()) return file;
  return family::DisplayName(model.people[static_cast<size_t>(root)]) + " - " + file;
}

}  // namespace q
