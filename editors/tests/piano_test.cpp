#include "editors/piano.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "editors/pianoedits.h"
#include "editors/tests/pianotrack.h"
#include "eventdialogs/eventeditor.h"
#include "song/notify.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

using test::Note;
using test::PianoDoc;

class FakePianoHost : public PianoHost {
public:
    void Redraw() override { ++redraws; }
    void RedrawRect(const PixelRect& r) override { rects.push_back(r); }
    void Beep() override { ++beeps; }
    void SetMouseCapture(bool capture) override { captured = capture; }
    void ShowMenu(Menu m, int, int) override { menus.push_back(m); }
    void SoundEvent(int, const Event& e) override { sounded.push_back(e.data1); }
    bool SectionOnClipboard() override { return section; }
    // Select Track answers with its choice, or Cancel when it has none.
    bool SelectTracks(std::vector<int>& tracks, int& current, bool& follow) override
    {
        asked = {tracks, current, follow};
        if (!choice)
            return false;
        std::tie(tracks, current, follow) = *choice;
        return true;
    }
    int redraws = 0;
    bool section = false;
    using TrackChoice = std::tuple<std::vector<int>, int, bool>;
    std::optional<TrackChoice> asked, choice;
    std::vector<PixelRect> rects;
    int beeps = 0;
    bool captured = false;
    std::vector<Menu> menus;
    std::vector<int> sounded;
};

// An 800 x 600 piano roll on track 1: 50 pixels a quarter (2.4 ticks a
// pixel), rows of 5, the note area from y 20 to 600 with middle C's row
// from 298 to 303 (Ym 300). Snap to sixteenths (30 ticks) without AutoSnap.
struct PianoFixture : PianoDoc {
    PianoShared shared;
    FakePianoHost host;
    std::unique_ptr<CPiano> piano;

    explicit PianoFixture(const std::vector<Event>& events) : PianoDoc(events)
    {
        PianoWindowFlags flags;
        flags.autoSnap = false;
        piano = std::make_unique<CPiano>(*doc, shared, flags);
        piano->SetTracks({1});
        piano->SetHost(&host);
        piano->SetClientSize(800, 600);
        piano->SetSnapTicks(30);
    }
    // The centre of key's row (C major) at tick.
    int32_t Y(int key) const
    {
        const PianoGeometry g = piano->Geometry();
        return g.KeyTop(key, 7) + g.RowPixels() / 2;
    }
    int32_t X(int32_t tick) const { return piano->Geometry().TickToX(tick) + 1; }
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PianoModifiers mods = {})
    {
        piano->LeftPress(x0, y0, mods);
        piano->MouseMove((x0 + x1) / 2, (y0 + y1) / 2);
        piano->MouseMove(x1, y1);
        piano->LeftRelease(x1, y1);
    }
};

TEST(PianoRoll, LayoutMatchesTheFixture)
{
    PianoFixture f({});
    EXPECT_EQ(f.piano->Geometry().MiddleLine(), 300);
    EXPECT_EQ(f.Y(60), 300);
    EXPECT_EQ(f.piano->Geometry().KeysAt(10, 300).primary, 60);
}

TEST(PianoRoll, DrawingANoteIsOneStepOnRelease)
{
    struct Case {
        int32_t pressTick;
        bool snap;
        bool autoSnap;
        int32_t time;
    };
    // The quarter note value: AutoSnap snaps one tick before a beat to the
    // previous beat; the sixteenth snap otherwise; nothing without snap.
    const Case cases[] = {
        {239, true, true, 120},
        {239, true, false, 210},
        {239, false, true, 237},  // pixel 99 starts inside tick 237 (99 x 2.4 = 237.6)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.snap << c.autoSnap);
        PianoFixture f({});
        f.piano->SetSnap(c.snap);
        f.piano->SetAutoSnap(c.autoSnap);
        f.piano->SetTool(PianoRollMode::kDraw);
        const int32_t x = f.piano->Geometry().TickToX(c.pressTick);
        f.piano->LeftPress(x, f.Y(64), {});
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kDragNewNote);
        EXPECT_TRUE(f.Events().empty());  // nothing until release
        f.piano->LeftRelease(x, f.Y(64));
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kDraw);
        ASSERT_EQ(f.Events().size(), 1u);
        EXPECT_EQ(f.Events()[0], Note(c.time, 64, 60, 119));
        EXPECT_TRUE(f.doc->journal().Undo(f.song()));
        EXPECT_EQ(f.song().tracks[1].eventCount, 0);
    }
}

TEST(PianoRoll, ClicksSelect)
{
    // Four quarter notes on C, D, E, F, one beat apart.
    const std::vector<Event> notes = {Note(0, 60, 64, 100), Note(120, 62, 64, 100), Note(240, 64, 64, 100),
                                      Note(360, 65, 64, 100)};
    struct Step {
        int note;
        PianoModifiers mods;
    };
    struct Case {
        const char* name;
        std::vector<Step> clicks;
        std::vector<bool> selected;
        std::string status;
    };
    const Case cases[] = {
        {"plain", {{1, {}}}, {false, true, false, false}, "Time: 1.2:000,\tNote: D  5"},
        {"shift without anchor is plain", {{2, {true, false}}}, {false, false, true, false}, "Time: 1.3:000"},
        {"shift from the anchor",
         {{1, {}}, {3, {true, false}}},
         {false, true, true, true},
         "3 Events Selected"},
        {"ctrl toggles",
         {{0, {}}, {2, {false, true}}, {0, {false, true}}},
         {false, false, true, false},
         "Time: 1.3:000"},
        {"shift and ctrl do nothing",
         {{0, {}}, {3, {true, true}}},
         {true, false, false, false},
         "Time: 1.1:000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PianoFixture f(notes);
        for (const Step& s : c.clicks) {
            const Event& n = notes[size_t(s.note)];
            const int32_t x = f.X(n.time + 20), y = f.Y(n.data1);
            f.piano->LeftPress(x, y, s.mods);
            f.piano->LeftRelease(x, y);
        }
        std::vector<bool> selected;
        for (const Event& e : f.Events())
            selected.push_back(e.Selected());
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(f.piano->StatusText().substr(0, c.status.size()), c.status);
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
        EXPECT_FALSE(f.doc->journal().IsUndoAvailable());  // a click changes nothing
    }
}

TEST(PianoRoll, DraggingNotes)
{
    // Two selected notes; a drag of either moves both.
    const std::vector<Event> notes = {Note(120, 60, 64, 100, true), Note(240, 64, 64, 100, true)};
    struct Case {
        const char* name;
        int pressed;
        int32_t dx;  // pixels
        int32_t dy;
        std::vector<Event> after;
    };
    const Case cases[] = {
        // Within the threshold: nothing.
        {"never left the threshold", 0, 1, 1, notes},
        // 25 pixels = 60 ticks (two sixteenths), one row up: C to D is two
        // semitones, and so E goes to F sharp.
        {"later and up", 0, 25, -5, {Note(180, 62, 64, 100, true), Note(300, 66, 64, 100, true)}},
        // The second note dragged to the left edge: 240 earlier, which
        // would put the first at -120.
        {"before tick 0", 1, -110, 0, {Note(0, 60, 64, 100, true), Note(0, 64, 64, 100, true)}},
        // Off the note area: nothing.
        {"ends in the ruler", 0, 0, -300, notes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PianoFixture f(notes);
        const Event& n = notes[size_t(c.pressed)];
        const int32_t x = f.X(n.time + 24), y = f.Y(n.data1);
        f.Drag(x, y, x + c.dx, y + c.dy);
        EXPECT_EQ(f.Events(), c.after);
        EXPECT_EQ(f.doc->journal().IsUndoAvailable(), c.after != notes);
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
        EXPECT_FALSE(f.host.captured);
    }
}

TEST(PianoRoll, RightDragOffersMoveOrCopy)
{
    const std::vector<Event> notes = {Note(120, 60, 64, 100, true)};
    for (bool copy : {false, true}) {
        PianoFixture f(notes);
        const int32_t x = f.X(144), y = f.Y(60);
        f.piano->LeftPress(x, y, {});
        f.piano->MouseMove(x + 50, y);
        f.piano->RightRelease(x + 50, y);
        ASSERT_EQ(f.host.menus, std::vector<PianoHost::Menu>{PianoHost::Menu::kMoveCopy});
        EXPECT_EQ(f.Events(), notes);
        // 50 pixels are 120 ticks.
        if (copy) {
            f.piano->CopyHere();
            EXPECT_EQ(f.Events(), (std::vector<Event>{Note(120, 60, 64, 100), Note(240, 60, 64, 100, true)}));
        } else {
            f.piano->MoveHere();
            EXPECT_EQ(f.Events(), (std::vector<Event>{Note(240, 60, 64, 100, true)}));
        }
    }
}

TEST(PianoRoll, StretchingTheLengthHandle)
{
    struct Case {
        int32_t toTick;
        bool snap;
        int32_t length;
    };
    // The note starts at 120; the sixteenth snap is 30 ticks.
    const Case cases[] = {
        {300, true, 300 - 120 - 1},
        {121, true, 29},  // left of start + 2: one snap interval less 1
        {121, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toTick);
        PianoFixture f({Note(120, 60, 64, 100, true)});
        f.piano->SetSnap(c.snap);
        const PixelRect r = f.piano->Geometry().NoteRect(f.Events()[0]);
        f.piano->LeftPress(r.right + 1, r.top + 2, {});
        ASSERT_EQ(f.piano->Mode(), PianoRollMode::kStretchNote);
        const int32_t x = f.piano->Geometry().TickToX(c.toTick) + 1;
        f.piano->MouseMove(x, r.top + 2);
        f.piano->LeftRelease(x, r.top + 2);
        EXPECT_EQ(f.Events()[0].value, c.length);
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
    }
}

TEST(PianoRoll, EraseOnlyWhereItWasPressed)
{
    const std::vector<Event> notes = {Note(0, 60, 64, 100), Note(240, 62, 64, 100)};
    for (bool same : {true, false}) {
        PianoFixture f(notes);
        f.piano->SetTool(PianoRollMode::kErase);
        f.piano->LeftPress(f.X(20), f.Y(60), {});
        const int32_t x = same ? f.X(30) : f.X(260), y = same ? f.Y(60) : f.Y(62);
        f.piano->LeftRelease(x, y);
        EXPECT_EQ(f.Events().size(), same ? 1u : 2u);
        EXPECT_EQ(f.host.beeps, same ? 0 : 1);
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kErase);
    }
}

TEST(PianoRoll, RangesSelectNotes)
{
    const std::vector<Event> notes = {Note(30, 60, 64, 10), Note(120, 64, 64, 10), Note(480, 67, 64, 10),
                                      Note(1000, 72, 64, 10)};
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        bool doubleClick;
        std::vector<bool> selected;
        int32_t from, to;
    };
    PianoFixture probe({});
    const int32_t ruler = 5;
    const Case cases[] = {
        // A band over C..E from tick 0 to about 300.
        {"rubber band",
         0,
         probe.Y(60) + 2,
         125,
         probe.Y(64) - 2,
         false,
         {true, true, false, false},
         0,
         kOpenEnd},
        // Ticks 100..500 in the ruler: every key.
        {"time range", 42, ruler, 209, ruler, false, {false, true, true, false}, 100, 501},
        // A double click in measure 1 and a drag into measure 2: 0..959.
        {"measure range", 10, ruler, 210, ruler, true, {true, true, true, false}, 0, 959},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PianoFixture f(notes);
        f.piano->LeftPress(c.x0, c.y0, {}, c.doubleClick);
        f.piano->MouseMove(c.x1, c.y1);
        EXPECT_FALSE(f.piano->FocusRect() == PixelRect{});
        f.piano->LeftRelease(c.x1, c.y1);
        std::vector<bool> selected;
        for (const Event& e : f.Events())
            selected.push_back(e.Selected());
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(f.song().from, c.from);
        EXPECT_EQ(f.song().to, c.to);
        EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
    }
}

TEST(PianoRoll, NoteEntryCommands)
{
    PianoFixture f({Note(0, 60, 64, 50, true)});
    f.piano->SetNoteValue(6);  // the sixty-fourth is ignored here
    EXPECT_EQ(f.doc->settings().noteLen, 2);
    EXPECT_EQ(f.Events()[0].value, 50);
    f.piano->SetNoteValue(3);  // in Select mode the selection gets the length
    EXPECT_EQ(f.Events()[0].value, 59);
    f.piano->ToggleDotted();
    EXPECT_EQ(f.Events()[0].value, 89);
    f.piano->MiddlePress();
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kErase);
    f.piano->MiddlePress();
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kDraw);
    f.piano->SetNoteValue(2);  // in Draw mode dotted is cleared
    EXPECT_FALSE(f.doc->settings().dotted);
    f.piano->MiddlePress();
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
}

TEST(PianoRoll, TransposeKeysBeepWithoutSelection)
{
    PianoFixture f({Note(0, 126, 64, 50)});
    f.piano->Transpose(12);
    EXPECT_EQ(f.host.beeps, 1);
    SelectOne(f.song(), 1, 0);
    f.piano->Transpose(12);
    EXPECT_EQ(f.Events()[0].data1, 127);
}

TEST(PianoRoll, CancelDropsTheGesture)
{
    PianoFixture f({Note(120, 60, 64, 100, true)});
    const int32_t x = f.X(144), y = f.Y(60);
    f.piano->LeftPress(x, y, {});
    f.piano->MouseMove(x + 50, y);
    f.piano->CancelMode();
    f.piano->LeftRelease(x + 50, y);
    EXPECT_EQ(f.Events()[0].time, 120);
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
    EXPECT_FALSE(f.host.captured);
}

TEST(PianoRoll, VisibleNotesAreFoundByTime)
{
    // The window shows 16 quarters: 1920 ticks from its left tick. A note of
    // 3000 ticks that started long before the left edge still shows; one on
    // the right edge's tick starts on pixel 800, outside.
    const std::vector<Event> notes = {
        Note(0, 48, 64, 3000),   Note(10, 60, 64, 5),    Note(1900, 62, 127, 10, true), Note(1919, 64, 0, 10),
        Note(2000, 65, 64, 100), Note(3900, 67, 64, 10), Note(4000, 69, 64, 10)};
    for (int32_t left : {0, 1920, 2001, 3000, 3840, 4100}) {
        SCOPED_TRACE(left);
        PianoFixture f(notes);
        f.piano->SetLeftTick(left);
        std::vector<int32_t> found, scanned;
        for (const DrawnNote& n : f.piano->DrawnNotes())
            found.push_back(n.index);
        for (const DrawnNote& n : f.piano->DrawnNotesByScan())
            scanned.push_back(n.index);
        EXPECT_EQ(found, scanned);
    }
    PianoFixture f(notes);
    const std::vector<DrawnNote> drawn = f.piano->DrawnNotes();
    ASSERT_EQ(drawn.size(), 4u);  // 0, 10, 1900, 1919
    // Velocity 127 selected: the loud blue inverted; velocity 0: soft black.
    EXPECT_EQ(drawn[2].color, 0x00FFFFu);
    EXPECT_TRUE(drawn[2].selected);
    EXPECT_EQ(drawn[3].color, 0u);
    // Lengthening a note is seen at once: the longest note is not stale.
    SelectOne(f.song(), 1, 5);
    ASSERT_TRUE(ChangeNoteLength(f.song(), 1, 5, 5000));
    f.piano->SetLeftTick(8000);
    ASSERT_EQ(f.piano->DrawnNotes().size(), 1u);
    EXPECT_EQ(f.piano->DrawnNotes()[0].index, 5);
}

TEST(PianoRoll, FollowsTheCurrentTrack)
{
    // Tracks 1 and 2 hold a note each.
    PianoFixture f({Note(0, 60, 64, 10)});
    InsertEvent(f.song(), 2, Note(0, 62, 64, 10), -1, false);
    f.doc->ChooseTrack(2);
    EXPECT_EQ(f.piano->Track(), 1);
    f.doc->ChooseTrack(1);
    f.piano->SetFollow(true);
    f.doc->ChooseTrack(2);
    EXPECT_EQ(f.piano->Track(), 2);
}

TEST(PianoRoll, NextSelectedWrapsAfterAsking)
{
    PianoFixture f({Note(0, 60, 64, 10, true), Note(10, 62, 64, 10), Note(20, 64, 64, 10, true)});
    EXPECT_TRUE(f.piano->NextSelected(true));
    EXPECT_EQ(f.piano->CurrentNote(), 0);
    EXPECT_TRUE(f.piano->NextSelected(true));
    EXPECT_EQ(f.piano->CurrentNote(), 2);
    f.messages.Answer(Button::No);
    EXPECT_FALSE(f.piano->NextSelected(true));
    EXPECT_EQ(f.piano->CurrentNote(), 2);
    EXPECT_TRUE(f.piano->NextSelected(true));  // Yes: from the start again
    EXPECT_EQ(f.piano->CurrentNote(), 0);
    EXPECT_TRUE(f.piano->NextSelected(false));  // nothing before: 342, Yes
    EXPECT_EQ(f.piano->CurrentNote(), 2);
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{308, 308, 342}));
}

TEST(PianoRoll, FromAndToKeepTheirOrder)
{
    // The ruler's menu at tick 504 (pixel 210, in measure 2: 480..959),
    // snapping off; then F11/F12 on a note at 100.
    PianoFixture f({Note(100, 60, 64, 10)});
    f.piano->SetSnap(false);
    f.piano->RightRelease(210, 5);
    EXPECT_EQ(f.host.menus, std::vector<PianoHost::Menu>{PianoHost::Menu::kPosition});
    const auto items = f.piano->PositionMenu();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].text, "Play Start at 2.1:024");
    EXPECT_EQ(items[1].text, "Play Start at 2.1:000");
    EXPECT_EQ(items[5].text, "Set To to 2.4:119");
    struct Step {
        int32_t id;
        int32_t from, to;
    };
    const Step steps[] = {
        {CPiano::kPlayStartAt + 5, 0, 959},    // To = last tick of measure 2
        {CPiano::kPlayStartAt + 2, 504, 959},  // From = 504
        {CPiano::kPlayStartAt + 4, 504, 504},  // To = 504
        {CPiano::kPlayStartAt + 3, 480, 504},  // From = 480
    };
    for (const Step& s : steps) {
        f.piano->RunPositionCommand(s.id);
        EXPECT_EQ(f.song().from, s.from) << s.id;
        EXPECT_EQ(f.song().to, s.to) << s.id;
    }
    f.piano->NextSelected(true);  // no selection: asks, finds none
    SelectOne(f.song(), 1, 0);
    ASSERT_TRUE(f.piano->NextSelected(true));
    f.piano->SetFromToCurrent(true);  // To 100 pulls From back to 100
    EXPECT_EQ(f.song().from, 100);
    EXPECT_EQ(f.song().to, 100);
    f.piano->RunPositionCommand(CPiano::kPlayStartAt);
    EXPECT_EQ(f.doc->NowTime(), 504);
}

TEST(PianoRoll, CursorsFollowTheMode)
{
    PianoFixture f({Note(120, 60, 64, 100, true)});
    const PixelRect r = f.piano->Geometry().NoteRect(f.Events()[0]);
    using C = CPiano::Cursor;
    EXPECT_EQ(f.piano->CursorAt(r.left + 2, r.top + 1), C::kOverNote);
    EXPECT_EQ(f.piano->CursorAt(r.right + 1, r.top + 1), C::kSizeWE);
    EXPECT_EQ(f.piano->CursorAt(400, 400), C::kArrow);
    f.piano->SetTool(PianoRollMode::kDraw);
    EXPECT_EQ(f.piano->CursorAt(400, 400), C::kNoteValue);
    EXPECT_EQ(f.piano->CursorAt(400, 5), C::kArrow);
    f.piano->SetTool(PianoRollMode::kErase);
    EXPECT_EQ(f.piano->CursorAt(400, 400), C::kEraseNothing);
    f.piano->LeftPress(r.left + 2, r.top + 1, {});
    EXPECT_EQ(f.piano->CursorAt(r.left + 3, r.top + 1), C::kEraser);
    EXPECT_EQ(f.piano->CursorAt(400, 400), C::kNotAllowed);
}

TEST(PianoRoll, ScrollsByMeasuresAndRows)
{
    // 4/4: measures of 480; the window is 1920 ticks (four measures) wide.
    PianoFixture f({});
    struct Case {
        CPiano::Scroll how;
        int32_t thumb;
        int32_t measure;
    };
    const Case cases[] = {
        {CPiano::Scroll::kLineForward, 0, 1},  {CPiano::Scroll::kPageForward, 0, 5},
        {CPiano::Scroll::kPageBack, 0, 1},     {CPiano::Scroll::kLineBack, 0, 0},
        {CPiano::Scroll::kLineBack, 0, 0},      // already at the start
        {CPiano::Scroll::kThumb, 20000, 9999},  // clamped
    };
    for (const Case& c : cases) {
        f.piano->ScrollMeasures(c.how, c.thumb);
        EXPECT_EQ(f.piano->LeftMeasure(), c.measure);
    }
    f.piano->ScrollMeasures(CPiano::Scroll::kThumb, 3);
    EXPECT_EQ(f.piano->LeftTick(), 1440);
    EXPECT_EQ(f.doc->NowTime(), 1440);  // the user's scroll moves the song position
    f.piano->BringIntoView(100);
    EXPECT_EQ(f.piano->LeftTick(), 0);
    EXPECT_EQ(f.doc->NowTime(), 1440);  // the program's does not
    // 600 pixels high: every row fits, the position stays at 35.
    f.piano->ScrollRows(CPiano::Scroll::kPageBack);
    EXPECT_EQ(f.piano->Position(), 35);
    f.piano->SetClientSize(800, 200);  // 36 rows: 16..55
    f.piano->ScrollRows(CPiano::Scroll::kPageBack);
    EXPECT_EQ(f.piano->Position(), 40);
    f.piano->ScrollRows(CPiano::Scroll::kThumb, 16);  // the bar's top shows the highest position
    EXPECT_EQ(f.piano->Position(), 55);
    f.piano->ScrollRows(CPiano::Scroll::kLineBack);
    EXPECT_EQ(f.piano->Position(), 55);
    EXPECT_EQ(f.piano->KeyNameText(), "C Major");
}

// The right button: a click on an empty place opens the empty-area menu
// (its rubber band never grew); a drag selects and opens nothing; on a
// selected note it opens the selection menu.
TEST(PianoRoll, RightClicksOpenTheirMenus)
{
    PianoFixture f({Note(120, 60, 64, 100)});
    const int32_t y = f.Y(60);
    f.piano->RightPress(f.X(600), y, {});
    f.piano->RightRelease(f.X(600) + 1, y);
    f.piano->RightPress(f.X(0), y + 20, {});
    f.piano->MouseMove(f.X(300), y - 20);
    f.piano->RightRelease(f.X(300), y - 20);
    EXPECT_TRUE(f.Events()[0].Selected());
    f.piano->RightPress(f.X(144), y, {});
    f.piano->RightRelease(f.X(144), y);
    EXPECT_EQ(f.host.menus,
              (std::vector<PianoHost::Menu>{PianoHost::Menu::kEmpty, PianoHost::Menu::kSelection}));
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kSelect);
}

// "Sound Event": a clicked note is heard, a drag is heard at each new key
// only, and nothing with the option off.
TEST(PianoRoll, SoundEventWhileSelectingAndDragging)
{
    for (bool on : {true, false}) {
        PianoFixture f({Note(120, 60, 64, 100)});
        f.doc->settings().soundIt = on;
        const int32_t x = f.X(144), y = f.Y(60);
        f.piano->LeftPress(x, y, {});
        f.piano->MouseMove(x + 30, y);      // the same key
        f.piano->MouseMove(x + 30, y - 5);  // D
        f.piano->MouseMove(x + 40, y - 5);
        f.piano->LeftRelease(x + 40, y - 5);
        EXPECT_EQ(f.host.sounded, (on ? std::vector<int>{60, 62} : std::vector<int>{}));
    }
}

// A note grabbed near its end goes where the mouse is, not where its start
// was carried: 300 is the tick under the press, 25 pixels (60 ticks) on.
TEST(PianoRoll, ADraggedNoteStartsAtTheMouse)
{
    PianoFixture f({Note(120, 60, 64, 200, true)});
    const int32_t x = f.X(300), y = f.Y(60);
    f.Drag(x, y, x + 25, y);
    EXPECT_EQ(f.Events()[0].time, 360);
}

// Hints from the song redraw only what changed: a note's own rectangle
// (outline included) when its selection changes, when it is inserted and,
// from what the last paint drew, when it is deleted.
TEST(PianoRoll, HintsRedrawTheNoteNotTheWindow)
{
    PianoFixture f({Note(120, 60, 64, 100), Note(480, 64, 64, 100)});
    f.piano->PaintNotes();
    const PixelRect first = f.piano->Geometry().NoteRect(f.Events()[0]);
    const PixelRect second = f.piano->Geometry().NoteRect(f.Events()[1]);
    const auto covers = [](const PixelRect& big, const PixelRect& r) {
        return big.left <= r.left && big.top <= r.top && big.right >= r.right && big.bottom >= r.bottom;
    };
    const auto small = [](const PixelRect& r) { return (r.right - r.left) * (r.bottom - r.top) < 80 * 20; };

    f.host.redraws = 0;
    SelectOne(f.song(), 1, 0);
    ASSERT_FALSE(f.host.rects.empty());
    EXPECT_TRUE(covers(f.host.rects.back(), first));
    EXPECT_TRUE(small(f.host.rects.back()));
    EXPECT_EQ(f.host.redraws, 0);

    // The hints of one note deleted and then the next: each redraws the
    // place the last paint gave it, the second now at index 0.
    f.host.rects.clear();
    f.doc->EventDeleted(1, 0);
    ASSERT_EQ(f.host.rects.size(), 1u);
    EXPECT_TRUE(covers(f.host.rects[0], first));
    EXPECT_EQ(f.host.redraws, 0);
    f.host.rects.clear();
    f.doc->EventDeleted(1, 0);
    ASSERT_EQ(f.host.rects.size(), 1u);
    EXPECT_TRUE(covers(f.host.rects[0], second));

    // A drawn note: its new rectangle.
    f.piano->DeleteSelected();
    f.host.rects.clear();
    f.piano->SetTool(PianoRollMode::kDraw);
    f.piano->LeftPress(f.X(960), f.Y(67), {});
    f.piano->LeftRelease(f.X(960), f.Y(67));
    ASSERT_EQ(f.Events().size(), 2u);
    ASSERT_FALSE(f.host.rects.empty());
    EXPECT_TRUE(covers(f.host.rects.back(), f.piano->Geometry().NoteRect(f.Events()[1])));
    EXPECT_TRUE(small(f.host.rects.back()));
}

// The play line moves by redrawing its old and its new column; a position
// out of view turns the page, but not while a gesture holds the mouse.
TEST(PianoRoll, PlayLineFollowsThePosition)
{
    PianoFixture f({Note(120, 60, 64, 100, true)});
    const PixelRect area = f.piano->Geometry().NoteArea();
    f.doc->PlayState(240);
    EXPECT_EQ(f.piano->PlayLineX(), 100);
    f.host.rects.clear();
    f.doc->PlayState(360);
    EXPECT_EQ(f.piano->PlayLineX(), 150);
    EXPECT_EQ(f.host.rects,
              (std::vector<PixelRect>{{100, area.top, 101, area.bottom}, {150, area.top, 151, area.bottom}}));
    f.doc->PlayState(2000);  // measure 5
    EXPECT_EQ(f.piano->LeftMeasure(), 4);
    EXPECT_EQ(f.piano->PlayLineX(), 33);  // (2000 - 1920) / 2.4
    const int32_t y = f.Y(60);
    f.piano->ScrollMeasures(CPiano::Scroll::kThumb, 0, false);
    f.piano->LeftPress(f.X(144), y, {});
    f.doc->PlayState(4000);
    EXPECT_EQ(f.piano->LeftMeasure(), 0);  // held: no page turn
    EXPECT_EQ(f.piano->PlayLineX(), -1);
    f.piano->LeftRelease(f.X(144), y);
}

// Select Track shows the track chosen as current, and the follow flag
// decides whether the window then follows the song's current track.
TEST(PianoRoll, SelectTrackShowsTheChosenTrackAndSetsFollowing)
{
    PianoFixture f({Note(0, 60, 64, 50)});
    ASSERT_TRUE(f.piano->QueryCommand(kCmdSelectTracks)->enabled);
    f.piano->RunCommand(kCmdSelectTracks);  // cancelled
    EXPECT_EQ(f.host.asked, FakePianoHost::TrackChoice({1}, 1, false));
    EXPECT_EQ(f.piano->Track(), 1);

    f.host.choice = FakePianoHost::TrackChoice({2, 3}, 3, true);
    f.piano->RunCommand(kCmdSelectTracks);
    EXPECT_EQ(f.piano->Track(), 3);
    EXPECT_TRUE(f.piano->Follow());
    f.song().currentTrack = 2;
    f.doc->CurrentTrackChanged(2, true);
    EXPECT_EQ(f.piano->Track(), 2);

    f.host.choice = FakePianoHost::TrackChoice({4}, 4, false);
    f.piano->RunCommand(kCmdSelectTracks);
    f.song().currentTrack = 1;
    f.doc->CurrentTrackChanged(1, true);
    EXPECT_EQ(f.piano->Track(), 4);
}

// Event Slide from the piano roll: the current note and every later event
// of the track move by the dialog's difference, as one undo step.
TEST(PianoRoll, SlideMovesTheEventsFromTheCurrentNote)
{
    struct SlideTo : EventDialogHost {
        int32_t to = 0;
        bool RunEvent(EventForm&) override { return false; }
        bool RunKind(KindForm&) override { return false; }
        bool RunSlide(EventSlideForm& form) override
        {
            form.to.value.value = to;
            return true;
        }
        bool RunArpeggio(ArpeggioForm&) override { return false; }
        bool RunEditGroup(EditGroupForm&) override { return false; }
    } dialogs;
    PianoFixture f({Note(0, 60, 64, 50), Note(480, 62, 64, 50, true), Note(960, 64, 64, 50)});
    EventEditor editor(f.song(), f.messages);
    editor.SetDialogs(&dialogs);
    EXPECT_FALSE(f.piano->QueryCommand(kCmdEventSlide)->enabled) << "no event editor";
    f.piano->SetEventEditor(&editor);
    ASSERT_TRUE(f.piano->QueryCommand(kCmdEventSlide)->enabled);
    dialogs.to = 720;
    f.piano->RunCommand(kCmdEventSlide);
    std::vector<int32_t> times;
    for (const Event& e : f.Events())
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<int32_t>{0, 720, 1200}));
    EXPECT_TRUE(f.doc->journal().IsUndoAvailable());
}

// The window's commands and their states, as the menus and the palette
// show them.
TEST(PianoRoll, CommandStates)
{
    PianoFixture f({Note(0, 61, 64, 50, true)});  // C sharp: the accidental of the C row in C major
    struct Case {
        int32_t id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {kCmdToolSelect, true, true},        {kCmdToolDraw, true, false},
        {kCmdNoteWhole + 2, true, true},      // the quarter note, the default value
        {kCmdNoteSixtyFourth, false, false},  // the score's, not the piano roll's
        {kCmdNoteAccidental, true, true},     // the one selected note is the accidental
        {kCmdNoteNatural, true, false},      {kCmdSnap, true, true},
        {kCmdSnapWhole + 4, true, true},  // the fixture's sixteenth (30 ticks)
        {kCmdSnapWhole + 3, true, false},    {kCmdEventNextSelected, true, false},
        {kCmdEventEdit, false, false},      // no event editor given
        {kCmdEditPasteHere, false, false},  // no section on the clipboard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<CommandState> state = f.piano->QueryCommand(c.id);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->enabled, c.enabled);
        EXPECT_EQ(state->checked, c.checked);
    }
    EXPECT_FALSE(f.piano->QueryCommand(kCmdFileNew).has_value());
    f.host.section = true;
    EXPECT_TRUE(f.piano->QueryCommand(kCmdEditPasteHere)->enabled);

    f.piano->RunCommand(kCmdSnapWhole + 1);
    EXPECT_EQ(f.piano->SnapTicks(), 240);
    f.piano->RunCommand(kCmdToolDraw);
    EXPECT_EQ(f.piano->Mode(), PianoRollMode::kDraw);
    EXPECT_TRUE(f.piano->QueryCommand(kCmdToolDraw)->checked);
    // In Draw mode the spelling commands only choose for the next note.
    f.piano->RunCommand(kCmdNoteAccidental);
    EXPECT_TRUE(f.piano->QueryCommand(kCmdNoteAccidental)->checked);
    EXPECT_EQ(f.Events()[0].data1, 61);
    f.piano->RunCommand(kCmdToolSelect);
    f.piano->RunCommand(kCmdNoteNatural);  // Select: the selected note is respelled
    EXPECT_EQ(f.Events()[0].data1, 60);
}

// A zoom spin sets the shared value for every window; the background is
// made again for a zoom, a scroll of the rows or another clef, and kept
// for a scroll in time.
TEST(PianoRoll, BackgroundKeyFollowsWhatTheBackgroundShows)
{
    PianoFixture f({});
    const PianoBackgroundKey start = f.piano->BackgroundKey();
    f.piano->ScrollMeasures(CPiano::Scroll::kLineForward);
    EXPECT_EQ(f.piano->BackgroundKey(), start);
    EXPECT_TRUE(f.piano->SetZoom(16, 2));  // rows of 7
    EXPECT_EQ(f.shared.yNote, 7);
    EXPECT_NE(f.piano->BackgroundKey(), start);
    EXPECT_FALSE(f.piano->SetZoom(16, 2));
    EXPECT_TRUE(f.piano->SetZoom(16, 1));
    EXPECT_EQ(f.piano->BackgroundKey(), start);
    PianoWindowFlags alto = f.piano->Flags();
    alto.alto = true;
    f.piano->SetFlags(alto);
    EXPECT_NE(f.piano->BackgroundKey(), start);
    f.piano->SetFlags(PianoWindowFlags{.autoSnap = false});
    f.piano->SetClientSize(800, 200);
    f.piano->ScrollRows(CPiano::Scroll::kLineBack);
    EXPECT_NE(f.piano->BackgroundKey().middleLine, start.middleLine);
}

}  // namespace
}  // namespace kv
