/*
 * Carries out whole-track commands directly on the Song of a CMidiDoc: mute and solo through each
 * track's muteFlags bits, deleting, clearing and inserting tracks, and rewriting Program Change
 * and channel data in a track's Events. Delete, Clear, New Track and Clear Patch each open an
 * UndoStep for their work. Delete and New Track also raise doc.notificationsOff while they work
 * and call SongReplaced only once the step has closed. Event edits sit between LockNotes and
 * Unlock on the same track.
 */
#include "trackops/trackcommands.h"

#include <algorithm>

#include "document/mididoc.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "song/undotracks.h"

namespace kv {
namespace {

bool AnyMuted(const Song& song, const std::vector<int>& set)
{
    // True when any track of the set has any mute bit, whether set by a command or by solo.
    return std::any_of(set.begin(), set.end(), [&](int t) { return song.tracks[t].muteFlags != 0; });
}

// A mute is part of what is saved with the track: its Events are repacked.
void MarkMuteChanged(Song& song, int track)
{
    // The Events are locked and released only when LockNotes succeeds; TrackChanged is called
    // either way.
    if (LockNotes(song, track, false))
        Unlock(song, track, false);
    TrackChanged(song, track, false);
}

bool InSet(const std::vector<int>& set, int track)
{
    return std::find(set.begin(), set.end(), track) != set.end();
}

}  // namespace

std::vector<int> SelectedTracks(const Song& song)
{
    std::vector<int> set;
    for (int i = 0; i < song.trackCount; ++i)
        if (song.tracks[i].trackSelected)
            set.push_back(i);
    return set;
}

void MuteTracks(CMidiDoc& doc, const std::vector<int>& set)
{
    Song& song = doc.song();
    // Leaving solo first clears every kMutedBySolo bit, so AnyMuted below sees only what remains.
    if (doc.soloMode)
        SoloTracks(doc, set);
    const bool unmute = AnyMuted(song, set);
    for (int t : set) {
        // Indices that are no track index or lie at or beyond trackCount are skipped.
        if (!IsTrackIndex(t) || t >= song.trackCount)
            continue;
        // Muting adds kMutedByCommand to the bits already there; unmuting clears all bits. A set
        // of an unmuted track and a muted one is unmuted as a whole.
        const int32_t flags = unmute ? 0 : (song.tracks[t].muteFlags | kMutedByCommand);
        // Tracks whose bits would not change are not marked changed.
        if (flags == song.tracks[t].muteFlags)
            continue;
        song.tracks[t].muteFlags = flags;
        MarkMuteChanged(song, t);
    }
    doc.MuteSoloChanged();
}

void SoloTracks(CMidiDoc& doc, const std::vector<int>& set)
{
    Song& song = doc.song();
    // The mode flips before the loop, so the loop works to the new mode: on adds kMutedBySolo to
    // every track outside the set, off removes it from all tracks.
    doc.soloMode = !doc.soloMode;
    for (int t = 0; t < song.trackCount; ++t) {
        int32_t& flags = song.tracks[t].muteFlags;
        if (doc.soloMode && !InSet(set, t))
            flags |= kMutedBySolo;
        else
            flags &= ~kMutedBySolo;
    }
    doc.MuteSoloChanged();
}

void DeleteSelectedTracks(CMidiDoc& doc)
{
    Song& song = doc.song();
    {
        UndoStep step(song, "Delete Track");
        ++doc.notificationsOff;
        // From the last, so the indices of those still to go stay put.
        const std::vector<int> set = SelectedTracks(song);
        for (auto it = set.rbegin(); it != set.rend(); ++it)
            DeleteTrack(song, *it);
        --doc.notificationsOff;
    }
    doc.SongReplaced(false);
}

void ClearSelectedTracks(CMidiDoc& doc)
{
    Song& song = doc.song();
    UndoStep step(song, "Clear Track");
    for (int t : SelectedTracks(song))
        ClearTrack(song, t);
}

bool NewTrack(CMidiDoc& doc)
{
    Song& song = doc.song();
    // Refused when the current track is 0 or below, or the table already holds kMaxTracks - 1
    // tracks or more.
    if (song.currentTrack <= 0 || song.trackCount >= kMaxTracks - 1)
        return false;
    bool inserted = false;
    {
        UndoStep step(song, "New Track");
        ++doc.notificationsOff;
        inserted = InsertTracks(song, song.currentTrack, 1);
        --doc.notificationsOff;
    }
    // SongReplaced runs even when InsertTracks fails.
    doc.SongReplaced(false);
    return inserted;
}

bool SetTrackPatch(Song& song, int track, int program, int bank)
{
    // Room for one more event is reserved before anything changes, since a Program Change may have
    // to be inserted; on failure program and bank stay as they were.
    if (Reserve(song, track, song.tracks[track].eventCount + 1) != 0)
        return false;
    Track& t = song.tracks[track];
    t.program = int16_t(program);
    t.bank = int16_t(bank);
    Event* events = LockNotes(song, track, true);
    // Program and bank are already stored on the track when this returns false.
    if (!events)
        return false;
    int32_t first = -1;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        if (t.events[size_t(i)].Kind() != EventKind::PgmChg)
            continue;
        if (first < 0) {
            first = i;
            t.events[size_t(i)].data1 = uint8_t(program);
            t.events[size_t(i)].SetBank(bank);
        } else {
            // i steps back so the event that moves into slot i is examined next.
            DeleteEvent(song, track, i--, false);
        }
    }
    if (first < 0) {
        Event e;
        // Program Change status with the track's channel in the low four bits: channel 9 gives
        // 0xC9.
        e.status = uint8_t(0xC0 | (t.channel & 0x0F));
        e.data1 = uint8_t(program);
        e.SetBank(bank);
        // Before every other event at time 0.
        InsertEvent(song, track, e, 0, false);
    }
    Unlock(song, track, true);
    return true;
}

void ClearPatch(CMidiDoc& doc)
{
    Song& song = doc.song();
    UndoStep step(song, "Clear Patch");
    for (int track : SelectedTracks(song)) {
        Track& t = song.tracks[track];
        if (!LockNotes(song, track, true))
            continue;
        // Backwards, so a deletion never shifts an event not yet examined; tracks whose Events
        // cannot be locked are skipped.
        for (int32_t i = t.eventCount - 1; i >= 0; --i)
            if (t.events[size_t(i)].Kind() == EventKind::PgmChg)
                DeleteEvent(song, track, i, false);
        Unlock(song, track, true);
    }
}

bool MoveToChannel(Song& song, int track, int channel)
{
    // Channel 20 becomes 15, -3 becomes 0; the track carries the channel even when the lock below
    // fails.
    channel = std::clamp(channel, 0, 15);
    Track& t = song.tracks[track];
    t.channel = uint8_t(channel);
    if (t.channelMode == kNoChannel)
        t.channelMode = kNewTrackChannel;
    if (!LockNotes(song, track, true))
        return false;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        // Status bytes 0x90..0xEF keep their high four bits and take the channel: 0x93 moved to
        // channel 5 becomes 0x95.
        if (e.status >= 0x90 && e.status < 0xF0)
            e.status = uint8_t((e.status & 0xF0) | channel);
    }
    Unlock(song, track, true);
    return true;
}

}  // namespace kv
