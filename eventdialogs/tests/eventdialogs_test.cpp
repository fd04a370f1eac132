/*
 * Exercises the event dialogs' form rules and the event editor, with scripted dialogs standing in
 * for the user. Form tests build an EventForm on a fixture song, fill in fields, and check
 * Accept's outcome, the shown text, the stored payload and the message numbers. Editor tests
 * script the dialog callbacks, run one editor command, and compare the track events and the undo
 * state. A patch-names fixture writes a small patch-set file to a per-process temp folder so the
 * patch list and its find, sort and set choices can be checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "eventdialogs/eventeditor.h"
#include "platform/memorysettings.h"
#include "song/selection.h"
#include "sysex/hextext.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;
using test::Selected;

// Dialogs answered by scripts. A script fills the form and says whether
// OK was pressed; an event dialog that stays open after OK is shown again
// (attempt counts up), as the real one stays open.
struct ScriptedDialogs : EventDialogHost {
    explicit ScriptedDialogs(Messages& m) : messages(m) {}
    Messages& messages;
    std::function<bool(EventForm&, int attempt)> event;
    std::function<bool(KindForm&)> kind;
    std::function<bool(EventSlideForm&)> slide;
    std::function<bool(ArpeggioForm&)> arpeggio;
    std::function<bool(EditGroupForm&)> group;
    int eventDialogs = 0;

    // Each pass runs the script with the attempt number. No script, or a false return, means
    // Cancel. kStay loops for another attempt; any other outcome returns whether it was kAccept.
    bool RunEvent(EventForm& form) override
    {
        ++eventDialogs;
        for (int attempt = 0;; ++attempt) {
            if (!event || !event(form, attempt))
                return false;
            const EventForm::Outcome o = form.Accept(messages);
            if (o != EventForm::Outcome::kStay)
                return o == EventForm::Outcome::kAccept;
        }
    }
    // An unset script counts as Cancel.
    bool RunKind(KindForm& f) override { return kind && kind(f); }
    bool RunSlide(EventSlideForm& f) override { return slide && slide(f); }
    bool RunArpeggio(ArpeggioForm& f) override { return arpeggio && arpeggio(f); }
    bool RunEditGroup(EditGroupForm& f) override { return group && group(f); }
};

struct EditorFixture : OpsFixture {
    // Connected in the constructor body, after both members exist, so every dialog the editor
    // opens goes through the scripts.
    EditorFixture() { editor.SetDialogs(&dialogs); }
    ScriptedDialogs dialogs{messages};
    EventEditor editor{*song, messages};
};

TEST(HexText, ReadsBytesAndStopsAtAnIllegalCharacter)
{
    struct Case {
        const char* text;
        size_t max;
        std::vector<uint8_t> bytes;
        bool illegal;
    };
    // Spaces, tabs and line ends separate bytes, and a lone digit is a byte ("1" gives 0x01). ";"
    // skips to the end of the line, and max stops reading after two bytes. An illegal character
    // ends reading but keeps what came before, including the lone 4 of "4G". Empty text gives no
    // bytes and is not illegal.
    const Case cases[] = {
        {"F0 43 10 f7", 10, {0xF0, 0x43, 0x10, 0xF7}, false},
        {"F043\t1\r\n7", 10, {0xF0, 0x43, 0x01, 0x07}, false},
        {"12 ; a comment 34\n56", 10, {0x12, 0x56}, false},
        {"12 34 56", 2, {0x12, 0x34}, false},
        {"F0 4G", 10, {0xF0, 0x04}, true},
        {"x", 10, {}, true},
        {"", 10, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HexText read = ReadHexText(c.text, c.max);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.illegal, c.illegal);
    }
}

// What OK does with the system exclusive text: the message shown, whether
// the dialog stays, and what is stored.
TEST(EventForms, SysExTextOnOk)
{
    struct Case {
        const char* text;
        Button answer;  // to message 225
        std::vector<int> messages;
        EventForm::Outcome outcome;
        std::vector<uint8_t> stored;
    };
    // "43 10" raises message 225 and follows the answer: No keeps the dialog open, Yes stores the
    // two bytes as typed. Blank text cancels without any message.
    const Case cases[] = {
        {"43 10 7F F7", Button::Yes, {}, EventForm::Outcome::kAccept, {0x43, 0x10, 0x7F, 0xF7}},
        {"43 80 F7", Button::Yes, {224}, EventForm::Outcome::kStay, {}},
        {"43 10", Button::No, {225}, EventForm::Outcome::kStay, {}},
        {"43 10", Button::Yes, {225}, EventForm::Outcome::kAccept, {0x43, 0x10}},
        // Typed by mistake: said, and kept for mending, never dropped.
        {"F0 4G", Button::Yes, {224}, EventForm::Outcome::kStay, {}},
        {"  ", Button::Yes, {}, EventForm::Outcome::kCancel, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OpsFixture f;
        f.Set(1, {});
        f.messages.Answer(c.answer);
        // The payload starts empty, so only the text set next decides what Accept checks.
        EventForm form(*f.song, 1, Ev(0, 0xF0, 0xF0), {}, true, false, 1);
        form.SetText(EventField::kSysEx, c.text);
        EXPECT_EQ(form.Accept(f.messages), c.outcome);
        EXPECT_EQ(f.messages.numbers(), c.messages);
        if (c.outcome == EventForm::Outcome::kAccept) {
            EXPECT_EQ(form.Payload(), c.stored);
        }
    }
}

TEST(EventForms, TimeSignatureClicks)
{
    OpsFixture f;
    f.Set(0, {});
    struct Case {
        int numerator;
        int clicks;  // after the numerator, or typed when set
        int typedClicks;
        bool refused;
    };
    // Setting the numerator resets clicks: 6 gives 2, 7 gives 7, 12 gives 4, and 4 keeps 4. Typing
    // 3 clicks under a numerator of 4 is refused with message 228 and the dialog stays open, while
    // 2 is accepted.
    const Case cases[] = {
        {6, 2, 0, false}, {7, 7, 0, false}, {12, 4, 0, false}, {4, 4, 3, true}, {4, 4, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numerator);
        // One fixture serves every case, so earlier messages are cleared before each one.
        f.messages.Clear();
        EventForm form(*f.song, 0, Ev(0, 0x10, 4, 2, 4), {}, true, false, 1);
        form.SetNumber(EventField::kNumerator, c.numerator);
        EXPECT_EQ(form.Number(EventField::kClicks).value, c.clicks);
        if (c.typedClicks)
            form.SetNumber(EventField::kClicks, c.typedClicks);
        EXPECT_EQ(form.Accept(f.messages),
                  c.refused ? EventForm::Outcome::kStay : EventForm::Outcome::kAccept);
        EXPECT_EQ(f.messages.Has(228), c.refused);
    }
}

// Typed fields: what each reads, and that a text it cannot read leaves the
// field as it was.
TEST(EventForms, TypedFields)
{
    OpsFixture f;
    f.Set(1, {});
    struct Case {
        Event e;
        EventField field;
        const char* typed;
        bool read;
        const char* shown;
    };
    // The tempo starts so that the form shows 120.00, which the unreadable "1." case must leave in
    // place.
    Event tempo = Ev(0, 0x00);
    tempo.SetTempo(12000);
    const Case cases[] = {
        // A note of 119 ticks shows 120: 1:000 at 120 ticks per quarter.
        {Note(0, 60, 100, 119), EventField::kLength, nullptr, true, "1:000"},
        {Note(0, 60, 100, 119), EventField::kLength, "2:000", true, "2:000"},
        {Note(0, 60, 100, 119), EventField::kLength, "two", false, "1:000"},
        {Note(0, 60), EventField::kKey, "C#4", true, "C# 4"},
        {Note(0, 60), EventField::kKey, "H9", false, "C  5"},
        {Note(0, 60), EventField::kTime, "2:000", true, "1.3:000"},
        {Note(0, 60), EventField::kTime, " ", false, "1.1:000"},
        // "1.5" reads as 1 and 5 hundredths, held at the slowest tempo.
        {tempo, EventField::kTempo, "1.5", true, "8.00"},
        {tempo, EventField::kTempo, "97.25", true, "97.25"},
        {tempo, EventField::kTempo, "1.", false, "120.00"},
        {Ev(0, 0x20, 5), EventField::kText, "la\r\nla\t", true, "lala"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(shown)");
        EventForm form(*f.song, 1, c.e, {'x'}, true, false, 1);
        // With no typed text, only the first display is checked. Otherwise SetText reports whether
        // it read the text, and an unread text keeps the old display. For example, "H9" leaves "C
        // 5", and line ends and tabs are dropped from text.
        if (c.typed) {
            EXPECT_EQ(form.SetText(c.field, c.typed), c.read);
        }
        EXPECT_EQ(form.Text(c.field), c.shown);
    }
}

TEST(EventForms, NoteLengthIsStoredOneShorterAndNeverBelowOne)
{
    OpsFixture f;
    f.Set(1, {});
    // A typed length of 240 stores 239, and both 1 and 0 store 1, the floor.
    for (const auto& [typed, stored] : std::vector<std::pair<int, int>>{{240, 239}, {1, 1}, {0, 1}}) {
        EventForm form(*f.song, 1, Note(0, 60), {}, true, false, 1);
        form.SetNumber(EventField::kLength, typed);
        EXPECT_EQ(form.Result().value, stored) << typed;
    }
}

TEST(EventForms, LyricEventsSetTheText)
{
    OpsFixture f;
    f.Set(1, {});
    // A payload of a single carriage return reads as lyric choice 1 and disables the text field.
    EventForm form(*f.song, 1, Ev(0, 0x20, 5), {'\r'}, true, false, 1);
    EXPECT_EQ(form.Number(EventField::kLyric).value, 1);
    EXPECT_FALSE(form.TextEnabled());
    // Each choice rewrites the payload: 2 gives a line feed, 3 gives nothing, 0 gives a space.
    // After choice 0 the text field is enabled again.
    const std::pair<int, std::vector<uint8_t>> cases[] = {{2, {'\n'}}, {3, {}}, {0, {' '}}};
    for (const auto& [choice, payload] : cases) {
        form.SetNumber(EventField::kLyric, choice);
        EXPECT_EQ(form.Payload(), payload) << choice;
    }
    EXPECT_TRUE(form.TextEnabled());
    // A 10000-character text is stored whole.
    form.SetText(EventField::kText, std::string(10000, 'a'));
    EXPECT_EQ(form.Payload().size(), 10000u);
}

TEST(EventForms, LookUpTakesTheLastEarlierEventOfTheSameStatusAndController)
{
    OpsFixture f;
    // Only the event at 0 qualifies. The one at 10 has another controller, the one at 20 another
    // status byte, and the one at 40 lies after the edited time 30.
    f.Set(1, {Ev(0, 0xB0, 7, 90), Ev(10, 0xB0, 10, 20), Ev(20, 0xB1, 7, 30), Ev(40, 0xB0, 7, 50)});
    EventForm form(*f.song, 1, Ev(30, 0xB0, 7, 0), {}, true, false, 1);
    ASSERT_TRUE(form.LookUp());
    EXPECT_EQ(form.Number(EventField::kValue).value, 90);
    // There is no earlier controller 11, so LookUp fails and the value stays at the edited event's
    // 5.
    EventForm none(*f.song, 1, Ev(30, 0xB0, 11, 5), {}, true, false, 1);
    EXPECT_FALSE(none.LookUp());
    EXPECT_EQ(none.Number(EventField::kValue).value, 5);
}

// An empty track of one channel (5): the note starts from the defaults.
TEST(EventEditor, InsertsANoteWithTheDefaultsOnTheTracksChannel)
{
    EditorFixture f;
    f.Set(1, {});
    f.song->tracks[1].channelMode = kOneChannel;
    f.song->tracks[1].channel = 4;
    // Choice 0 is the first kind in the kind table.
    f.dialogs.kind = [](KindForm& k) {
        k.SetChoice(0);
        return true;
    };
    // Shift Following is disabled for a new event, and the default length shows 1:000.
    f.dialogs.event = [](EventForm& form, int) {
        EXPECT_FALSE(form.ShiftEnabled());
        EXPECT_EQ(form.Text(EventField::kLength), "1:000");
        return true;
    };
    ASSERT_TRUE(f.editor.Insert(OpsFixture::Set1(1), 1, -1));
    // Channel 4 ends up in the status nibble, giving 0x94, and the shown length 1:000 is stored as
    // 119.
    EXPECT_EQ(f.Events(1), (std::vector<Event>{Ev(0, 0x94, 0, 64, 119)}));
    EXPECT_TRUE(f.journal.IsUndoAvailable());
}

// 480 -> 240 with Shift Following moves every later event as far; without
// it the note alone moves and the track stays in order.
TEST(EventEditor, EditMovesTheEventAloneOrWithTheFollowingEvents)
{
    // With shift on, the moved note's change of -240 also moves 600 to 360 and 960 to 720; with it
    // off, only the note moves.
    const std::pair<bool, std::vector<int32_t>> cases[] = {
        {true, {0, 240, 360, 720}},
        {false, {0, 240, 600, 960}},
    };
    for (const auto& [shift, times] : cases) {
        SCOPED_TRACE(shift);
        EditorFixture f;
        f.Set(1, {Note(0, 60), Note(480, 62), Note(600, 64), Note(960, 65)});
        // The typed time 2:000 is 240 ticks here, as the expected times show.
        f.dialogs.event = [shift = shift](EventForm& form, int) {
            form.SetText(EventField::kTime, "2:000");
            form.SetShiftFollowing(shift);
            return true;
        };
        ASSERT_TRUE(f.editor.Edit(OpsFixture::Set1(1), 1, 1));
        EXPECT_EQ(f.Times(1), times);
        // The editor keeps the last Shift Following setting for later edits.
        EXPECT_EQ(f.editor.ShiftFollowing(), shift);
    }
}

// Refusals and cancels change nothing and leave nothing to undo.
TEST(EventEditor, RefusalsRecordNoStep)
{
    EditorFixture f;
    f.Set(0, {Ev(0, 0x10, 4, 2, 4)});
    f.Set(1, {Ev(0, 0xF0, 0xF0)});
    const std::vector<Event> conductor = f.Events(0);
    // Both edits are refused at the first OK, and the script gives up on the second attempt.
    // Clicks 3 under numerator 4 raises 228, and "43 9" raises 225, which is answered No.
    f.dialogs.event = [](EventForm& form, int attempt) {
        form.SetNumber(EventField::kClicks, 3);
        form.SetText(EventField::kSysEx, "43 9");
        // The dialog stayed open; the user gives up.
        return attempt == 0;
    };
    EXPECT_FALSE(f.editor.Edit(OpsFixture::Set1(0), 0, 0));
    f.messages.Answer(Button::No);
    EXPECT_FALSE(f.editor.Edit(OpsFixture::Set1(1), 1, 0));
    // The messages arrive in edit order, one per refusal.
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{228, 225}));
    EXPECT_EQ(f.Events(0), conductor);
    EXPECT_FALSE(f.journal.IsUndoAvailable());
}

// C-E-G at 480, spacing 30.
TEST(EventEditor, ArpeggioBothWaysAndChord)
{
    struct Case {
        ArpeggioOrder order;
        int32_t spacing;
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {ArpeggioOrder::kAscending, 30, {Note(480, 60), Note(510, 64), Note(540, 67)}},
        {ArpeggioOrder::kDescending, 30, {Note(480, 67), Note(510, 64), Note(540, 60)}},
        // Times past the last tick are held there, never wrapped.
        {ArpeggioOrder::kAscending, 0x7FFFFFFF, {Note(480, 60), Note(0x7FFFFFFF, 64), Note(0x7FFFFFFF, 67)}},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.LongMeasures();
        // The notes are given out of key order, so both orders have to rearrange them.
        f.Set(1, {Selected(Note(480, 67)), Selected(Note(480, 60)), Selected(Note(480, 64))});
        f.dialogs.arpeggio = [&](ArpeggioForm& form) {
            EXPECT_EQ(form.spacing.value, 60);  // timebase / 16 the first time
            form.spacing.Set(c.spacing);
            form.order = c.order;
            return true;
        };
        // Ascending puts keys 60, 64 and 67 at 480, 510 and 540, and Descending reverses the keys.
        // With a spacing equal to the largest tick, 480 plus the spacing overflows and is held at
        // the last tick.
        ASSERT_TRUE(f.editor.Arpeggio(OpsFixture::Set1(1), {{1, 0}, {1, 1}, {1, 2}}));
        // Events of one time keep the order the track's sort gives them.
        const auto byTimeAndKey = [](std::vector<Event> events) {
            // Selection flags are cleared, and equal times are sorted by key, so only times and
            // keys are compared.
            for (Event& e : events)
                e.SetSelected(false);
            std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
                return std::pair(a.time, a.data1) < std::pair(b.time, b.data1);
            });
            return events;
        };
        EXPECT_EQ(byTimeAndKey(f.Events(1)), byTimeAndKey(c.expected));
    }
    EditorFixture f;
    f.Set(1, {Selected(Note(100, 60)), Selected(Note(130, 64))});
    f.Set(2, {Selected(Note(120, 67))});
    // Chord moves all three listed notes, across both tracks, to 100, the time of the first listed
    // and earliest of them.
    ASSERT_TRUE(f.editor.Chord(TrackSet{{1, 2}, 1}, {{1, 0}, {2, 0}, {1, 1}}));
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{100, 100}));
    EXPECT_EQ(f.Times(2), (std::vector<int32_t>{100}));
}

TEST(EventEditor, SlideFromTheRowInMergedOrder)
{
    EditorFixture f;
    f.Set(1, {Note(0, 60), Note(100, 61), Note(200, 62)});
    f.Set(2, {Note(100, 70), Note(150, 71)});
    f.dialogs.slide = [](EventSlideForm& form) {
        // The start defaults to the row's time, so sliding to 40 shifts by -60.
        EXPECT_EQ(form.start.value.value, 100);
        form.to.value.Set(40);
        return true;
    };
    // The row of track 2's event at 100 comes after track 1's there.
    ASSERT_TRUE(f.editor.Slide(TrackSet{{1, 2}, 1}, 100, {{2, 0}, {1, 2}}));
    // Track 1's note at 100 comes before the row in merged order and stays put. Its note at 200
    // becomes 140, and track 2's notes at 100 and 150 become 40 and 90.
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 100, 140}));
    EXPECT_EQ(f.Times(2), (std::vector<int32_t>{40, 90}));
}

TEST(EventEditor, DeleteAndGroupEditWorkOnTheSelection)
{
    EditorFixture f;
    f.Set(1, {Note(0, 60), Selected(Note(10, 62)), Selected(Note(20, 64, 100, 60, 2))});
    f.dialogs.group = [](EditGroupForm& form) {
        // The start shows the first selected event's time.
        EXPECT_EQ(form.start.value.value, 10);
        EXPECT_EQ(form.channel.value, 0);  // the track has no single channel
        // Channel 4 as shown is stored as 3 on both selected notes, including the one that was on
        // 2. Transpose 12 lifts 62 and 64 to 74 and 76.
        form.channel.Set(4);
        form.transpose.Set(12);
        return true;
    };
    ASSERT_TRUE(f.editor.EditGroup(OpsFixture::Set1(1)));
    EXPECT_EQ(f.Events(1)[1], Selected(Note(10, 74, 100, 60, 3)));
    EXPECT_EQ(f.Events(1)[2], Selected(Note(20, 76, 100, 60, 3)));
    // Only the selected notes are deleted; the unselected note at 0 stays.
    f.editor.DeleteSelected(OpsFixture::Set1(1));
    EXPECT_EQ(f.Events(1), (std::vector<Event>{Note(0, 60)}));
}

TEST(EventEditor, TieNotesJoinsTouchingNotesOfOneKey)
{
    EditorFixture f;
    // The notes at 0 and 60 of key 60 touch, so they join into one of length 120 with the first
    // note's velocity. The key-62 note and the note at 200 are left alone.
    f.Set(1, {Selected(Note(0, 60, 100, 60)), Selected(Note(60, 60, 90, 60)), Selected(Note(60, 62)),
              Selected(Note(200, 60, 80, 10))});
    ASSERT_TRUE(f.editor.CanTie(OpsFixture::Set1(1)));
    ASSERT_TRUE(f.editor.TieNotes(OpsFixture::Set1(1)));
    std::vector<Event> got = f.Events(1);
    for (Event& e : got)
        e.SetSelected(false);
    EXPECT_EQ(got, (std::vector<Event>{Note(0, 60, 100, 120), Note(60, 62), Note(200, 60, 80, 10)}));
    // With nothing left to join, CanTie returns false.
    EXPECT_FALSE(f.editor.CanTie(OpsFixture::Set1(1)));
}

// Channel 1 names its patches from a plain set, channel 2 from a banked one
// whose second bank names "Piano" again.
struct PatchNamesFixture : EditorFixture {
    PatchNamesFixture()
    {
        // The folder is cleared first so that a leftover from an earlier run cannot change the
        // sets read.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Two sets are written: a plain one, and a banked one whose banks are listed by name. The
        // second set is then assigned to channel 2 of port Synth.
        std::ofstream(folder / "sets.ini")
            << "[List of Patch Sets]\nNumSets=2\nSet1=General MIDI\nSet2=Studio\n"
               "[General MIDI]\n0=Piano\n1=Bright Piano\n40=Violin\n"
               "[Studio]\nType=Banks\nMethod=CC0\nBank0=Studio A\nBank0/1=Studio B\n"
               "[Studio A]\n0=Piano\n7=Clav\n[Studio B]\n0=Piano\n5=Organ\n";
        EXPECT_TRUE(library.ImportSets(folder / "sets.ini"));
        library.SetPorts({"Synth"});
        store.WriteString(kProgramAppKey, "Synth Patches", "Chan2", "Studio");
        library.LoadAssignments();
    }
    ~PatchNamesFixture() { std::filesystem::remove_all(folder); }
    // Each row's columns joined by "|".
    static std::vector<std::string> Rows(const EventForm& form)
    {
        std::vector<std::string> out;
        for (const PatchRow& r : form.PatchNames()->Rows())
            out.push_back(r.columns[0] + "|" + r.columns[1]);
        return out;
    }
    static std::string Chosen(const EventForm& form)
    {
        const int row = form.PatchNames()->SelectedRow();
        // An empty string stands for no selected row.
        return row < 0 ? "" : Rows(form)[size_t(row)];
    }
    EventForm Form(const Event& e)
    {
        EventForm form(*song, 1, e, {}, true, false, 1);
        form.AttachPatchNames(library, 0, false);
        return form;
    }
    std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("kvpatchevent_" + std::to_string(getpid()));
    MemorySettings store;
    ChannelSetTable table;
    // library is given the store, the table and the folder, so those are declared before it.
    PatchLibrary library{messages, store, table, folder};
};

// The list and the patch and bank fields follow each other, and another
// channel lists its own set.
TEST(EventForms, PatchNamesFollowTheFieldsAndTheChannel)
{
    PatchNamesFixture f;
    Event pc = Ev(0, 0xC0, 40, 0, 0);
    EventForm form = f.Form(pc);
    // Program numbers are shown one-based, so data1 40 lists and selects "41|Violin".
    EXPECT_EQ(PatchNamesFixture::Rows(form),
              (std::vector<std::string>{"1|Piano", "2|Bright Piano", "41|Violin"}));
    EXPECT_EQ(PatchNamesFixture::Chosen(form), "41|Violin");
    // Choosing row 1 sets the program field to 2 and data1 to 1; the plain set gives no bank, so
    // Bank() is -1.
    form.SelectPatchRow(1);
    EXPECT_EQ(form.Number(EventField::kProgram).value, 2);
    EXPECT_EQ(form.Result().data1, 1);
    EXPECT_EQ(form.Result().Bank(), -1);

    // Channel 2 switches the list to the banked set, with rows ordered by program and then by
    // bank.
    form.SetNumber(EventField::kChannel, 2);
    EXPECT_EQ(PatchNamesFixture::Rows(form),
              (std::vector<std::string>{"1, 0/0|Piano", "1, 0/1|Piano", "6, 0/1|Organ", "8, 0/0|Clav"}));
    EXPECT_EQ(form.PatchNames()->SetChoice(), 2) << "Studio";
    struct Step {
        std::function<void(EventForm&)> act;
        int program;  // data1
        int bank;
        const char* chosen;
    };
    // Each step updates the other side. Picking a row sets the program and bank, and typing a
    // program or bank picks the matching row. A blank bank low clears the bank to -1 and removes
    // the selection.
    const Step steps[] = {
        {[](EventForm& x) { x.SelectPatchRow(2); }, 5, 256, "6, 0/1|Organ"},
        {[](EventForm& x) { x.SetNumber(EventField::kProgram, 1); }, 0, 256, "1, 0/1|Piano"},
        {[](EventForm& x) { x.SetText(EventField::kBankHigh, "0"); }, 0, 0, "1, 0/0|Piano"},
        {[](EventForm& x) { x.SetNumber(EventField::kProgram, 8); }, 7, 0, "8, 0/0|Clav"},
        {[](EventForm& x) { x.SetText(EventField::kBankLow, ""); }, 7, -1, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.chosen);
        s.act(form);
        EXPECT_EQ(form.Result().data1, s.program);
        EXPECT_EQ(form.Result().Bank(), s.bank);
        // Bank low shows the low seven bits of the bank, or nothing when there is no bank.
        EXPECT_EQ(form.Text(EventField::kBankLow), s.bank < 0 ? "" : std::to_string(s.bank & 0x7F));
        EXPECT_EQ(PatchNamesFixture::Chosen(form), s.chosen);
    }
    // The form's channel 2 is stored zero-based as 1.
    EXPECT_EQ(form.Result().Channel(), 1);
}

// Find keeps the names holding the text in any case; Sort lists names
// first; choosing a set assigns it to the port and channel, here numbers
// only.
TEST(EventForms, PatchNamesFindSortAndSet)
{
    PatchNamesFixture f;
    EventForm form = f.Form(Ev(0, 0xC0, 0, 0, 0));
    // Find ignores case, so PIANO keeps both Piano names.
    form.SetPatchFind("PIANO");
    EXPECT_EQ(PatchNamesFixture::Rows(form), (std::vector<std::string>{"1|Piano", "2|Bright Piano"}));
    // Sorting by name moves the name column first and orders the rows by name; program 0 stays
    // chosen.
    form.TogglePatchSort();
    EXPECT_TRUE(form.PatchSortByName());
    EXPECT_EQ(PatchNamesFixture::Rows(form), (std::vector<std::string>{"Bright Piano|2", "Piano|1"}));
    EXPECT_EQ(PatchNamesFixture::Chosen(form), "Piano|1");
    EXPECT_FALSE(form.PatchSetAssigned());
    // Set 0 gives numbers only, so the list empties, yet the library's assignment for port 0,
    // channel 0 stays -1.
    form.ChoosePatchSet(0);
    EXPECT_TRUE(form.PatchSetAssigned());
    EXPECT_TRUE(form.PatchNames()->Rows().empty());
    EXPECT_EQ(f.library.AssignedSet(0, 0), -1);
}

// The editor opens the Patch Event dialog with the names of the track's
// port, starts it on the program-wide sort and hands back what the dialog
// left, Cancel or OK; a name picked in the list is what OK stores.
TEST(EventEditor, PatchEventDialogListsNamesAndReportsTheSortAndSet)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        PatchNamesFixture f;
        f.Set(1, {Ev(0, 0xC0, 0, 0, 0)});
        std::vector<std::pair<bool, bool>> closed;
        // The three callbacks supply the library, start the dialog sorted by name, and record the
        // sort and set state when the dialog closes.
        f.editor.SetPatchNames({[&f] { return &f.library; }, [] { return true; },
                                [&closed](bool sort, bool set) {
                                    closed.push_back({sort, set});
                                }});
        f.dialogs.event = [ok](EventForm& form, int) {
            EXPECT_TRUE(form.PatchSortByName());
            EXPECT_EQ(PatchNamesFixture::Rows(form),
                      (std::vector<std::string>{"Bright Piano|2", "Piano|1", "Violin|41"}));
            // Row 2 in name order is Violin, shown as 41, which OK stores as data1 40.
            form.SelectPatchRow(2);
            form.TogglePatchSort();
            return ok;
        };
        EXPECT_EQ(f.editor.Edit(OpsFixture::Set1(1), 1, 0), ok);
        // The closing callback runs once on both Cancel and OK, reporting the toggled sort and no
        // set assigned.
        EXPECT_EQ(closed, (std::vector<std::pair<bool, bool>>{{false, false}}));
        // Cancel leaves data1 at 0.
        EXPECT_EQ(f.Events(1)[0].data1, ok ? 40 : 0);
    }
}

}  // namespace
}  // namespace kv
