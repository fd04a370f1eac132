#include "trackops/songtimebase.h"

#include <algorithm>
#include <vector>

#include "controls/scale.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/timemaps.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

// From and To may hold the open end, waveLead in principle too: a value that
// means "no time" must not become a time.
int32_t RescaleSongTime(int32_t value, int32_t to, int32_t from)
{
    return value == kOpenEnd ? value : RescaleTick(value, to, from);
}

void RescaleTrack(Song& song, int track, int32_t to, int32_t from)
{
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    for (int32_t i = 0; i < t.eventCount; ++i)
        t.events[size_t(i)].time = RescaleTick(t.events[size_t(i)].time, to, from);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (e.Kind() == EventKind::NoteOn)
            e.value = std::max(RescaleTick(e.value, to, from), 1);
    }
    SortTrackByTime(song, track);
    // The delay is a time like any other: left alone, a delayed track would
    // start a different number of beats late.
    t.delay = RescaleTick(t.delay, to, from);
    Unlock(song, track, true);
}

}  // namespace

int32_t RescaleTick(int32_t value, int32_t to, int32_t from)
{
    const uint32_t scaled = ScaleUnsigned(uint32_t(std::max(value, 0)), uint32_t(to), uint32_t(from));
    return ClampTick(int64_t(scaled));
}

bool ChangeTimebase(Song& song, int32_t timebase, const TrackRunOptions& options)
{
    const int32_t from = song.timebase;
    if (timebase <= 0 || from <= 0 || timebase == from)
        return false;
    std::vector<int> tracks;
    for (int i = 0; i < song.trackCount; ++i)
        tracks.push_back(i);
    UndoStep step(song, "Change Timebase");
    UndoSongTiming(song);
    song.timebase = timebase;
    song.from = RescaleSongTime(song.from, timebase, from);
    song.to = RescaleSongTime(song.to, timebase, from);
    song.waveLead = RescaleSongTime(song.waveLead, timebase, from);
    RunTrackOperation(
        song, tracks, "Change Timebase",
        [timebase, from](Song& s, int track) { RescaleTrack(s, track, timebase, from); }, options);
    return true;
}

}  // namespace kv
