#include "editors/pianodrawing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editors/tests/pianosong.h"
#include "song/tests/conductorevents.h"

namespace kv {
namespace {

using test::PianoSong;

// 800 x 600 with a ruler of 17 and rows of 5: the note area runs from 20 to
// 600, the middle line Ym is 310 at the start position.
PianoGeometry Layout(const PianoSong& s, int32_t position = kPianoStartRow)
{
    PianoLayoutInput in;
    in.position = position;
    return PianoGeometry(in, s.params, 0);
}

// The lines as a string over the steps of two rows from Ym - 14Y to
// Ym + 14Y: 'S' solid, '.' dotted, ' ' none.
std::string LinesAround(const PianoGeometry& g, const PianoWindowFlags& flags)
{
    std::map<int32_t, char> at;
    for (const StaffLine& l : PianoStaffLines(g, flags))
        at[l.y] = l.dotted ? '.' : 'S';
    std::string out;
    for (int n = -7; n <= 7; ++n) {
        const auto it = at.find(g.MiddleLine() + 2 * n * g.RowPixels());
        out += it == at.end() ? ' ' : it->second;
    }
    return out;
}

TEST(PianoDrawing, StaffAndDottedLines)
{
    PianoSong s;
    const PianoGeometry g = Layout(s);
    struct Case {
        const char* name;
        PianoWindowFlags flags;
        const char* lines;  // from 14 rows above the middle line to 14 below
    };
    const Case cases[] = {
        // The default: treble and bass solid, Ym and beyond the clefs dotted.
        {"treble and bass", {}, "..SSSSS.SSSSS.."},
        {"treble only", {.bass = false}, "..SSSSS........"},
        {"alto", {.alto = true}, "..SSSSSSSSSSS.."},
        {"alto alone", {.treble = false, .bass = false, .alto = true}, ".....SSSSS....."},
        {"no dashes", {.dashes = false}, "  SSSSS SSSSS  "},
        {"nothing", {.dashes = false, .treble = false, .bass = false}, "               "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesAround(g, c.flags), c.lines);
    }
    // Every line lies inside the note area, also far from the middle.
    const PianoGeometry low = Layout(s, 55);
    for (const StaffLine& l : PianoStaffLines(low, {})) {
        EXPECT_GE(l.y, low.NoteArea().top);
        EXPECT_LT(l.y, low.NoteArea().bottom);
    }
}

TEST(PianoDrawing, LedgerLinesRunFromTheStaffToTheNote)
{
    PianoSong s;
    const PianoGeometry g = Layout(s);
    const int32_t ym = g.MiddleLine();
    struct Case {
        int key;
        std::vector<int32_t> steps;  // in two rows from Ym
    };
    const Case cases[] = {
        {60, {}},                        // middle C sits on Ym itself
        {64, {}},                        // E: above the note's bottom already
        {84, {-1, -2, -3, -4, -5, -6}},  // C two octaves up: through the treble staff to it
        {40, {1, 2, 3, 4, 5}},           // E below the bass staff
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Event e;
        e.status = 0x90;
        e.data1 = uint8_t(c.key);
        e.value = 10;
        std::vector<int32_t> expected;
        for (int32_t n : c.steps)
            expected.push_back(ym + 2 * n * g.RowPixels());
        EXPECT_EQ(PianoLedgerLines(g, c.key, g.NoteRect(e)), expected);
    }
}

TEST(PianoDrawing, MeasureLinesTurnRedWhereTheKeyChanges)
{
    // G major from measure 3 (tick 960); the same key again from measure 4.
    PianoSong s({KeySig(960, 8, false), KeySig(1440, 8, false)});
    const PianoGeometry g = Layout(s);
    std::vector<std::pair<int32_t, bool>> measures;
    int beats = 0;
    for (const BarLine& b : PianoBarLines(g)) {
        if (b.measureStart)
            measures.push_back({b.measure, b.keyChange});
        else
            ++beats;
    }
    EXPECT_EQ(measures,
              (std::vector<std::pair<int32_t, bool>>{{1, false}, {2, false}, {3, true}, {4, false}}));
    EXPECT_EQ(beats, 12);
    const std::vector<RulerBox> boxes = PianoRulerBoxes(g);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].rect, (PixelRect{200, 0, 400, 17}));
    EXPECT_EQ(boxes[3].rect.right, 800);
}

}  // namespace
}  // namespace kv
