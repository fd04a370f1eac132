/*
 * Plans and draws a printed score on a device page, working in device units throughout.
 * FitMarginsToDevice and PrintFontHeight adjust the settings and size the font before planning.
 * PlanPages converts the margins, then breaks the measures into lines: each candidate line is laid
 * out for every printed track, and it keeps the bars that lie inside the width. PlaceSystem stacks
 * each line's system onto pages, splitting a system taller than a page between its tracks.
 * DrawPage relies on the lines and slices PlanPages recorded. It lays the slice's line out again,
 * keeping the last line in the plan's mutable cache, then justifies it and draws headers, staves,
 * symbols, bracket, titles and footer.
 */
#include "score/printplan.h"

#include <algorithm>
#include <memory>

#include "score/scoretext.h"
#include "song/song.h"

namespace kv {

namespace {

// Converts at 2540 hundredths of a millimetre per inch, truncating; e.g. 1000 (10 mm) at 600 dpi
// gives 600000 / 2540 = 236.
int32_t ToDevice(int32_t hundredthsMm, int32_t dpi)
{
    return int32_t(int64_t(hundredthsMm) * dpi / 2540);
}

// The border in hundredths of a millimetre, rounded up so that a margin
// raised to it lies outside it.
int32_t FromDevice(int32_t units, int32_t dpi)
{
    // E.g. 236 dots at 600 dpi gives (599440 + 599) / 600 = 1000, and ToDevice(1000) is 236 again;
    // a dpi of 0 yields 0 instead of dividing.
    return dpi > 0 ? int32_t((int64_t(units) * 2540 + dpi - 1) / dpi) : 0;
}

// Lays the same measures for every printed track, one layout per entry of plan.tracks in the same
// order. AlignColumns runs only after all of them are laid, so bars line up across the staves.
std::vector<std::unique_ptr<ScoreLayout>> LayLine(const PrintPlan& plan, const Song& song,
                                                  const ScoreSettings& s, const ScoreMetrics& m,
                                                  int32_t first, int32_t measures, int32_t minWidth,
                                                  bool spread)
{
    std::vector<std::unique_ptr<ScoreLayout>> layouts;
    std::vector<ScoreLayout*> all;
    for (size_t k = 0; k < plan.tracks.size(); ++k) {
        auto l = std::make_unique<ScoreLayout>();
        l->SetRange(first, measures);
        l->SetClefMode(plan.clefModes[k]);
        l->SetMinimumWidth(minWidth, spread);
        l->SetEndLimit(plan.endLimit);
        l->Lay(song, plan.tracks[k], s, m);
        all.push_back(l.get());
        layouts.push_back(std::move(l));
    }
    AlignColumns(all);
    return layouts;
}

}  // namespace

bool FitMarginsToDevice(ScoreSettings& s, const PageDevice& d)
{
    bool moved = false;
    auto raise = [&](int32_t& value, int32_t border) {
        const int32_t least = FromDevice(border, d.dpi);
        if (value < least) {
            value = least;
            moved = true;
        }
    };
    raise(s.left, d.border[0]);
    raise(s.top, d.border[1]);
    raise(s.right, d.border[2]);
    raise(s.bottom, d.border[3]);
    // Title and footer distances are measured from the top and bottom edges, so they are raised to
    // the top and bottom borders.
    raise(s.title, d.border[1]);
    raise(s.footer, d.border[3]);
    return moved;
}

int32_t PrintFontHeight(const ScoreSettings& s, const PageDevice& d, int staves)
{
    // a is the ascent for the requested staff count, with s.staves clamped to 1..64; e.g. 600 dpi
    // and 10 staves give 5400 / 20 = 270.
    const int32_t a = std::max<int32_t>(d.dpi * 9 / (2 * std::clamp(s.staves, 1, 64)), 1);
    // c is a system's height in ascents: 2 per staff (TrackHeight) plus the 1 that PlaceSystem
    // adds below.
    const int64_t c = 2 * int64_t(std::max(staves, 1)) + 1;
    const int32_t top = ToDevice(s.top, d.dpi);
    const int64_t printable = int64_t(d.height) - top - ToDevice(s.bottom, d.dpi);
    // When the printable area is empty, or one system at this size is taller than it, the
    // requested size is kept.
    if (printable <= 0 || a * c > printable)
        return 2 * a;
    // systems is ceil((height - top) / (a * c)); the ascent returned as half the height is then
    // printable / (c * systems), so that many systems fill the area. E.g. height 6600, top and
    // bottom 300, a 270, c 21: systems 2, result 12000 / 42 = 285.
    const int64_t systems = std::max<int64_t>((d.height + a * c - top - 1) / (a * c), 1);
    return int32_t(std::max<int64_t>(2 * printable / (c * systems), 2));
}

namespace {

// Puts a line's system below the last one, on a new page when it does not
// fit; a system taller than a page breaks between its tracks.
void PlaceSystem(PrintPlan& plan, int line, int32_t& y)
{
    // height includes one ascent of space, added below the system once it is placed.
    const int32_t A = plan.ascent;
    if (plan.pages.empty())
        plan.pages.emplace_back();
    int32_t height = A;
    for (int mode : plan.clefModes)
        height += TrackHeight(mode, A);
    // A new page starts only when the page already holds something, so a system taller than a page
    // begins at the current top instead of leaving a blank page.
    if (y + height > plan.bottom && y > plan.top) {
        plan.pages.emplace_back();
        y = plan.top;
    }
    PageSlice slice{line, 0, 0, y};
    for (int k = 0; k < int(plan.tracks.size()); ++k) {
        const int32_t h = TrackHeight(plan.clefModes[size_t(k)], A);
        // Breaks before track k when it and the trailing space overflow, but never before the
        // slice's first track, so each slice holds at least one track even if that track
        // overflows.
        if (y + h + A > plan.bottom && k > slice.firstTrack) {
            slice.endTrack = k;
            plan.pages.back().push_back(slice);
            plan.pages.emplace_back();
            y = plan.top;
            slice = PageSlice{line, k, k, y};
        }
        y += h;
    }
    slice.endTrack = int(plan.tracks.size());
    plan.pages.back().push_back(slice);
    y += A;
}

}  // namespace

void PlanPages(PrintPlan& plan, const Song& song, const ScoreSettings& s, const ScoreMetrics& m,
               const ScoreDrawer& drawer, int32_t firstMeasure, int32_t measures, PrintProgress* progress)
{
    const PageDevice& d = plan.device;
    plan.left = ToDevice(s.left, d.dpi);
    plan.right = d.width - ToDevice(s.right, d.dpi);
    plan.top = ToDevice(s.top, d.dpi);
    plan.bottom = d.height - ToDevice(s.bottom, d.dpi);
    plan.titleY = ToDevice(s.title, d.dpi);
    plan.footerY = d.height - ToDevice(s.footer, d.dpi);
    plan.lines.clear();
    plan.pages.clear();
    // The geometry is set before this check, so an unprintable plan still has its margins but no
    // lines or pages.
    if (plan.tracks.empty() || plan.right <= plan.left || plan.bottom <= plan.top)
        return;
    const int32_t width = plan.right - plan.left;
    // The measures planned never go past measure 10000.
    const int32_t end = std::min(firstMeasure + measures, 10000);
    int32_t y = plan.top;  // where the next system goes
    int32_t lastCount = 0;
    for (int32_t first = firstMeasure; first < end;) {
        const bool firstLine = plan.lines.empty();
        // Lines are measured with the widths they are printed with: measured
        // without the minimum column width they would run past the margin.
        const int32_t minWidth = s.fixed ? m.head : 0;
        const int32_t estimate = std::min(MeasuresPerLine(m, width, 0, s.measLn), end - first);
        // The measures of a line that fit: the smallest count over the
        // tracks of the bar lines inside the width, at least one.
        int32_t count = 0;
        bool final = false;
        // Lays `laid` measures and, per track, counts the bars whose right edge fits in the width
        // left after the header. count is the smallest such count (at least 1 per track), capped
        // by the measures the layout really holds. final means a final bar fits and the line takes
        // every measure laid. The lambda returns that measure count, which can be fewer than asked
        // near the end.
        auto fit = [&](int32_t laid) {
            const auto layouts = LayLine(plan, song, s, m, first, laid, minWidth, s.spread);
            const int32_t available = width - drawer.HeaderWidth(*layouts.front(), firstLine);
            count = laid;
            final = false;
            for (const auto& l : layouts) {
                int32_t fits = 0;
                for (const ScoreSymbol& sym : l->Symbols())
                    if (sym.IsBar() && l->SymbolX(sym) + m.bar <= available) {
                        ++fits;
                        final |= sym.kind == sym::kFinalBar;
                    }
                count = std::min(count, std::max(fits, 1));
            }
            count = std::min(count, layouts.front()->Measures());
            final = final && count >= layouts.front()->Measures();
            return layouts.front()->Measures();
        };
        // A measure's place does not depend on the measures after it, so a
        // line is first laid out for a couple of measures more than the
        // last line took; only when all of them fit is the whole estimate
        // laid out. Dense music fits far fewer measures than the estimate.
        const int32_t guess = lastCount > 0 ? std::min(estimate, lastCount + 2) : estimate;
        // E.g. last line took 4 and the estimate is 8: lay 6; only if all 6 were laid and fit is
        // the line laid again with 8.
        const int32_t laid = fit(guess);
        if (guess < estimate && count == guess && laid >= guess)
            fit(estimate);
        lastCount = count;
        plan.lines.push_back({first, count, false});
        PlaceSystem(plan, int(plan.lines.size()) - 1, y);
        first += count;
        if (final)
            break;
        // Cancelling also clears the lines, so a cancelled plan has nothing to draw.
        if (progress && !progress->Page(int(plan.pages.size()), first - firstMeasure, end - firstMeasure)) {
            plan.lines.clear();
            plan.pages.clear();
            return;
        }
    }
    // Marks the last line so DrawPage leaves it at natural width unless s.justify is set.
    if (!plan.lines.empty())
        plan.lines.back().last = true;
}

void DrawPage(const PrintPlan& plan, int n, const Song& song, const ScoreSettings& s, const PrintTexts& texts,
              const ScoreMetrics& m, ScoreDrawer& drawer, ScorePainter& painter)
{
    if (n < 0 || n >= int(plan.pages.size()))
        return;
    const int32_t A = plan.ascent;
    const int32_t sp = m.StaffSpace();
    for (const PageSlice& slice : plan.pages[size_t(n)]) {
        const PrintLine& line = plan.lines[size_t(slice.line)];
        const bool firstLine = slice.line == 0;
        // The cache is reused while slices come from the same line, so a system split over pages 3
        // and 4 is laid once when page 4 is drawn right after page 3.
        if (plan.cachedLine != slice.line) {
            const int32_t minWidth = s.fixed ? m.head : 0;
            plan.cached = LayLine(plan, song, s, m, line.firstMeasure, line.measures, minWidth, s.spread);
            plan.cachedLine = slice.line;
            const int32_t width =
                plan.right - plan.left - drawer.HeaderWidth(*plan.cached.front(), firstLine);
            // Justify spreads each track's layout to the printable width minus the header, using
            // the same minimum width PlanPages measured with.
            if (!line.last || s.justify)
                for (auto& l : plan.cached)
                    l->Justify(width - l->Width());
        }
        const auto& layouts = plan.cached;
        const int32_t x0 = plan.left + drawer.HeaderWidth(*layouts.front(), firstLine);
        // Staves are drawn upward from their bottom lines, so the first track's treble base lies
        // two ascents below the slice's top.
        int32_t y = slice.y + 2 * A;
        int32_t systemTop = 0, systemBottom = 0;
        for (int k = slice.firstTrack; k < slice.endTrack; ++k) {
            const ScoreLayout& l = *layouts[size_t(k)];
            const StaffPlace place = PlaceTrack(l.ClefMode(), y, A);
            // The bracket runs from the top line of the slice's first track to the bass base of
            // its last.
            if (k == slice.firstTrack)
                systemTop = place.treble - 4 * sp;
            systemBottom = place.bass;
            const Track& t = song.tracks[plan.tracks[size_t(k)]];
            // The measure number goes only on the slice's first track, and never on the score's
            // first line.
            drawer.Header(l, place, plan.left, firstLine, true, s.printTrackNames ? t.name : std::string(),
                          s.measureNumbers && !firstLine && k == slice.firstTrack);
            drawer.StaffLines(l.ClefMode(), place, plan.left, x0 + l.Width());
            drawer.Symbols(l, plan.tracks[size_t(k)], place, x0);
            y += TrackHeight(l.ClefMode(), A);
        }
        // The system's bracket joins its staves at the left.
        painter.Line(plan.left, systemTop, plan.left, systemBottom, m.Line(&Engraving::bracket));
    }
    const int32_t pageWidth = plan.device.width;
    if (!texts.title1.empty()) {
        const int32_t w = painter.TextWidthIn(texts.title1, ScorePainter::Words::Title);
        // Each text is centred on the whole sheet, not the printable area.
        painter.Text(texts.title1, (pageWidth - w) / 2, plan.titleY, ScorePainter::Words::Title);
    }
    if (!texts.title2.empty()) {
        const int32_t w = painter.TextWidthIn(texts.title2, ScorePainter::Words::Subtitle);
        // The subtitle sits a quarter inch below the title.
        painter.Text(texts.title2, (pageWidth - w) / 2, plan.titleY + plan.device.dpi / 4,
                     ScorePainter::Words::Subtitle);
    }
    // Page numbers are 1-based: page n + 1 of the plan's page count.
    const std::string footer = ExpandFooter(texts.footer, n + 1, int(plan.pages.size()), s.pageNumbers);
    if (!footer.empty()) {
        const int32_t w = painter.TextWidthIn(footer, ScorePainter::Words::Footer);
        painter.Text(footer, (pageWidth - w) / 2, plan.footerY, ScorePainter::Words::Footer);
    }
}

}  // namespace kv
