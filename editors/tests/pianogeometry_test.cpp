#include "editors/pianogeometry.h"

#include <gtest/gtest.h>

#include "editors/pianocolors.h"
#include "editors/pianosettings.h"
#include "editors/tests/pianosong.h"
#include "platform/memorysettings.h"

namespace kv {
namespace {

using test::Note;
using test::PianoSong;

// Key signature indexes: sharps or flats plus 7.
constexpr uint8_t kCMajor = 7;
constexpr uint8_t kGMajor = 8;
constexpr uint8_t kFMajor = 6;
constexpr uint8_t kAbMajor = 3;

PianoLayoutInput Layout(int32_t width, int32_t height, int32_t rowPixels, bool velocity = false)
{
    PianoLayoutInput in;
    in.width = width;
    in.height = height;
    in.rowPixels = rowPixels;
    in.velocityStrip = velocity;
    return in;
}

TEST(PianoSettings, HandEditedValuesAreClamped)
{
    struct Case {
        int yNote;
        int xNote;
        int velScale;
        int32_t rowPixels;
        int32_t quarters;
        int32_t scale;
    };
    const Case cases[] = {
        {5, 16, 4, 5, 16, 4},
        {4, 16, 4, 5, 16, 4},  // even rows are raised to odd
        {1, 16, 4, 3, 16, 4},  // and never below 3
        {0, 0, 0, 3, kMinXNote, 1},
        {1000000000, 1000000000, -5, kMaxRowPixels, kMaxXNote, 1},
        {-7, -1, 500, 3, kMinXNote, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yNote);
        MemorySettings store;
        store.WriteInt("app", kPianoSection, "yNote", c.yNote);
        store.WriteInt("app", kPianoSection, "xNote", c.xNote);
        store.WriteInt("app", kPianoSection, "VelScale", c.velScale);
        const PianoShared s = ReadPianoShared(store, "app");
        EXPECT_EQ(s.yNote, c.rowPixels);
        EXPECT_EQ(s.xNote, c.quarters);
        EXPECT_EQ(s.velScale, c.scale);
    }
}

TEST(PianoSettings, BadColoursKeepTheirDefaults)
{
    struct Case {
        const char* text;
        uint32_t value;
    };
    // The default of "NoteClr2" is 16711680, pure blue.
    const Case cases[] = {{"255", 255},      {"abc", 0xFF0000},      {"-1", 0xFF0000},      {"", 0xFF0000},
                          {"12x", 0xFF0000}, {"16777215", 0xFFFFFF}, {"16777216", 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemorySettings store;
        store.WriteString("app", kPianoSection, "NoteClr2", c.text);
        EXPECT_EQ(ReadPianoShared(store, "app").colors[kLoudInKey], c.value);
    }
}

TEST(PianoSettings, WrittenValuesReadBack)
{
    MemorySettings store;
    PianoWindowFlags flags;
    flags.alto = true;
    flags.dashes = false;
    PianoShared shared;
    shared.yNote = 9;
    shared.xNote = 32;
    shared.colors[kSoftOutOfKey] = 0x123456;
    WritePianoSettings(store, "app", flags, shared);
    EXPECT_EQ(ReadPianoFlags(store, "app"), flags);
    EXPECT_EQ(ReadPianoShared(store, "app"), shared);
}

TEST(PianoGeometry, NoteAreaHoldsWholeRowPairs)
{
    struct Case {
        PianoLayoutInput in;
        int32_t top, bottom, m0, m1, ym;
    };
    // Ruler bottom 17 throughout.
    const Case cases[] = {
        // d = 583, 583 mod 10 = 3 moves the top to 20; 116 rows need no
        // scrolling: m0 = m1 = 35, p = 37 is clamped to 35, Ym = 310 - 10.
        {Layout(800, 600, 5), 20, 600, 35, 35, 300},
        // d = 183: top 20, 36 rows, s = 39, m0 = 35 - 19, Ym = 110 at p 37.
        {Layout(800, 200, 5), 20, 200, 16, 55, 110},
        // The strip takes 128 / 4 - 1 = 31: d = 152, bottom 17 + 150 and the
        // top stays; 30 rows, s = 45, m0 = 35 - 22, Ym = (17 + 167) / 2.
        {Layout(800, 200, 5, true), 17, 167, 13, 58, 92},
        // One pixel high: no rows, the whole range scrolls, nothing negative.
        {Layout(800, 1, 5), 1, 1, -2, 73, 1},
        // 5000 pixels of rows of 3: 1660 rows, far more than the keys.
        {Layout(800, 5000, 3), 20, 5000, 35, 35, 2504},
    };
    PianoSong s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.height);
        const PianoGeometry g(c.in, s.params, 0);
        EXPECT_EQ(g.NoteArea().top, c.top);
        EXPECT_EQ(g.NoteArea().bottom, c.bottom);
        EXPECT_EQ((g.NoteArea().bottom - g.NoteArea().top) % (2 * g.RowPixels()), 0);
        EXPECT_EQ(g.MinPosition(), c.m0);
        EXPECT_EQ(g.MaxPosition(), c.m1);
        EXPECT_EQ(g.MiddleLine(), c.ym);
        EXPECT_EQ(g.ScrollBarValue(), c.m0 + c.m1 - g.Position());
    }
}

TEST(PianoGeometry, PixelsPerQuarterAndOnePixelNotes)
{
    PianoSong s;
    PianoLayoutInput in = Layout(800, 600, 5);
    const PianoGeometry g(in, s.params, 0);
    EXPECT_EQ(g.PixelsPerQuarter(), 50);  // 800 / 16
    // 50 pixels per 120 ticks: ticks 0..2 share pixel 0.
    EXPECT_EQ(g.NoteRect(Note(0, 60, 64, 2)).right, 1);
    EXPECT_EQ(g.NoteRect(Note(120, 60, 64, 120)).left, 50);
    EXPECT_EQ(g.NoteRect(Note(120, 60, 64, 120)).right, 100);
    in.width = 10;  // narrower than the zoom: still one pixel per quarter
    EXPECT_EQ(PianoGeometry(in, s.params, 0).PixelsPerQuarter(), 1);
    // The longest length at the largest time stays on the far pixel.
    const PixelRect far = g.NoteRect(Note(kOpenEnd, 60, 64, kOpenEnd));
    EXPECT_EQ(far.left, kFarPixel);
    EXPECT_EQ(far.right, kFarPixel + 1);
}

TEST(PianoGeometry, KeySixtyOneFollowsTheKeySignature)
{
    struct Case {
        uint8_t keySig;
        int rowKey;  // the white key whose row 61 shares
        bool outOfKey;
    };
    const Case cases[] = {
        {kCMajor, 60, true},
        {kGMajor, 60, true},
        {kFMajor, 62, true},
        {kAbMajor, 62, false},  // D flat is in A flat major
    };
    PianoShared shared;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.keySig));
        // The signature from measure 2 on; measure 1 stays C major.
        PianoSong s({KeySig(480, c.keySig, false)});
        const PianoGeometry g(Layout(800, 600, 5), s.params, 0);
        const Event note = Note(480, 61, 127, 120);
        EXPECT_EQ(g.NoteRect(note).top, g.NoteRect(Note(480, c.rowKey, 127, 120)).top);
        EXPECT_EQ(NoteFillColor(shared, g, note),
                  c.outOfKey ? shared.colors[kLoudOutOfKey] : shared.colors[kLoudInKey]);
    }
}

TEST(PianoGeometry, VelocityColours)
{
    PianoShared shared;
    shared.colors = {0x102030, 0xFF0000, 0x000000, 0x0000FF};
    struct Case {
        bool outOfKey;
        int velocity;
        bool selected;
        uint32_t color;
    };
    const Case cases[] = {
        {false, 0, false, 0x102030},
        {false, 127, false, 0xFF0000},
        {false, 127, true, 0x00FFFF},  // blue selected is yellow
        // Velocity 64 of 127: blue 0x10 + 0xEF * 64 / 127 = 0x88, green
        // 0x20 - 0x20 * 64 / 127 = 0x10, red 0x30 - 0x30 * 64 / 127 = 0x18.
        {false, 64, false, 0x881018},
        {true, 0, false, 0x000000},
        {true, 127, false, 0x0000FF},
        {true, 127, true, 0xFFFF00},
        {true, 200, false, 0x0000FF},  // past 127 reads as 127
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        EXPECT_EQ(NoteFillColor(shared, c.outOfKey, c.velocity, c.selected), c.color);
    }
}

TEST(PianoGeometry, PointToKeyPutsTheInKeyKeyFirst)
{
    struct Case {
        uint8_t keySig;
        int rowKey;  // a white key naming the row
        RowKeys keys;
    };
    const Case cases[] = {
        {kCMajor, 60, {60, 61}},          {kCMajor, 62, {62, 63}},  {kCMajor, 64, {64, kNoRowKey}},
        {kCMajor, 71, {71, kNoRowKey}},   {kFMajor, 62, {62, 61}},  {kFMajor, 60, {60, kNoRowKey}},
        {kFMajor, 71, {70, 71}},  // B flat is F major's
        {kAbMajor, 62, {61, 62}},         {kAbMajor, 64, {63, 64}}, {kGMajor, 65, {66, 65}},
        {kCMajor, 127, {127, kNoRowKey}},  // G: G# would be 128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.keySig) << " row " << c.rowKey);
        PianoSong s({KeySig(0, c.keySig, false)});
        const PianoGeometry g(Layout(800, 5000, 3), s.params, 0);
        const PixelRect r = g.NoteRect(Note(0, c.rowKey, 64, 120));
        for (int32_t y = r.top; y < r.bottom; ++y)
            EXPECT_EQ(g.KeysAt(10, y), c.keys) << y;
    }
}

TEST(PianoGeometry, EveryKeyIsFoundOnItsOwnRow)
{
    for (uint8_t keySig = 0; keySig <= 14; ++keySig) {
        PianoSong s({KeySig(0, keySig, false)});
        const PianoGeometry g(Layout(800, 5000, 3), s.params, 0);
        for (int key = 0; key <= 127; ++key) {
            const PixelRect r = g.NoteRect(Note(0, key, 64, 120));
            const RowKeys keys = g.KeysAt(r.left, r.top + 1);
            EXPECT_TRUE(keys.primary == key || keys.alternate == key) << int(keySig) << " key " << key;
        }
    }
}

TEST(PianoGeometry, NoKeyOffTheKeysOrTheNoteArea)
{
    PianoSong s;
    // Rows of 3 across 5000 pixels reach far above key 127 and below key 0.
    const PianoGeometry tall(Layout(800, 5000, 3), s.params, 0);
    const int32_t below0 = tall.NoteRect(Note(0, 0, 64, 1)).bottom + 1;
    const int32_t above127 = tall.NoteRect(Note(0, 127, 64, 1)).top - 4;
    struct Case {
        int32_t x, y;
    };
    const Case cases[] = {{10, below0}, {10, 4990},  {10, above127}, {10, 25},
                          {-1, 2504},   {800, 2504}, {10, 5000},     {10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_FALSE(tall.KeysAt(c.x, c.y).Valid());
    }
    EXPECT_EQ(tall.KeysAt(10, 2504).primary, 60);
    const PianoGeometry flat(Layout(800, 1, 5), s.params, 0);
    EXPECT_FALSE(flat.KeysAt(10, 0).Valid());
}

TEST(PianoGeometry, SnapCountsFromTheMeasureStart)
{
    // 4/4 to tick 960, then 7/8: measures of 420 from 960 on.
    PianoSong s({TimeSig(0, 4, 2), TimeSig(960, 7, 3)});
    struct Case {
        int32_t tick;
        bool snap;
        bool autoSnap;
        bool triplet;
        int32_t snapTicks;
        int32_t result;
    };
    const Case cases[] = {
        {479, true, true, false, 15, 360},     // one tick before a beat: the previous beat
        {479, false, true, false, 15, 479},    // snapping off: the raw tick
        {1379, true, true, false, 15, 1320},   // 960 + 3 x 120: quarters from the 7/8 barline
        {1379, true, false, false, 60, 1320},  // the snap interval without AutoSnap
        {1050, true, false, true, 120, 1040},  // triplet: 80 from 960
        {1050, true, true, true, 120, 960},    // AutoSnap ignores triplet: quarters from 960
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        const int32_t interval = PianoSnapInterval(c.snapTicks, c.autoSnap, 120, c.triplet);
        EXPECT_EQ(SnapPianoTick(s.params, c.tick, c.snap, interval), c.result);
    }
}

}  // namespace
}  // namespace kv
