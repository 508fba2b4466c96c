#pragma once
// `zwimage info` of a small, well-formed PNG file without the graphical half
// of the image library. The file must keep every rule that Qt's PNG reader
// (the library's raster bridge, which reads PNG files first) holds files to,
// so that the bridge would read it; the library's own decoder then gives the
// same pixel alpha, which is all the report depends on. Any other file is
// left to the image object.
#include "InfoReport.h"

#include <optional>

namespace QuickPngInfo {

// The report of the file, or none when the image object must read it.
std::optional<InfoReport> read(const QString& path, bool bridgeEnabled);

} // namespace QuickPngInfo
