/*
 * Prepares a print in a fixed order, because each step needs the one before. First the margins are
 * fitted to the device, since the font height depends on them. Then the staves are counted and the
 * ascent is sized from them. The music font is then measured at that ascent, and finally the pages
 * are planned with a drawer that uses those metrics.
 */
#include "score/printprepare.h"

#include <algorithm>

#include "score/engraving.h"
#include "score/glyphs.h"
#include "score/scoredrawing.h"
#include "song/song.h"

namespace kv {

bool PreparePrint(const Song& song, const ScorePdfRequest& request, const PageDevice& device,
                  const std::function<ScorePainter&(int32_t ascent)>& measuring, PrintProgress* progress,
                  PreparedPrint& out)
{
    out = PreparedPrint();
    out.settings = request.settings;
    PrintPlan& plan = out.plan;
    plan.tracks = request.tracks;
    plan.clefModes = request.clefModes;
    // Tracks the request gives no clef for print as grand staves.
    plan.clefModes.resize(plan.tracks.size(), kGrandStaff);
    plan.device = device;
    if (FitMarginsToDevice(out.settings, plan.device))
        out.messages.push_back(346);
    int staves = 0;
    for (int mode : plan.clefModes)
        staves += StavesOf(mode);
    // The ascent is half the font height, at least 8 device units.
    plan.ascent = std::max(PrintFontHeight(out.settings, plan.device, staves) / 2, 8);
    for (int t : plan.tracks)
        plan.endLimit = std::max(plan.endLimit, song.tracks[t].length);
    ScorePainter& painter = measuring(plan.ascent);
    out.metrics = MeasureMetrics(painter, plan.ascent);
    out.metrics.engraving = ReadEngravingFile(request.fontMetadata);
    const ScoreDrawer drawer(painter, out.metrics, out.settings, song);
    PlanPages(plan, song, out.settings, out.metrics, drawer, request.firstMeasure, request.measures,
              progress);
    // Also false after a cancel, since PlanPages then leaves no pages.
    return !plan.pages.empty();
}

}  // namespace kv
