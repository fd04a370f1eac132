/*
 * Turns a PianoGeometry and window flags into plain lists of what to draw. These are the staff and
 * dotted lines around the middle line, the ledger lines for one note, the grid lines from the time
 * grid, and ruler boxes built on those grid lines. It also gives the heights in the velocity strip
 * and the key that decides when the cached background is rebuilt. Each function only reads the
 * layout and returns fresh values.
 */
#include "editors/pianodrawing.h"

#include <algorithm>
#include <set>

namespace kv {

std::vector<StaffLine> PianoStaffLines(const PianoGeometry& g, const PianoWindowFlags& flags)
{
    const PixelRect area = g.NoteArea();
    const int32_t ym = g.MiddleLine();
    const int32_t pair = 2 * g.RowPixels();
    // Lines as multiples of two rows from the middle line: -5..-1 treble,
    // 1..5 bass, -2..2 alto.
    std::set<int32_t> solid;
    if (flags.treble)
        for (int32_t n = -5; n <= -1; ++n)
            solid.insert(n);
    if (flags.bass)
        for (int32_t n = 1; n <= 5; ++n)
            solid.insert(n);
    if (flags.alto)
        for (int32_t n = -2; n <= 2; ++n)
            solid.insert(n);

    // Steps of two rows from the middle line to either edge of the area.
    const int32_t up = area.bottom > area.top ? (ym - area.top) / pair + 1 : 0;
    const int32_t down = area.bottom > area.top ? (area.bottom - ym) / pair + 1 : 0;
    std::vector<StaffLine> lines;
    for (int32_t n = -up; n <= down; ++n) {
        // The position is computed in 64 bits so that n * pair cannot overflow before the area
        // test.
        const int64_t y = int64_t(ym) + int64_t(n) * pair;
        if (y < area.top || y >= area.bottom)
            continue;
        bool dotted = false;
        // With alto on, only the lines beyond the alto's five are dotted. Otherwise the middle
        // line, the range of a treble or bass clef that is off, and everything past ±5 are dotted.
        // A solid line always wins over a dotted one below.
        if (flags.dashes) {
            if (flags.alto)
                dotted = n <= -3 || n >= 3;
            else
                dotted = n == 0 || (n < 0 && n >= -5 && !flags.treble) || (n > 0 && n <= 5 && !flags.bass) ||
                         n <= -6 || n >= 6;
        }
        if (solid.count(n))
            lines.push_back({int32_t(y), false});
        else if (dotted)
            lines.push_back({int32_t(y), true});
    }
    return lines;
}

std::vector<int32_t> PianoLedgerLines(const PianoGeometry& g, int key, const PixelRect& note)
{
    const PixelRect area = g.NoteArea();
    const int32_t ym = g.MiddleLine();
    const int32_t pair = 2 * g.RowPixels();
    std::vector<int32_t> lines;
    // Keys at or below 60 step down from the first line below the middle line until the note's
    // top. Higher keys step up until the note's bottom row. Each loop also stops at the area's far
    // edge and drops lines outside the area.
    if (key <= 60) {
        for (int64_t y = int64_t(ym) + pair; y < note.top && y < area.bottom; y += pair)
            if (y >= area.top)
                lines.push_back(int32_t(y));
    } else {
        for (int64_t y = int64_t(ym) - pair; y > note.bottom - 1 && y >= area.top; y -= pair)
            if (y < area.bottom)
                lines.push_back(int32_t(y));
    }
    return lines;
}

std::vector<BarLine> PianoBarLines(const PianoGeometry& g)
{
    std::vector<BarLine> lines;
    for (const GridLine& l : g.Grid().Lines()) {
        BarLine b;
        b.x = l.pixel;
        b.tick = l.tick;
        b.measure = l.measure;
        b.measureStart = l.measureStart;
        // A key change is flagged only on a measure start past tick 0, by comparing the signature
        // at the tick with the one a tick earlier.
        b.keyChange = l.measureStart && l.tick > 0 && g.KeySigAt(l.tick) != g.KeySigAt(l.tick - 1);
        // A beat on the left edge is the edge itself.
        if (!b.measureStart && b.x <= 0)
            continue;
        lines.push_back(b);
    }
    return lines;
}

std::vector<RulerBox> PianoRulerBoxes(const PianoGeometry& g)
{
    std::vector<RulerBox> boxes;
    const PixelRect ruler = g.Ruler();
    std::vector<BarLine> measures;
    for (const BarLine& b : PianoBarLines(g))
        if (b.measureStart)
            measures.push_back(b);
    for (size_t i = 0; i < measures.size(); ++i) {
        // The last measure's box runs to the ruler's right edge. The max below keeps each box at
        // least one pixel wide when two measure lines share a pixel.
        const int32_t right = i + 1 < measures.size() ? measures[i + 1].x : ruler.right;
        boxes.push_back({{measures[i].x, ruler.top, std::max(right, measures[i].x + 1), ruler.bottom},
                         measures[i].measure});
    }
    return boxes;
}

int32_t VelocityLineTop(const PianoGeometry& g, int velocity)
{
    const PixelRect strip = g.VelocityStrip();
    // Velocity is clamped to 0..127, then divided by the scale with integer division: scale 4 and
    // velocity 100 give bottom - 1 - 25.
    return strip.bottom - 1 - std::clamp(velocity, 0, 127) / g.VelScale();
}

int32_t VelocityMiddleLine(const PianoGeometry& g)
{
    // This is the same formula as VelocityLineTop, for velocity 64.
    return g.VelocityStrip().bottom - 1 - 64 / g.VelScale();
}

PianoBackgroundKey BackgroundKeyOf(const PianoGeometry& g, const PianoWindowFlags& flags)
{
    const PixelRect area = g.NoteArea();
    return {area.right, area.top, area.bottom, g.MiddleLine(), g.RowPixels(), flags};
}

}  // namespace kv
