#include "transport/recordresult.h"

#include <algorithm>
#include <new>

#include "platform/messages.h"
#include "song/mapbuild.h"
#include "song/scan.h"
#include "song/song.h"
#include "song/timetext.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "strings/formattext.h"
#include "transport/recordtake.h"

namespace kv {

namespace {

std::string Format(std::string_view format, std::initializer_list<MsgArg> args)
{
    return FormatText(format, std::span<const MsgArg>(args.begin(), args.size())).text;
}

// Takes the recorded Events and their payloads over into slot index, an
// empty record just past the song's last track.
void GiveTake(Song& song, int index, Track& recorded)
{
    Track& t = song.tracks[index];
    t.Reset(true);
    t.events = std::move(recorded.events);
    t.heap = std::move(recorded.heap);
    t.eventsBuilt = true;
    t.eventCount = recorded.eventCount;
    t.capacity = int32_t(t.events.size());
    recorded.Reset(true);
    // Writing into the slot past the last track grows the song by it.
    TrackChanged(song, index, true);
}

// The destination's Events merged with the recorded ones (a recorded Event
// after every Event of the same time), without the destination's Events
// between the trim times unless merging. False after message 337.
bool RecordInto(Song& song, int index, const Track& recorded, const RecordResultForm& form)
{
    Track& t = song.tracks[index];
    if (LockNotes(song, index, true) == nullptr)
        return false;
    const int32_t incoming = recorded.eventsBuilt ? recorded.eventCount : 0;
    std::vector<Event> merged;
    std::vector<int32_t> handles;
    try {
        merged.reserve(size_t(t.eventCount) + size_t(incoming));
        handles.reserve(size_t(incoming));
    } catch (const std::bad_alloc&) {
        Unlock(song, index, false);
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    // Every payload is copied before anything is dropped, so running out of
    // memory leaves the track as it was.
    bool failed = Reserve(song, index, t.eventCount + incoming) != 0;
    for (int32_t i = 0; i < incoming && !failed; ++i) {
        const Event& e = recorded.events[size_t(i)];
        if (!e.HasPayload() || e.value == 0) {
            handles.push_back(0);
            continue;
        }
        const int32_t size = recorded.heap.PayloadSize(e.value);
        const int32_t h = SubHeapAlloc(song, index, size);
        if (h == 0) {
            failed = true;
            break;
        }
        std::copy_n(recorded.heap.Payload(e.value), size, t.heap.Payload(h));
        handles.push_back(h);
    }
    if (failed) {
        for (int32_t h : handles)
            SubHeapFree(song, index, h);
        Unlock(song, index, false);
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    Event* own = LockNotes(song, index, true);
    int32_t j = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = own[i];
        while (j < incoming && recorded.events[size_t(j)].time < e.time) {
            Event r = recorded.events[size_t(j)];
            if (handles[size_t(j)] != 0)
                r.value = handles[size_t(j)];
            merged.push_back(r);
            ++j;
        }
        if (!form.merge && e.time >= form.trimBefore && e.time <= form.trimAfter) {
            if (e.HasPayload())
                SubHeapFree(song, index, e.value);
            continue;
        }
        merged.push_back(e);
    }
    for (; j < incoming; ++j) {
        Event r = recorded.events[size_t(j)];
        if (handles[size_t(j)] != 0)
            r.value = handles[size_t(j)];
        merged.push_back(r);
    }
    // Recorded Events of the same time as an own one go after it.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    own = LockNotes(song, index, true);
    std::copy(merged.begin(), merged.end(), own);
    const int32_t count = int32_t(merged.size());
    if (count < t.eventCount)
        std::fill(t.events.begin() + count, t.events.begin() + t.eventCount, Event{});
    t.eventCount = count;
    Unlock(song, index, true);
    return true;
}

}  // namespace

RecordResultForm MakeRecordResultForm(const Song& song, const RecordTake& take, bool merge, bool noTrim)
{
    RecordResultForm f;
    const TimeParams p = TimeParamsOf(song);
    f.count = take.Count();
    f.firstTime = take.FirstTime();
    f.length = take.Length();
    f.summary = Format("%lu events were recorded, starting at %s and ending at %s",
                       {uint64_t(f.count), FormatTime(p, f.firstTime, true), FormatTime(p, f.length, true)});
    f.trimMax = std::max(LastTickOfSong(song), 0);
    f.trimBefore = song.from;
    f.trimAfter = song.to;
    if (f.trimBefore >= f.trimAfter || f.trimBefore < 0) {
        f.trimBefore = 0;
        f.trimAfter = f.trimMax;
    }
    f.trimBefore = std::min(f.trimBefore, f.trimMax);
    f.trimAfter = std::min(f.trimAfter, f.trimMax);
    f.noTrim = noTrim;
    f.merge = merge;
    for (int i = 0; i < song.trackCount; ++i)
        f.destinations.push_back(Format("%2d: %s", {i, song.tracks[i].name}));
    if (song.trackCount < kMaxTracks)
        f.destinations.push_back(Format("%2d: <New Track>", {song.trackCount}));
    const int last = int(f.destinations.size()) - 1;
    f.destination = std::clamp(song.currentTrack == 0 ? 1 : song.currentTrack, 0, std::max(last, 0));
    return f;
}

bool CheckRecordResult(const RecordResultForm& form, Messages& messages)
{
    if (form.trimAfter >= form.trimBefore)
        return true;
    messages.ShowInfo(335);
    return false;
}

bool ApplyRecordResult(Song& song, RecordTake& take, const RecordResultForm& form)
{
    if (form.destination < 0 || form.destination > song.trackCount || form.destination >= kMaxTracks)
        return false;
    if (!form.noTrim)
        take.Trim(form.trimBefore, form.trimAfter);
    const int index = form.destination;
    if (index == song.trackCount) {
        {
            // Not undoable, but a change like any other: the document is
            // modified, the change counter moves on and the automatic save
            // is armed, which a step that records nothing would not do.
            UndoStep step(song, kRecordToNewTrackStep);
            GiveTake(song, index, take.Recorded());
        }
        DiscardUndo(song);
    } else {
        UndoStep step(song, kRecordIntoTrackStep);
        if (!RecordInto(song, index, take.Recorded(), form))
            return false;
    }
    take.Clear();
    SetCurrentTrack(song, index);
    song.tracks[index].changed = 1;
    return true;
}

}  // namespace kv
