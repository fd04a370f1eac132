/*
 * Randomly varies the start times, velocities or lengths of a track's events in a region, one pass
 * per quantity. Every pass draws from the menu state's shared random source, so the sequence
 * continues across passes and tracks.
 */
#include "trackops/humanize.h"

#include <algorithm>

#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/ticks.h"

namespace kv {

void HumanizeTrack(Song& song, int track, Region region, HumanizeWhat what, int32_t maximum,
                   RandomSource& random)
{
    // Returns before locking, so a zero pass draws nothing.
    if (maximum == 0)
        return;
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (!in.Contains(e))
            continue;
        if (what == HumanizeWhat::kStartTime) {
            // ClampTick keeps a shifted time a valid tick.
            e.time = ClampTick(int64_t(e.time) + RandomVariation(random, maximum));
            continue;
        }
        // Velocity and length passes touch notes only.
        if (e.Kind() != EventKind::NoteOn)
            continue;
        const int64_t v = RandomVariation(random, maximum);
        if (what == HumanizeWhat::kVelocity)
            e.data2 = uint8_t(std::clamp<int64_t>(e.data2 + v, 1, 127));
        else
            e.value = int32_t(std::clamp<int64_t>(e.value + v, 1, kLastTick));
    }
    // Sorting after the walk keeps indices stable while times change.
    if (what == HumanizeWhat::kStartTime)
        SortTrackByTime(song, track);
    Unlock(song, track, true);
}

void RunHumanize(Song& song, TrackMenuState& state, const TrackSet& set, const HumanizeParams& params,
                 Region region, const TrackRunOptions& options)
{
    state.humanize = params;
    state.lastRegion = region;
    // The values are stored even when all three are zero, but then no undo step opens.
    if (params.startTime == 0 && params.velocity == 0 && params.length == 0)
        return;
    RunTrackOperation(
        song, set.tracks, "Humanize",
        [&](Song& s, int track) {
            HumanizeTrack(s, track, region, HumanizeWhat::kStartTime, params.startTime, state.random);
            HumanizeTrack(s, track, region, HumanizeWhat::kVelocity, params.velocity, state.random);
            HumanizeTrack(s, track, region, HumanizeWhat::kLength, params.length, state.random);
        },
        options);
}

}  // namespace kv
