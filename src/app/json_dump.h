// The chart document as JSON, walked from the layout tables: header fields,
// the in-memory fields, the timeline header and every record of every list,
// keyed by field name. Reserved bytes have no name and are left out.
#pragma once
#include <string>
#include <string_view>

#include "document/chart_doc.h"

namespace q {

std::string DumpChartJson(ChartDocRef doc);
// Windows-1252 bytes as UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace q
