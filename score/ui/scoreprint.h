#pragma once

#include <QPagedPaintDevice>

#include "score/scorepdf.h"

namespace kv {

// Prints a score on a paged device whose painter draws from the sheet's
// top-left corner: the PDF writer, a printer in full-page mode, a preview.
// border: the device's unprintable border (left, top, right, bottom) in
// its units. Returns the pages printed; messages as WriteScorePdf.
ScorePdfResult PrintScore(QPagedPaintDevice& device, int32_t dpi, const int32_t border[4], const Song& song,
                          const ScorePdfRequest& request);

}  // namespace kv
