/*
 * Tests the piano-roll edits: note lengths derived from a note value and timebase, and moving,
 * transposing, copying and respelling the selected events of track 1. Each edit test builds a
 * PianoDoc from a list of events, runs one edit on its song, and compares the events in stored
 * order with the expected list. An edit that changes anything must leave an undo step in the
 * document's journal. An edit that finds nothing selected returns false and leaves the journal
 * empty.
 */
#include "editors/pianoedits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/tests/pianotrack.h"
#include "song/mapbuild.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {
namespace {

using test::Note;
using test::PianoDoc;

// Builds a polyphonic key pressure event (status 0xA0) with a fixed value of 50, so the tests can
// check that selected pressure follows its note's moves and copies.
Event Pressure(int32_t time, int key, bool selected)
{
    Event e;
    e.time = time;
    e.status = 0xA0;
    e.data1 = uint8_t(key);
    e.data2 = 50;
    e.SetSelected(selected);
    return e;
}

TEST(PianoEdits, NewNoteLengths)
{
    struct Case {
        bool dotted;
        bool triplet;
        int32_t percent;
        int32_t length;
    };
    // A quarter at timebase 120, less one tick.
    const Case cases[] = {
        {false, false, 100, 119}, {true, false, 100, 179}, {false, true, 100, 79},
        {true, true, 100, 119},   {false, false, 50, 59},  {false, false, 1, 1},  // never below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dotted << c.triplet << c.percent);
        // Power 2 is a quarter of 120 ticks and each expected length is one less: dotted 180 gives
        // 179, triplet 80 gives 79, 50 percent of 120 is 60 and gives 59.
        EXPECT_EQ(NewNoteLength(120, NoteValue{2, c.dotted, c.triplet}, c.percent), c.length);
    }
}

TEST(PianoEdits, ChangedLengthsLeaveTheValueForBothOrNeither)
{
    struct Case {
        int32_t timebase;
        int notePower;
        bool dotted;
        bool triplet;
        int32_t length;
    };
    // A sixty-fourth at 120 is 7 ticks: dotted then triplet would give
    // 7 x 3 / 2 = 10, 10 x 2 / 3 = 6; both together leave 7.
    const Case cases[] = {{120, 2, true, false, 179}, {120, 2, false, true, 79}, {120, 6, true, true, 6},
                          {120, 6, false, false, 6},  {120, 6, true, false, 9},  {48, 6, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notePower << c.dotted << c.triplet);
        // These lengths are also one tick short: the sixty-fourth's 7 gives 6, dotted 10 gives 9,
        // and at timebase 48 the triplet sixty-fourth, 3 x 2 / 3 = 2, gives 1.
        EXPECT_EQ(ChangedNoteLength(c.timebase, NoteValue{c.notePower, c.dotted, c.triplet}), c.length);
    }
}

TEST(PianoEdits, MovesAndTransposesClampTimeAndKey)
{
    struct Case {
        const char* name;
        int32_t dt;
        int dk;
        std::vector<Event> before;
        std::vector<Event> after;  // in stored order
    };
    const Case cases[] = {
        {"earlier than tick 0",
         -200,
         0,
         {Note(100, 60, 64, 10, true), Note(150, 62, 64, 10)},
         {Note(0, 60, 64, 10, true), Note(150, 62, 64, 10)}},
        {"past key 127",
         0,
         12,
         {Note(0, 126, 64, 10, true), Note(0, 50, 64, 10)},
         {Note(0, 127, 64, 10, true), Note(0, 50, 64, 10)}},
        {"below key 0", 0, -12, {Note(0, 5, 64, 10, true)}, {Note(0, 0, 64, 10, true)}},
        {"key pressure moves with its note",
         10,
         2,
         {Note(0, 60, 64, 100, true), Pressure(50, 60, true), Pressure(60, 60, false)},
         {Note(10, 60 + 2, 64, 100, true), Pressure(60, 62, true), Pressure(60, 60, false)}},
        {"re-sorted after the move",
         300,
         0,
         {Note(0, 60, 64, 10, true), Note(100, 62, 64, 10)},
         {Note(100, 62, 64, 10), Note(300, 60, 64, 10, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PianoDoc d(c.before);
        // Each event is clamped on its own: only the note that would cross tick 0 or key 127 stops
        // there, while the unselected pressure keeps its tick and key.
        EXPECT_TRUE(MoveSelected(d.song(), 1, c.dt, c.dk));
        EXPECT_EQ(d.Events(), c.after);
        // One step: undo brings back the whole track.
        EXPECT_TRUE(d.doc->journal().Undo(d.song()));
        // LockNotes is called again after the undo, before the track is read back and compared
        // with the starting events.
        ASSERT_TRUE(LockNotes(d.song(), 1, false));
        EXPECT_EQ(d.Events(), c.before);
    }
}

TEST(PianoEdits, TransposeNeedsASelection)
{
    PianoDoc d({Note(0, 126, 64, 10, true), Pressure(5, 126, true), Note(0, 40, 64, 10)});
    EXPECT_TRUE(TransposeSelected(d.song(), 1, 12));
    // The result is in time order, so the pressure at tick 5 ends up after both notes at tick 0,
    // and the unselected key 40 note is untouched.
    EXPECT_EQ(d.Events(),
              (std::vector<Event>{Note(0, 127, 64, 10, true), Note(0, 40, 64, 10), Pressure(5, 127, true)}));
    PianoDoc none({Note(0, 60, 64, 10)});
    EXPECT_FALSE(TransposeSelected(none.song(), 1, 1));
    EXPECT_FALSE(MoveSelected(none.song(), 1, 10, 0));
    // Neither failed edit may leave an undo step behind.
    EXPECT_FALSE(none.doc->journal().IsUndoAvailable());
}

TEST(PianoEdits, CopyHereSelectsTheCopies)
{
    PianoDoc d({Note(0, 60, 64, 10, true), Pressure(5, 60, true), Note(40, 62, 64, 10)});
    EXPECT_TRUE(CopySelected(d.song(), 1, -30, 1));
    // The copies keep their order and land at 0 (clamped) and 0.
    EXPECT_EQ(d.Events(),
              (std::vector<Event>{Note(0, 60, 64, 10), Note(0, 61, 64, 10, true), Pressure(0, 61, true),
                                  Pressure(5, 60, false), Note(40, 62, 64, 10)}));
    // Only the two copies stay selected; the original note and its pressure lose their selection.
    EXPECT_EQ(d.song().tracks[1].selectedCount, 2);
}

TEST(PianoEdits, ForceAccidentalMovesWithinTheRow)
{
    struct Case {
        uint8_t keySig;
        int key;
        bool accidental;
        int result;
    };
    const Case cases[] = {
        {7, 61, false, 60},  // C major: C sharp to C
        {7, 60, true, 61},   // and back
        {7, 64, true, 64},   // E's row holds E alone
        {6, 62, true, 61},   // F major: D to D flat
        {6, 70, true, 71},   // B flat is F major's own: Accidental makes it B
        {6, 71, false, 70},  // and Natural B flat
        {7, 62, false, 62},  // already natural: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.keySig) << " " << c.key << " " << c.accidental);
        PianoDoc d({Note(0, c.key, 64, 10, true)});
        {
            // The key signature goes in through its own undo step, and that step is then
            // discarded, so the journal is empty before the respell. The last check then sees only
            // the respell's own step.
            UndoStep step(d.song(), "fixture");
            LockNotes(d.song(), 0, false);
            Reserve(d.song(), 0, d.song().tracks[0].eventCount + 1);
            InsertEvent(d.song(), 0, KeySig(0, c.keySig, false), -1, false);
        }
        UpdateTimeSigMap(d.song());
        DiscardUndo(d.song());
        // RespellSelected reports a change only when the key moves to the other key of the same
        // row.
        EXPECT_EQ(RespellSelected(d.song(), 1, c.accidental), c.result != c.key);
        EXPECT_EQ(d.Events()[0].data1, c.result);
        EXPECT_EQ(d.doc->journal().IsUndoAvailable(), c.result != c.key);
    }
}

}  // namespace
}  // namespace kv
