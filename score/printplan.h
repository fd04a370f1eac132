#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "score/scoredrawing.h"
#include "score/scoresettings.h"

namespace kv {

struct Song;

// A page as the print device gives it, in device units.
struct PageDevice {
    int32_t dpi = 600;
    int32_t width = 0, height = 0;     // the whole sheet
    int32_t border[4] = {0, 0, 0, 0};  // unprintable: left, top, right, bottom
};

// Raises every margin and the title and footer distances that fall inside
// the unprintable border to it. True when one moved (message 346).
bool FitMarginsToDevice(ScoreSettings& s, const PageDevice& device);

// The printed font height in device units: the size "Staves" sets, lowered
// only so that whole systems fill the page, never below that size when one
// system is taller than a page.
int32_t PrintFontHeight(const ScoreSettings& s, const PageDevice& device, int staves);

// What is printed: titles and footer, kept per window.
struct PrintTexts {
    std::string title1, title2, footer;
};

struct PrintLine {
    int32_t firstMeasure = 0;
    int32_t measures = 1;
    bool last = false;
};

// A piece of a system on one page: tracks firstTrack..endTrack - 1 of a
// line, their area's top at y. A system taller than a page goes on over the
// next pages, breaking between tracks.
struct PageSlice {
    int line = 0;
    int firstTrack = 0, endTrack = 0;
    int32_t y = 0;
};

// One print job: the tracks and their clefs, the page geometry, the lines
// and how they fall on pages.
struct PrintPlan {
    std::vector<int> tracks;
    std::vector<int> clefModes;
    PageDevice device;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // printable area, device units
    int32_t titleY = 0, footerY = 0;
    int32_t ascent = 0;
    int32_t endLimit = 0;
    std::vector<PrintLine> lines;
    std::vector<std::vector<PageSlice>> pages;

    // The last line laid out for drawing: a tall system spans several
    // pages, which draw its tracks from one layout.
    mutable int cachedLine = -1;
    mutable std::vector<std::unique_ptr<ScoreLayout>> cached;
};

// Print preparation: counts staves, sizes the font, breaks the measures
// from firstMeasure into lines and the lines into pages. The drawer must
// draw with metrics measured at plan.ascent (see PrintFontHeight).
// progress hears after each line; when it cancels the plan has no pages.
struct PrintProgress {
    virtual ~PrintProgress() = default;
    // The pages begun so far and the measures done of those printed;
    // false: cancel.
    virtual bool Page(int page, int32_t measuresDone, int32_t measures) = 0;
};
void PlanPages(PrintPlan& plan, const Song& song, const ScoreSettings& s, const ScoreMetrics& metrics,
               const ScoreDrawer& drawer, int32_t firstMeasure, int32_t measures, PrintProgress* progress);

// Draws page n (0-based) of a plan: its systems, titles and footer.
void DrawPage(const PrintPlan& plan, int n, const Song& song, const ScoreSettings& s, const PrintTexts& texts,
              const ScoreMetrics& metrics, ScoreDrawer& drawer, ScorePainter& painter);

}  // namespace kv
