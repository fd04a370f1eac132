/*
 * Applies the piano roll's note edits to one track of a Song: drawing, moving, copying,
 * transposing, resizing and respelling notes, along with the length arithmetic for new and changed
 * notes. Each edit opens an UndoStep, locks the track's events through LockNotes and edits them in
 * place. All but DrawNewNote then unlock; DrawNewNote inserts through InsertEvent instead. Pitch
 * changes send a notification before locking. Time moves and copies re-sort the track afterwards.
 * Most edits check for something to do before opening the step.
 */
#include "editors/pianoedits.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "controls/scale.h"
#include "editors/pianogeometry.h"
#include "platform/messages.h"
#include "song/eventops.h"
#include "song/notify.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/payloadcopy.h"
#include "trackops/ticks.h"

namespace kv {

namespace {

// Note-ons and key pressure carry a key in data1, so only these are shifted in pitch.
bool Keyed(const Event& e)
{
    return e.Kind() == EventKind::NoteOn || e.Kind() == EventKind::KeyPres;
}

uint8_t ShiftKey(uint8_t key, int dk)
{
    // The key clamps rather than wraps: key 120 moved up by 12 stays at 127.
    return uint8_t(std::clamp(int(key) + dk, 0, 127));
}

int32_t SelectedCount(const Song& song, int track)
{
    const Track& t = song.tracks[track];
    int32_t n = 0;
    for (int32_t i = 0; i < t.eventCount; ++i)
        n += t.events[size_t(i)].Selected() ? 1 : 0;
    return n;
}

void PitchesChanging(Song& song, int track)
{
    // The notification is sent only when the song has a notifier; callers send it before locking
    // the events.
    if (song.notifier)
        song.notifier->Notify(CNotify{18, track, 0, 0});
}

}  // namespace

int32_t NewNoteLength(int32_t timebase, const NoteValue& value, int32_t lengthPercent)
{
    // A timebase below 1 counts as 1, and notePower is clamped to 0..6. Example: timebase 96 and
    // an eighth (power 3) give 384 >> 3 = 48. Dotted makes that 72, and triplet as well brings it
    // back to 48. The result is then scaled by the percentage and reduced by 1.
    int64_t n = (int64_t(4) * std::max(timebase, int32_t(1))) >> std::clamp(value.notePower, 0, 6);
    if (value.dotted)
        n = n * 3 / 2;
    if (value.triplet)
        n = n * 2 / 3;
    const uint32_t scaled = ScaleUnsigned(uint32_t(n), uint32_t(std::max(lengthPercent, int32_t(1))), 100);
    // The result is clamped to at least 1 tick and at most kLastTick.
    return int32_t(std::clamp<int64_t>(int64_t(scaled) - 1, 1, kLastTick));
}

int32_t ChangedNoteLength(int32_t timebase, const NoteValue& value)
{
    const uint32_t base =
        uint32_t((int64_t(4) * std::max(timebase, int32_t(1))) >> std::clamp(value.notePower, 0, 6));
    uint32_t n = base;
    // Dotted and triplet together cancel here, whereas NewNoteLength applies both in turn.
    if (value.dotted && !value.triplet)
        n = ScaleUnsigned(base, 3, 2);
    else if (value.triplet && !value.dotted)
        n = ScaleUnsigned(base, 2, 3);
    return int32_t(std::clamp<int64_t>(int64_t(n) - 1, 1, kLastTick));
}

int32_t DrawNewNote(Song& song, int track, const Event& note)
{
    UndoStep step(song, "Draw new note");
    const Track& t = song.tracks[track];
    // Storage grows only when it is full. A nonzero Reserve result means there is no room, and the
    // message is shown only when the song has a message sink.
    if (t.eventCount >= t.capacity && Reserve(song, track, t.eventCount + 1) != 0) {
        if (song.messages)
            song.messages->ShowInfo(226);
        return -1;
    }
    if (!LockNotes(song, track, true))
        return -1;
    Event e = note;
    // Negative start times become 0 and lengths below 1 become 1 before insertion.
    e.time = std::max(e.time, int32_t(0));
    e.value = std::max(e.value, int32_t(1));
    return InsertEvent(song, track, e, -1, true);
}

bool MoveSelected(Song& song, int track, int32_t dt, int dk)
{
    // This check runs before the undo step opens, so a move with nothing to do records nothing.
    if ((dt == 0 && dk == 0) || SelectedCount(song, track) == 0)
        return false;
    UndoStep step(song, "Move notes");
    if (dk != 0)
        PitchesChanging(song, track);
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    const int32_t count = song.tracks[track].eventCount;
    for (int32_t i = 0; i < count; ++i) {
        Event& e = ev[i];
        if (!e.Selected())
            continue;
        // The sum is done in 64 bits so a large dt cannot overflow, and ClampTick brings it back
        // into range.
        e.time = ClampTick(int64_t(e.time) + dt);
        if (Keyed(e))
            e.data1 = ShiftKey(e.data1, dk);
    }
    // Only a time change can break the time order, so a pitch-only move skips the sort.
    if (dt != 0)
        SortTrackByTime(song, track);
    Unlock(song, track, true);
    return true;
}

bool CopySelected(Song& song, int track, int32_t dt, int dk)
{
    const int32_t n = SelectedCount(song, track);
    if (n == 0)
        return false;
    // Room for every copy is reserved up front, and the count is checked in 64 bits against the
    // int32 limit. The appends below therefore stay within capacity.
    const int64_t wanted = int64_t(song.tracks[track].eventCount) + n;
    if (wanted > std::numeric_limits<int32_t>::max() || Reserve(song, track, int32_t(wanted)) != 0) {
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    UndoStep step(song, "Copy Notes");
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    Track& t = song.tracks[track];
    // The loop bound is the count before copying, so copies appended at the end are never copied
    // again.
    const int32_t count = t.eventCount;
    for (int32_t i = 0; i < count; ++i) {
        Event& original = ev[i];
        if (!original.Selected())
            continue;
        Event copy = original;
        // The original is deselected and the copy keeps its selection, so afterwards only the
        // copies are selected.
        original.SetSelected(false);
        copy.time = ClampTick(int64_t(copy.time) + dt);
        if (Keyed(copy))
            copy.data1 = ShiftKey(copy.data1, dk);
        // Each copy's payload is duplicated into a new handle; a zero value is left as it is.
        if (copy.HasPayload() && copy.value != 0)
            copy.value = CopyPayload(song, track, track, copy.value);
        ev[t.eventCount++] = copy;
    }
    SortTrackByTime(song, track);
    Unlock(song, track, true);
    return true;
}

bool TransposeSelected(Song& song, int track, int amount)
{
    if (SelectedCount(song, track) == 0)
        return false;
    // A zero amount with a selection reports success without opening an undo step.
    if (amount == 0)
        return true;
    UndoStep step(song, "Transpose Notes");
    PitchesChanging(song, track);
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    const int32_t count = song.tracks[track].eventCount;
    for (int32_t i = 0; i < count; ++i)
        if (ev[i].Selected() && Keyed(ev[i]))
            ev[i].data1 = ShiftKey(ev[i].data1, amount);
    Unlock(song, track, true);
    return true;
}

bool ChangeNoteLength(Song& song, int track, int32_t index, int32_t length)
{
    const Track& t = song.tracks[track];
    if (index < 0 || index >= t.eventCount)
        return false;
    length = std::max(length, int32_t(1));
    // An unchanged length counts as no change and records no step.
    if (t.events[size_t(index)].value == length)
        return false;
    UndoStep step(song, "Change Note Length");
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    ev[index].value = length;
    Unlock(song, track, true);
    return true;
}

bool RespellSelected(Song& song, int track, bool accidental)
{
    const Track& t = song.tracks[track];
    const KeySigMap& sigs = song.keySigMap;
    // Changes are planned from the unlocked events first. An empty plan therefore returns before
    // any undo step or notification.
    std::vector<std::pair<int32_t, uint8_t>> changes;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        if (!e.Selected() || e.Kind() != EventKind::NoteOn)
            continue;
        // With no key signature entries, 7 is used, the same default KeySigAt gives.
        const int keySig = sigs.entries.empty() ? 7 : sigs.entries[size_t(FindKeySig(sigs, e.time))].key;
        const RowKeys row = KeysOfRow(e.data1, keySig);
        // This skips rows with a single key and notes already spelled as asked. A note equal to
        // its row's alternate counts as the accidental spelling.
        if (row.alternate == kNoRowKey || (row.alternate == e.data1) == accidental)
            continue;
        // The target is the other key of the row: primary when the note is the alternate,
        // otherwise the alternate.
        changes.emplace_back(i, uint8_t(row.alternate == e.data1 ? row.primary : row.alternate));
    }
    if (changes.empty())
        return false;
    UndoStep step(song, "Force Accidental");
    PitchesChanging(song, track);
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    for (const auto& [index, key] : changes)
        ev[index].data1 = key;
    Unlock(song, track, true);
    return true;
}

bool SetSelectedLengths(Song& song, int track, int32_t length)
{
    if (SelectedCount(song, track) == 0)
        return false;
    UndoStep step(song, "Change Note Lengths");
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    const int32_t count = song.tracks[track].eventCount;
    for (int32_t i = 0; i < count; ++i)
        if (ev[i].Selected() && ev[i].Kind() == EventKind::NoteOn)
            ev[i].value = std::max(length, int32_t(1));
    Unlock(song, track, true);
    return true;
}

}  // namespace kv
