/*
 * Tests the undo journal on real song data: Build loads a conductor track plus numbered tracks
 * from byte streams inside a suppressed "Load Song" step, so nothing from loading can be undone.
 * Each test then edits inside BeginStep/EndStep and compares packed streams from Saved() or
 * Packed() before and after journal.Undo. A second Undo restores the edited state, so Undo toggles
 * between the two. The fake notifier and host record hints, modified calls, autosave timer starts
 * and engine refreshes, which the later tests check against each step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fakemessages.h"
#include "song/eventops.h"
#include "song/mapbuild.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "song/undostep.h"
#include "song/undotracks.h"

namespace kv {
namespace {

// Keeps every hint in order and counts SetModified calls, so a test can show that an empty step
// marks nothing modified and that EditUndo sends exactly one hint.
class CountingNotifier : public SongNotifier {
public:
    void Notify(const CNotify& hint) override { hints.push_back(hint); }
    void SetModified() override { ++modified; }
    std::vector<CNotify> hints;
    int modified = 0;
};

// Answers every query from public fields the tests set; only StartAutoSave and RefreshPlaying
// record their calls.
class ScriptedHost : public UndoHost {
public:
    bool AutoSaveOn() const override { return on; }
    int32_t AutoSaveMinutes() const override { return minutes; }
    void DisableAutoSave() override { on = false; }
    bool AutoSavePending() const override { return pending; }
    bool StartAutoSave(int64_t dueInMs) override
    {
        starts.push_back(dueInMs);
        // A failed start leaves nothing pending, so the journal sees the failure rather than a
        // running timer.
        pending = timerWorks;
        return timerWorks;
    }
    bool IsPlaying() const override { return playing; }
    // One entry per call, holding the file numbers the step dropped.
    void RefreshPlaying(Song&, const std::vector<int32_t>& dropped) override { refreshes.push_back(dropped); }

    bool on = true;
    int32_t minutes = 5;
    bool pending = false;
    bool timerWorks = true;
    bool playing = false;
    std::vector<int64_t> starts;
    std::vector<std::vector<int32_t>> refreshes;
};

// A track body as a file holds it: its name, one note of key 40 + n lasting
// 96 ticks, a text "text<n>" and a system exclusive message carrying n, all
// with their payloads in the SubHeap once built.
std::vector<uint8_t> TrackBytes(int n)
{
    // The name's length goes into a single byte, which is enough for "Track " plus any int.
    const std::string name = "Track " + std::to_string(n);
    std::vector<uint8_t> b = {0x00, 0xFF, 0x03, uint8_t(name.size())};
    for (const char c : name)
        b.push_back(uint8_t(c));
    const uint8_t key = uint8_t(40 + n);
    // Note On with velocity 0x40, then after delta 0x60 (96 ticks) a Note Off for the same key; a
    // text meta of length 5 ending in n % 10; a system exclusive of length 3 (7E, n, F7); then end
    // of track.
    const std::vector<uint8_t> body = {0x00,
                                       0x90,
                                       key,
                                       0x40,
                                       0x60,
                                       0x80,
                                       key,
                                       0x00,
                                       0x00,
                                       0xFF,
                                       0x01,
                                       0x05,
                                       't',
                                       'e',
                                       'x',
                                       't',
                                       uint8_t('0' + n % 10),
                                       0x00,
                                       0xF0,
                                       0x03,
                                       0x7E,
                                       uint8_t(n),
                                       0xF7,
                                       0x00,
                                       0xFF,
                                       0x2F,
                                       0x00};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A loaded song: a conductor track and `tracks` more, read inside the
// suppressed step a load uses.
class UndoSongTest : public ::testing::Test {
protected:
    // Builds a song with `tracks` numbered tracks plus track zero, so trackCount ends at tracks +
    // 1.
    void Build(int tracks)
    {
        // Messages, notifier, maps, journal and host are wired in before ResetSong, so everything
        // that follows reports to the fakes.
        song->messages = &messages;
        song->notifier = &notifier;
        song->timeMaps = &maps;
        song->undo = &journal;
        journal.SetHost(&host);
        ResetSong(*song);
        // The true argument makes the step suppressed; the assertion after EndStep shows that
        // loading leaves nothing to undo.
        BeginStep(*song, "Load Song", true);
        ASSERT_TRUE(CreateTrackZero(*song));
        for (int i = 1; i <= tracks; ++i) {
            Track& t = song->tracks[i];
            t.stream = TrackBytes(i);
            // Packed copies only the first streamSize bytes, so the size must match the stream
            // handed to BuildEvents.
            t.streamSize = int32_t(t.stream.size());
            ASSERT_EQ(BuildEvents(*song, i), 0);
        }
        EndStep(*song);
        ASSERT_EQ(song->trackCount, tracks + 1);
        ASSERT_FALSE(journal.IsUndoAvailable());
        // Clears the load's messages so each test sees only its own.
        messages.Clear();
    }

    // What saving writes for the tracks: every packed stream, in order. The
    // tracks are left changed, as loading leaves them; Packed() leaves them
    // packed.
    std::vector<std::vector<uint8_t>> Saved()
    {
        std::vector<std::vector<uint8_t>> out = Packed();
        for (int i = 0; i < song->trackCount; ++i)
            song->tracks[i].changed = song->tracks[i].eventsBuilt ? 1 : 0;
        return out;
    }
    std::vector<std::vector<uint8_t>> Packed()
    {
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < song->trackCount; ++i) {
            Track& t = song->tracks[i];
            // Marks a built track changed so Pack writes it again from its Events; a track without
            // Events keeps the stream it already has.
            t.changed = t.eventsBuilt ? 1 : 0;
            EXPECT_EQ(Pack(*song, i, true), 0);
            // The stream vector can hold more than streamSize bytes, so only the packed part is
            // compared.
            out.push_back(std::vector<uint8_t>(t.stream.begin(), t.stream.begin() + t.streamSize));
        }
        return out;
    }

    Track& T(int i) { return song->tracks[i]; }

    // Every payload an Event names is a live block of its track's heap.
    bool PayloadsLive(int i)
    {
        const Track& t = song->tracks[i];
        for (int32_t k = 0; k < t.eventCount; ++k) {
            const Event& e = t.events[size_t(k)];
            // A value of 0 counts as no payload and is not checked.
            if (e.HasPayload() && e.value != 0 && !t.heap.IsLive(e.value))
                return false;
        }
        return true;
    }

    // Index of the first Event of that kind in track i, or -1 when there is none.
    int Find(int i, EventKind kind)
    {
        for (int32_t k = 0; k < T(i).eventCount; ++k)
            if (T(i).events[size_t(k)].Kind() == kind)
                return k;
        return -1;
    }

    // Shifts the key of the track's first Note On by keyDelta (the sum wraps in uint8) between
    // LockNotes and Unlock with true; inside an open step this is the change the journal keeps.
    void EditNote(int i, int keyDelta)
    {
        Event* e = LockNotes(*song, i, true);
        ASSERT_NE(e, nullptr);
        e[Find(i, EventKind::NoteOn)].data1 = uint8_t(e[Find(i, EventKind::NoteOn)].data1 + keyDelta);
        Unlock(*song, i, true);
    }

    void ReplaceText(int i, const std::string& text)
    {
        ASSERT_NE(LockNotes(*song, i, true), nullptr);
        const int k = Find(i, EventKind::MetaTxt);
        ASSERT_GE(k, 0);
        // The size includes the terminating zero copied by the memcpy below.
        const int32_t h = SubHeapAlloc(*song, i, int32_t(text.size() + 1));
        ASSERT_NE(h, 0);
        std::memcpy(T(i).heap.Payload(h), text.c_str(), text.size() + 1);
        // The new block is allocated before the old one is freed, so a failed allocation stops the
        // test with the Event still naming a live payload.
        SubHeapFree(*song, i, T(i).events[size_t(k)].value);
        T(i).events[size_t(k)].value = h;
        Unlock(*song, i, true);
    }

    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    CountingNotifier notifier;
    TimeMapBuilder maps;
    ScriptedHost host;
    UndoJournal journal;
};

// Track 1 gets Event and adjustment changes, track 3 a payload and name change; one step must
// bring both back.
TEST_F(UndoSongTest, UndoRestoresTwoEditedTracksAndUndoAgainRedoes)
{
    Build(3);
    const auto before = Saved();
    BeginStep(*song, "Transpose");
    EditNote(1, 5);
    ReplaceText(3, "changed text");
    T(3).name = "Renamed";
    T(1).transpose = 7;
    T(1).muteFlags = kMutedByCommand;
    T(1).port = 4;
    EndStep(*song);
    ASSERT_TRUE(journal.IsUndoAvailable());
    const auto edited = Saved();
    ASSERT_NE(edited, before);

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(T(3).name, "Track 3");
    EXPECT_TRUE(PayloadsLive(1));
    EXPECT_TRUE(PayloadsLive(3));
    EXPECT_TRUE(journal.IsUndoAvailable());

    // Undo with nothing newer acts as redo: it brings back exactly the edited bytes.
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), edited);
    EXPECT_TRUE(PayloadsLive(3));
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoSongTest, UndoBringsBackDeletedEventsWithTheirPayloads)
{
    Build(2);
    const auto before = Saved();
    // Reads byte 1 of the SysEx payload (n) before the delete, to compare after Undo.
    const uint8_t sysex = T(2).heap.Payload(T(2).events[size_t(Find(2, EventKind::SysEx))].value)[1];
    BeginStep(*song, "Delete Event");
    ASSERT_NE(LockNotes(*song, 2, true), nullptr);
    DeleteEvent(*song, 2, Find(2, EventKind::SysEx), false);
    DeleteEvent(*song, 2, Find(2, EventKind::MetaTxt), false);
    Unlock(*song, 2, true);
    EndStep(*song);
    // Of note, text and SysEx only the note is left, and LiveCount 0 shows both payloads were
    // freed with their Events.
    ASSERT_EQ(T(2).eventCount, 1);
    ASSERT_EQ(T(2).heap.LiveCount(), 0);

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
    ASSERT_GE(Find(2, EventKind::SysEx), 0);
    // The payload is the message's bytes after the length: 7E n F7.
    EXPECT_EQ(T(2).heap.Payload(T(2).events[size_t(Find(2, EventKind::SysEx))].value)[1], sysex);
    EXPECT_TRUE(PayloadsLive(2));
}

TEST_F(UndoSongTest, DeletedTracksComeBackAtTheirPositionsAndGoAgain)
{
    Build(6);
    const auto before = Saved();
    BeginStep(*song, "Delete Track");
    // Deleting 2 first moves the old track 5 to position 4.
    ASSERT_TRUE(DeleteTrack(*song, 2));
    ASSERT_EQ(T(4).name, "Track 5");
    ASSERT_TRUE(DeleteTrack(*song, 4));
    EndStep(*song);
    ASSERT_EQ(song->trackCount, 5);
    const auto deleted = Saved();

    ASSERT_TRUE(journal.Undo(*song));
    // Seven tracks: track zero and the six numbered ones back at their old positions.
    ASSERT_EQ(song->trackCount, 7);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(T(i).name, "Track " + std::to_string(i));
    // Key 40 + 5 = 45 shows track 5's Events came back along with its name.
    EXPECT_EQ(T(5).events[0].data1, 45);
    EXPECT_EQ(Saved(), before);
    // The slot past the last track is left empty after the tracks move back up.
    EXPECT_TRUE(T(7).IsEmpty());

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 5);
    EXPECT_EQ(Saved(), deleted);
    EXPECT_EQ(T(2).name, "Track 3");
    EXPECT_TRUE(T(5).IsEmpty());

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoSongTest, DeletingTrackZeroRebuildsTheMapsOnEveryUndo)
{
    Build(2);
    ASSERT_EQ(song->tempoMap.entries.size(), 1u);
    // A second tempo in track zero, at 480, as a load would have it.
    BeginStep(*song, "Load Song", true);
    ASSERT_NE(LockNotes(*song, 0, false), nullptr);
    Event tempo;
    tempo.time = 480;
    tempo.SetTempo(6000);
    ASSERT_GE(InsertEvent(*song, 0, tempo, -1, false), 0);
    Unlock(*song, 0, true);
    EndStep(*song);
    ASSERT_EQ(song->tempoMap.entries.size(), 2u);

    BeginStep(*song, "Delete Track");
    ASSERT_TRUE(DeleteTrack(*song, 0));
    EndStep(*song);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(T(0).name, kConductorTrackName);
    // After each Undo the tempo map is rebuilt from whatever track zero now holds.
    EXPECT_EQ(song->tempoMap.entries.size(), 2u);
    ASSERT_TRUE(journal.Undo(*song));
    // Track 1 is track zero now and has no tempo: one default entry.
    EXPECT_EQ(T(0).name, "Track 1");
    EXPECT_EQ(song->tempoMap.entries.size(), 1u);
}

TEST_F(UndoSongTest, InsertedTracksLeaveOnUndoAndReturnWithTheirContents)
{
    Build(3);
    const auto before = Saved();
    BeginStep(*song, "Insert Track");
    // Two new tracks at position 2 move the old tracks 2 and 3 to 4 and 5.
    ASSERT_TRUE(InsertTracks(*song, 2, 2));
    // Write into the first new track and edit an old one that moved.
    T(2).stream = TrackBytes(9);
    T(2).streamSize = int32_t(T(2).stream.size());
    ASSERT_EQ(BuildEvents(*song, 2), 0);
    EditNote(4, 1);  // the old track 2
    EndStep(*song);
    ASSERT_EQ(song->trackCount, 6);
    const auto inserted = Saved();

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 4);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 6);
    EXPECT_EQ(T(2).name, "Track 9");
    EXPECT_EQ(Saved(), inserted);
}

TEST_F(UndoSongTest, WritingIntoTheNextTrackIsUndoneWithTheGrowth)
{
    Build(2);
    const auto before = Saved();
    BeginStep(*song, "Insert Event");
    // Track 3 is one past the last track, since trackCount is 3 (tracks 0 to 2).
    ASSERT_NE(LockNotes(*song, 3, true), nullptr);
    Event note;
    note.status = 0x91;
    note.data1 = 60;
    note.data2 = 100;
    note.value = 10;
    ASSERT_GE(InsertEvent(*song, 3, note, -1, false), 0);
    Unlock(*song, 3, true);
    EndStep(*song);
    // Writing an Event into track 3 grew the song to four tracks within the same step.
    ASSERT_EQ(song->trackCount, 4);
    const auto grown = Saved();

    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 3);
    EXPECT_EQ(T(3).eventCount, 0);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 4);
    EXPECT_EQ(Saved(), grown);
}

TEST_F(UndoSongTest, ClearedTrackComesBackWhole)
{
    Build(2);
    const auto before = Saved();
    BeginStep(*song, "Clear Track");
    ASSERT_TRUE(ClearTrack(*song, 1));
    EndStep(*song);
    ASSERT_EQ(T(1).eventCount, 0);
    ASSERT_TRUE(T(1).name.empty());
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(PayloadsLive(1));
    ASSERT_TRUE(journal.Undo(*song));
    // The second Undo clears the track again.
    EXPECT_EQ(T(1).eventCount, 0);
}

TEST_F(UndoSongTest, EditOutsideAnyStepCannotBeUndone)
{
    Build(2);
    // Outside a step, the edit makes the storage open a suppressed step that stays open.
    EditNote(1, 2);  // the storage opens a suppressed step by itself
    EXPECT_TRUE(journal.StepOpen());
    EXPECT_TRUE(journal.Suppressed());
    // The next command joins that step and its EndStep closes it.
    BeginStep(*song, "Transpose");
    EditNote(2, 2);
    EndStep(*song);
    EXPECT_FALSE(journal.StepOpen());
    // The open step was suppressed, so the command that joined it leaves nothing to undo.
    EXPECT_FALSE(journal.IsUndoAvailable());
    EXPECT_FALSE(journal.Undo(*song));
}

TEST_F(UndoSongTest, NestedStepsAreUndoneAsOne)
{
    Build(3);
    const auto before = Saved();
    const uint32_t count = journal.ChangeCount();
    BeginStep(*song, "Outer");
    EditNote(1, 1);
    BeginStep(*song, "Inner");
    EditNote(2, 1);
    EndStep(*song);
    // The inner EndStep only closes the nesting; the outer step stays open until its own EndStep.
    EXPECT_TRUE(journal.StepOpen());
    EditNote(3, 1);
    EndStep(*song);
    EXPECT_FALSE(journal.StepOpen());
    // Nested steps add one to the change counter, and three slots hold one copy for each edited
    // track.
    EXPECT_EQ(journal.ChangeCount(), count + 1);
    EXPECT_EQ(journal.SlotsInUse(), 3);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoSongTest, EmptyStepChangesNothingAndArmsNothing)
{
    Build(1);
    const uint32_t count = journal.ChangeCount();
    const int modified = notifier.modified;
    BeginStep(*song, "Nothing");
    // A lock and unlock with false, with no change, gives the journal nothing to keep.
    ASSERT_NE(LockNotes(*song, 1, false), nullptr);
    Unlock(*song, 1, false);
    EndStep(*song);
    EXPECT_FALSE(journal.IsUndoAvailable());
    EXPECT_EQ(journal.ChangeCount(), count);
    EXPECT_EQ(notifier.modified, modified);
    EXPECT_TRUE(host.starts.empty());
}

TEST_F(UndoSongTest, StepArmsTheAutomaticSaveOnceWhileNoneIsPending)
{
    Build(2);
    host.minutes = 7;
    BeginStep(*song, "Edit");
    EditNote(1, 1);
    EndStep(*song);
    ASSERT_EQ(host.starts.size(), 1u);
    // The timer is set for minutes x 60000 ms: 7 x 60000 = 420000.
    EXPECT_EQ(host.starts[0], 7 * 60000);
    BeginStep(*song, "Edit");
    EditNote(2, 1);
    EndStep(*song);
    // The host still reports a pending save, so the second step does not arm another.
    EXPECT_EQ(host.starts.size(), 1u);  // pending already
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(UndoSongTest, TimerFailureShows376AndSwitchesAutoSaveOff)
{
    Build(1);
    host.timerWorks = false;
    BeginStep(*song, "Edit");
    EditNote(1, 1);
    EndStep(*song);
    // After a failed timer start the journal shows message 376 and switches autosave off through
    // the host.
    EXPECT_EQ(messages.numbers(), std::vector<int>{376});
    EXPECT_FALSE(host.on);
}

TEST_F(UndoSongTest, UndoAdvancesTheChangeCounter)
{
    Build(1);
    BeginStep(*song, "Edit");
    EditNote(1, 1);
    EndStep(*song);
    const uint32_t count = journal.ChangeCount();
    ASSERT_TRUE(journal.Undo(*song));
    // Undo counts as a change too, adding one to the counter.
    EXPECT_EQ(journal.ChangeCount(), count + 1);
}

TEST_F(UndoSongTest, PlayingStepHandsTheEngineTheDeletedFileNumbers)
{
    Build(3);
    Saved();  // assigns file numbers 1..3
    const int32_t number = T(2).fileNumber;
    host.playing = true;
    BeginStep(*song, "Delete Track");
    ASSERT_TRUE(DeleteTrack(*song, 2));
    EndStep(*song);
    ASSERT_EQ(host.refreshes.size(), 1u);
    // While playing, EndStep passes the engine exactly the file number of the deleted track.
    EXPECT_EQ(host.refreshes[0], std::vector<int32_t>{number});
}

TEST_F(UndoSongTest, OneEditedTrackOfAHundredCostsOneCopy)
{
    Build(100);
    BeginStep(*song, "Edit");
    EditNote(57, 1);
    EndStep(*song);
    // Only the edited track takes a slot, and it copies just its Events; a key change needs no
    // heap copy.
    EXPECT_EQ(journal.SlotsInUse(), 1);
    EXPECT_EQ(journal.CopiedBytes(), size_t(T(57).eventCount) * sizeof(Event));
    EXPECT_FALSE(journal.Slot(57).hasHeap);
}

TEST_F(UndoSongTest, StepThatInsertsAndDeletesIsNotUndoneWrongly)
{
    Build(3);
    const uint32_t count = journal.ChangeCount();
    BeginStep(*song, "Mixed");
    ASSERT_TRUE(DeleteTrack(*song, 1));
    ASSERT_TRUE(InsertTracks(*song, 2, 1));
    EndStep(*song);
    // A step mixing track insertion and deletion leaves nothing to undo but still counts as a
    // change.
    EXPECT_FALSE(journal.IsUndoAvailable());
    EXPECT_EQ(journal.ChangeCount(), count + 1);
}

TEST_F(UndoSongTest, DeletingATrackInsertedByTheSameStepLeavesAConsistentJournal)
{
    Build(2);
    const auto before = Saved();
    BeginStep(*song, "Insert then delete");
    ASSERT_TRUE(InsertTracks(*song, 1, 2));
    ASSERT_TRUE(DeleteTrack(*song, 1));
    EndStep(*song);
    // 3 tracks + 2 inserted - 1 deleted = 4.
    ASSERT_EQ(song->trackCount, 4);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(song->trackCount, 3);
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoSongTest, JournalInconsistenciesAreFatal)
{
    Build(2);
    BeginStep(*song, "Bad");
    // A payload change on a track whose Events were never copied.
    SubHeapAlloc(*song, 1, 4);
    EXPECT_TRUE(messages.Has(318));
    // Deleting a track the step already changed.
    EditNote(2, 1);
    // Track 2 was already copied by EditNote, so deleting it through the journal reports 321.
    UndoDelTrk(*song, 2);
    EXPECT_TRUE(messages.Has(321));
    EndStep(*song);
    // Both reports are shown as fatal.
    for (const FakeMessages::Shown& s : messages.shown())
        EXPECT_TRUE(s.fatal);
}

TEST_F(UndoSongTest, EditUndoIsRefusedWhileTheEngineIsBusyUnlessStepRecording)
{
    Build(1);
    BeginStep(*song, "Edit");
    EditNote(1, 1);
    EndStep(*song);
    notifier.hints.clear();
    // Refused with nothing sent to the views; the next call differs only in its last argument.
    EXPECT_FALSE(journal.EditUndo(*song, true, false));
    EXPECT_TRUE(notifier.hints.empty());
    ASSERT_TRUE(journal.EditUndo(*song, true, true));
    // The views hear of the whole swap once, as a replaced song.
    ASSERT_EQ(notifier.hints.size(), 1u);
    EXPECT_EQ(notifier.hints[0].kind, kNotifySongReplaced);
}

TEST_F(UndoSongTest, ResetForgetsTheLastStep)
{
    Build(1);
    BeginStep(*song, "Edit");
    EditNote(1, 1);
    EndStep(*song);
    ASSERT_TRUE(IsUndoAvailable(*song));
    // DiscardUndo drops the kept step and frees every slot.
    DiscardUndo(*song);
    EXPECT_FALSE(IsUndoAvailable(*song));
    EXPECT_EQ(journal.SlotsInUse(), 0);
}

TEST_F(UndoSongTest, PackedTrackIsKeptAsItsStreamAndComesBackExactly)
{
    Build(2);
    // Packed leaves both tracks packed, so the step can keep track 1 as its stream.
    const auto before = Packed();  // both tracks unchanged since packing
    BeginStep(*song, "Edit");
    EditNote(1, 3);
    ReplaceText(1, "other");
    EndStep(*song);
    // A packed track costs its stream, not its Events.
    EXPECT_EQ(journal.CopiedBytes(), size_t(T(1).streamSize));
    const auto edited = Saved();
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_FALSE(T(1).eventsBuilt);
    // Undo restores the stream alone: Events are not built, and the count of 3 (note, text, SysEx)
    // is read back from the stream.
    EXPECT_EQ(T(1).eventCount, 3);  // counted again from the stream
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Saved(), edited);
    EXPECT_TRUE(PayloadsLive(1));
}

TEST_F(UndoSongTest, TrackWhoseEventsAreBuiltInsideTheStepComesBackFromItsStream)
{
    Build(2);
    const auto before = Packed();
    // Only the stream is left, as after pasting a track.
    Track& t = T(2);
    t.events.clear();
    t.eventsBuilt = false;
    t.heap.Clear();
    BeginStep(*song, "Edit");
    // The step starts with no Events for track 2, so the journal must keep the stream it started
    // from.
    EditNote(2, 3);  // builds the Events, then edits them
    EndStep(*song);
    ASSERT_TRUE(journal.Undo(*song));
    EXPECT_EQ(Packed(), before);
    ASSERT_NE(LockNotes(*song, 2, false), nullptr);
    // Key 40 + 2 = 42: the edit of +3 is gone once the Events are rebuilt from the restored
    // stream.
    EXPECT_EQ(T(2).events[0].data1, 42);
}

TEST(UndoStepHelpers, DoNothingWithoutAJournal)
{
    // A song with no journal wired in: the step helpers must still let the edit happen.
    auto song = std::make_unique<Song>();
    song->trackCount = 3;
    BeginStep(*song, "Nothing");
    EXPECT_TRUE(DeleteTrack(*song, 1));
    EndStep(*song);
    // DeleteTrack still removes the track (3 to 2), but nothing becomes undoable.
    EXPECT_EQ(song->trackCount, 2);
    EXPECT_FALSE(IsUndoAvailable(*song));
}

}  // namespace
}  // namespace kv
