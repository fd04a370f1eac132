#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "score/printplan.h"
#include "score/scoremetrics.h"
#include "score/scorepdf.h"
#include "score/scoresettings.h"

namespace kv {

class ScorePainter;

// A print prepared for a device's page: the settings printed with (margins
// moved out of the unprintable border), the metrics measured from the
// device's fonts, the lines and pages, and the messages raised.
struct PreparedPrint {
    ScoreSettings settings;
    ScoreMetrics metrics;
    PrintPlan plan;
    std::vector<int> messages;
};

// The preparation paper and PDF share: margins fitted to the device (346),
// the font sized for the staves, the measures broken into lines and pages.
// measuring gives the painter that measures with the music font at an
// ascent; it must outlive the metrics. progress may cancel, leaving no
// pages. False when nothing can be printed.
bool PreparePrint(const Song& song, const ScorePdfRequest& request, const PageDevice& device,
                  const std::function<ScorePainter&(int32_t ascent)>& measuring, PrintProgress* progress,
                  PreparedPrint& out);

}  // namespace kv
