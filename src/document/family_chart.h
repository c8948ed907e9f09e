// A chart made from a family file: the builder's hand-off rows through the
// same build as a hand-off file, with the pictures fitted to the chart.
#pragma once
#include <string>

#include "document/build_doc.h"
#include "family/chart_builder.h"

namespace q {

// Family photographs are often thousands of pixels a side: on the chart
// they stand 144 points on their longer side and keep at most 600 pixels.
constexpr PictureFit kFamilyPictureFit{144, 600};

// Builds the chart into a new document, as BuildOrOpenChartDocument does
// for a hand-off file (messages through the Ui port); `report` tells what
// the user should hear once it is built.
bool BuildFamilyChartDocument(const family::FamilyModel& model, const family::ChartOptions& options,
                              ChartBuild& out, family::BuildReport& report);

// "Root Name - file.ged", in UTF-8, for the chart's window.
std::string FamilyChartTitle(const family::FamilyModel& model, int32_t root);

}  // namespace q
