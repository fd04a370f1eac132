#include "windows/timegrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fakemessages.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/tests/conductorevents.h"

namespace kv {
namespace {

// A song at timebase 120 whose maps come from track zero through the map
// builder: two measures of 4/4 (0..959), then 7/8 from tick 960, with or
// without tempo changes. 7/8 has beats of 60 ticks and measures of 420:
// measure 3 starts at 960, 4 at 1380, 5 at 1800, 6 at 2220, 7 at 2640.
class SevenEightSong {
public:
    explicit SevenEightSong(bool tempoChanges)
    {
        ResetSong(*song);
        song->messages = &messages;
        std::vector<Event> events = {TimeSig(0, 4, 2), TimeSig(960, 7, 3)};
        if (tempoChanges) {
            // Halve the tempo inside measure 2, then go four times faster
            // inside the first 7/8 measure: the clock bends, the grid must not.
            events.push_back(Tempo(0, 12000));
            events.push_back(Tempo(500, 6000));
            events.push_back(Tempo(1200, 24000));
        }
        Track& zero = song->tracks[0];
        zero.events = events;
        zero.capacity = int32_t(events.size());
        zero.eventCount = int32_t(events.size());
        zero.eventsBuilt = true;
        UpdateTimeSigMap(*song);
        params = TimeParamsOf(*song);
    }
    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    TimeParams params;
};

// The lines as "tick:pixel" with "|M" and the number for measure starts.
std::string Describe(const std::vector<GridLine>& lines)
{
    std::string s;
    for (const GridLine& l : lines) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(l.tick) + ":" + std::to_string(l.pixel);
        if (l.measureStart)
            s += "|M" + std::to_string(l.measure);
    }
    return s;
}

TEST(TimeGrid, ConvertsAtThreeZoomsAcrossASevenEightChange)
{
    // An 800-pixel window 80, 20 and 8 quarters wide: 10, 40 and 100 pixels a
    // quarter, 12, 3 and 1.2 ticks a pixel. The left edge is measure 2 (480).
    struct Case {
        int32_t quartersAcross, tick, pixel;
    };
    const Case toPixel[] = {
        {80, 479, 0},     // before the left edge: the edge
        {80, 480, 0},     //
        {80, 960, 40},    // the 7/8 barline: 480 ticks = 4 quarters
        {80, 1380, 75},   // measure 4: 900 ticks = 7.5 quarters
        {80, 1430, 79},   // 950 / 12 = 79.2, rounded down
        {20, 960, 160},   //
        {20, 1380, 300},  //
        {20, 1410, 310},  // 930 / 3
        {8, 960, 400},    //
        {8, 1020, 450},   // the first 7/8 beat: 540 / 1.2
        {8, 1380, 750},   //
        {8, 1381, 750},   // 901 / 1.2 = 750.8
        {8, 1382, 751},   //
        {8, 1440, 800},   // the right edge
    };
    for (const bool tempoChanges : {false, true}) {
        SevenEightSong s(tempoChanges);
        ASSERT_EQ(s.song->tempoMap.entries.size() > 1, tempoChanges);
        for (const Case& c : toPixel) {
            SCOPED_TRACE(testing::Message() << "tempos " << tempoChanges << " quarters " << c.quartersAcross
                                            << " tick " << c.tick);
            const TimeGrid grid(s.params, PixelsPerQuarter(800, c.quartersAcross), 800, 480);
            EXPECT_EQ(grid.TickToPixel(c.tick), c.pixel);
        }
        struct ToTick {
            int32_t quartersAcross, pixel, tick;
        };
        const ToTick toTick[] = {
            {80, -5, 480},                   // left of the edge: the left tick
            {80, 0, 480},                    //
            {80, 75, 1380},                  // 75 x 12 after 480
            {80, 79, 1428},                  //
            {80, 800, 10080}, {20, 1, 483},  //
            {20, 300, 1380},                 //
            {20, 800, 2880},  {8, 1, 481},   // 1.2 rounded down: the tick under the pixel's left edge
            {8, 750, 1380},                  //
            {8, 800, 1440},
        };
        for (const ToTick& c : toTick) {
            SCOPED_TRACE(testing::Message() << "tempos " << tempoChanges << " quarters " << c.quartersAcross
                                            << " pixel " << c.pixel);
            const TimeGrid grid(s.params, PixelsPerQuarter(800, c.quartersAcross), 800, 480);
            EXPECT_EQ(grid.PixelToTick(c.pixel), c.tick);
        }
    }
}

TEST(TimeGrid, VisibleRangeEndsAtTheRightEdgeTick)
{
    SevenEightSong s(true);
    struct Case {
        int32_t pixelsPerQuarter, widthPixels, leftTick, rightTick;
    };
    const Case cases[] = {
        {10, 800, 480, 10080},  // 80 quarters of 120 ticks
        {40, 400, 480, 1680},   // 10 quarters
        {100, 800, 0, 960},     //
        {100, 0, 960, 960},     // a window of no width shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelsPerQuarter << " " << c.widthPixels << " " << c.leftTick);
        const TimeGrid grid(s.params, c.pixelsPerQuarter, c.widthPixels, c.leftTick);
        EXPECT_EQ(grid.LeftTick(), c.leftTick);
        EXPECT_EQ(grid.RightTick(), c.rightTick);
        EXPECT_EQ(grid.IsVisible(c.leftTick), c.rightTick > c.leftTick);
        EXPECT_FALSE(grid.IsVisible(c.rightTick));
        EXPECT_FALSE(grid.IsVisible(c.leftTick - 1));
    }
}

TEST(TimeGrid, FarTicksStayWithinPainterCoordinates)
{
    // 0x7FFFFFFF ticks at 960 pixels a quarter and timebase 48 is 4.3e10
    // pixels: a plain 32-bit scale overflows to all ones, which read as a
    // signed pixel is -1, and a note running to the open end would be drawn
    // from the wrong side of the window.
    SevenEightSong s(false);
    s.params.timebase = 48;
    const TimeGrid grid(s.params, 960, 800, 0);
    EXPECT_EQ(grid.TickToPixel(0x7FFFFFFF), kFarPixel);
    EXPECT_EQ(grid.TickToPixel(4800), 96000);  // within the limit
    EXPECT_EQ(grid.TickToPixel(48), 960);
    // 800 pixels of 48 ticks past 0x7FFFFF00 saturate at the open end.
    const TimeGrid late(s.params, 1, 800, 0x7FFFFF00);
    EXPECT_EQ(late.PixelToTick(800), 0x7FFFFFFF);
    EXPECT_EQ(late.RightTick(), 0x7FFFFFFF);
}

TEST(PixelsPerQuarter, IsTheWidthOverTheZoomAndAtLeastOne)
{
    struct Case {
        int32_t width, quarters, pixels;
    };
    const Case cases[] = {
        {800, 8, 100},                              // a quarter note 100 pixels wide
        {800, 16, 50}, {799, 16, 49}, {10, 16, 1},  // narrower than the zoom
        {800, 0, 800},                              // no zoom: one quarter across
        {0, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.quarters);
        EXPECT_EQ(PixelsPerQuarter(c.width, c.quarters), c.pixels);
    }
}

TEST(TimeGrid, LinesFollowTheTimeSignatures)
{
    struct Case {
        int32_t pixelsPerQuarter, widthPixels, leftTick, minBeatPixels;
        const char* lines;
    };
    const Case cases[] = {
        // 3 ticks a pixel from measure 2 to tick 1680: 4/4 beats every 40
        // pixels, 7/8 beats every 20.
        {40, 400, 480, 0,
         "480:0|M2 600:40 720:80 840:120 960:160|M3 1020:180 1080:200 1140:220 1200:240 1260:260 1320:280 "
         "1380:300|M4 1440:320 1500:340 1560:360 1620:380"},
        // 7/8 beats closer than 21 pixels are left out, 4/4 beats kept.
        {40, 400, 480, 21, "480:0|M2 600:40 720:80 840:120 960:160|M3 1380:300|M4"},
        // 6 pixels a quarter: 4/4 beats exactly 6 pixels apart are kept at a
        // minimum of 6 and left out at 7; 7/8 beats (3 pixels) go either way.
        {6, 60, 0, 6, "0:0|M1 120:6 240:12 360:18 480:24|M2 600:30 720:36 840:42 960:48|M3"},
        {6, 60, 0, 7, "0:0|M1 480:24|M2 960:48|M3"},
        // A left edge inside measure 3 starts with its next beat; at 12 ticks
        // a pixel the 5-pixel beats go, the measures stay. Measure 6 (2220)
        // is the right edge and not drawn.
        {10, 100, 1000, 6, "1380:31|M4 1800:66|M5"},
        {10, 100, 1000, 0,
         "1020:1 1080:6 1140:11 1200:16 1260:21 1320:26 1380:31|M4 1440:36 1500:41 1560:46 1620:51 1680:56 "
         "1740:61 1800:66|M5 1860:71 1920:76 1980:81 2040:86 2100:91 2160:96"},
    };
    for (const bool tempoChanges : {false, true}) {
        SevenEightSong s(tempoChanges);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "tempos " << tempoChanges << " left " << c.leftTick << " min "
                                            << c.minBeatPixels);
            const TimeGrid grid(s.params, c.pixelsPerQuarter, c.widthPixels, c.leftTick);
            EXPECT_EQ(Describe(grid.Lines(c.minBeatPixels)), c.lines);
        }
    }
}

TEST(TimeGrid, LinesStopAtTheLastMeasure)
{
    // 4/4 from tick 0: measure 9999 starts at 9998 x 480 and ends at
    // 9999 x 480 = 4799520; nothing can be shown past it.
    SevenEightSong s(false);
    s.song->timeSigMap.entries.resize(1);
    s.song->timeSigMap.cursor = 0;
    const TimeGrid grid(s.params, 10, 100, 4799520 - 480);
    EXPECT_EQ(Describe(grid.Lines(6)), "4799040:0|M9999 4799160:10 4799280:20 4799400:30");
}

TEST(NoteValueTicks, HalvesFromTheWholeNoteWithDotsAndTriplets)
{
    struct Case {
        int32_t timebase, notePower;
        bool dotted, triplet;
        int32_t ticks;
    };
    const Case cases[] = {
        {120, 0, false, false, 480},  {120, 1, false, false, 240}, {120, 2, false, false, 120},
        {120, 3, false, false, 60},   {120, 4, false, false, 30},  {120, 5, false, false, 15},
        {120, 6, false, false, 7},   // 480 >> 6 = 7.5, rounded down
        {120, 2, true, false, 180},  // dotted quarter
        {120, 3, false, true, 40},   // triplet eighth: the drum view's SnapTo 3 with triplet
        {120, 6, true, false, 10},   // 7 x 3 / 2
        {120, 6, false, true, 4},    // 7 x 2 / 3
        {96, 2, true, true, 96},     // 96 x 3 / 2 = 144, x 2 / 3 = 96
        {1, 6, false, false, 1},     // 4 >> 6 = 0 would make a snap divide by zero
        {1, 5, false, true, 1},       {120, 9, false, false, 7},  // past a sixty-fourth: a sixty-fourth
        {120, -1, false, false, 480},                             // before a whole note: a whole note
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timebase << " " << c.notePower << " " << c.dotted << c.triplet);
        EXPECT_EQ(NoteValueTicks(c.timebase, NoteValue{c.notePower, c.dotted, c.triplet}), c.ticks);
    }
}

TEST(SnapTick, SnapsDownOntoTheGridOfEachMeasure)
{
    // Measures: 1 at 0, 2 at 480 (4/4); 3 at 960, 4 at 1380, 5 at 1800 (7/8).
    // A grid laid from tick 0 would put quarters at 1320 and 1440 around the
    // barline at 1380; the grid restarts at every barline instead.
    struct Case {
        NoteValue value;
        int32_t tick, snapped;
    };
    const NoteValue quarter{2}, eighth{3}, whole{0};
    const NoteValue dottedQuarter{2, true, false}, tripletEighth{3, false, true}, tripletHalf{1, false, true};
    const Case cases[] = {
        {quarter, 600, 600},          // on a beat
        {quarter, 959, 840},          // one tick before a beat: the beat before
        {quarter, 1430, 1380},        // just after the 7/8 barline: the barline (not 1320)
        {quarter, 1379, 1320},        // the short last cell of measure 3: 960 + 360
        {quarter, 1799, 1740},        // 1380 + 360
        {quarter, 1500, 1500},        // 1380 + 120
        {eighth, 1430, 1380},         //
        {eighth, 1445, 1440},         // 1380 + 60
        {dottedQuarter, 1580, 1560},  // 1380 + 180
        {dottedQuarter, 1379, 1320},  // 419 mod 180 = 59
        {tripletEighth, 1430, 1420},  // 1380 + 40 (a grid from 0 gives 1400)
        {tripletHalf, 700, 640},      // 480 + 160
        {whole, 1700, 1380},          // longer than a 7/8 measure: its barline
        {quarter, -10, -120},         // count-in: measure 0 starts at -480
        {quarter, 0, 0},
    };
    for (const bool tempoChanges : {false, true}) {
        SevenEightSong s(tempoChanges);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "tempos " << tempoChanges << " tick " << c.tick);
            EXPECT_EQ(SnapTick(s.params, c.tick, NoteValueTicks(120, c.value)), c.snapped);
        }
    }
}

TEST(SnapTick, NoIntervalLeavesTheTick)
{
    SevenEightSong s(false);
    EXPECT_EQ(SnapTick(s.params, 1430, 0), 1430);
    EXPECT_EQ(SnapTick(s.params, 1430, -5), 1430);
}

TEST(MeasureStartTick, FindsTheBarlineBeforeAnyTick)
{
    SevenEightSong s(false);
    struct Case {
        int32_t tick, start;
    };
    const Case cases[] = {
        {0, 0},
        {479, 0},
        {480, 480},
        {1379, 960},
        {1380, 1380},
        {2000, 1800},
        {-1, -480},  // count-in measure 0
        {-481, -960},
        // Past the last measure: the start of measure 9999, 960 + 9996 x 420.
        {0x7FFFFFFF, 960 + 9996 * 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(MeasureStartTick(s.params, c.tick), c.start);
    }
}

TEST(TimeGrid, FollowingPlaybackPagesAtTheEdges)
{
    // 40 pixels a quarter, 400 pixels: ten quarters, [480, 1680) in view.
    struct Case {
        int32_t playTick, leftTick;
    };
    const Case cases[] = {
        {1000, 480},   // in view: stays
        {480, 480},    //
        {1679, 480},   //
        {1680, 1380},  // runs off the right edge: its measure (4) goes to the left edge
        {2000, 1800},  // a jump: measure 5
        {479, 0},      // rewound before the edge: measure 1
        {100, 0},      //
        {-1, 480},     // no position
        {-2, 480},     // a run being set up
    };
    for (const bool tempoChanges : {false, true}) {
        SevenEightSong s(tempoChanges);
        const TimeGrid grid(s.params, 40, 400, 480);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "tempos " << tempoChanges << " play " << c.playTick);
            EXPECT_EQ(grid.FollowPlayTick(c.playTick), c.leftTick);
        }
    }
}

TEST(TimeGrid, FollowingPlaybackMovesWhenAMeasureIsWiderThanTheWindow)
{
    // 100 pixels a quarter, 200 pixels: [0, 240) of a 480-tick measure. The
    // start of the play position's measure is the left edge already, so
    // turning to it would leave the position out of view for the rest of the
    // measure; the view turns to the position's beat instead.
    SevenEightSong s(false);
    const TimeGrid grid(s.params, 100, 200, 0);
    struct Case {
        int32_t playTick, leftTick;
    };
    const Case cases[] = {
        {239, 0},
        {240, 240},  // beat 3 of measure 1
        {300, 240},
        {500, 480},  // measure 2: its start brings it into view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playTick);
        EXPECT_EQ(grid.FollowPlayTick(c.playTick), c.leftTick);
        EXPECT_TRUE(TimeGrid(s.params, 100, 200, grid.FollowPlayTick(c.playTick)).IsVisible(c.playTick));
    }
}

TEST(TimeGrid, PagingMovesByWindowWidthsToMeasureStarts)
{
    SevenEightSong s(false);
    struct Case {
        int32_t pixelsPerQuarter, widthPixels, leftTick, pages, pagedLeftTick;
    };
    const Case cases[] = {
        // Ten quarters (1200 ticks) a page.
        {40, 400, 480, 1, 1380},  // 1680 lies in measure 4
        {40, 400, 480, 2, 2640},  // 2880 lies in measure 7 (2640..3059)
        {40, 400, 1380, -1, 0},   // 180 lies in measure 1
        {40, 400, 480, -1, 0},    // before tick 0: tick 0
        {40, 400, 480, 0, 480},
        // Two quarters a page in 4/4: a page lands inside the same measure,
        // so the view turns to the beat instead of standing still.
        {100, 200, 0, 1, 240},
        {100, 200, 240, 1, 480},
        {100, 200, 480, -1, 0},  // 240 lies in measure 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelsPerQuarter << " " << c.leftTick << " " << c.pages);
        const TimeGrid grid(s.params, c.pixelsPerQuarter, c.widthPixels, c.leftTick);
        EXPECT_EQ(grid.PagedLeftTick(c.pages), c.pagedLeftTick);
    }
}

}  // namespace
}  // namespace kv
