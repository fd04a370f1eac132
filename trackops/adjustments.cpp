/*
 * Reads and sets a track's velocity adjust, transpose, delay and loops. AdjustTrack locks the
 * track for undo, then either stores the clamped values for playback or, when permanent, rewrites
 * the events and stores the defaults. RunAdjustments applies it to each track of a set.
 */
#include "trackops/adjustments.h"

#include <algorithm>

#include "song/song.h"
#include "song/trackstore.h"
#include "trackops/replicaterange.h"
#include "trackops/ticks.h"
#include "trackops/transform.h"
#include "trackops/transpose.h"

namespace kv {
namespace {

// What a temporary adjustment stores; the playing ranges of the track's
// fields.
void StoreValues(Track& t, const AdjustParams& p)
{
    // Clamping keeps each stored value in its field's range: velocity and transpose fit int8_t as
    // -127..127, a negative delay becomes 0, and loops stay within 1..999.
    t.velocityAdjust = int8_t(std::clamp(p.velocity, -127, 127));
    t.transpose = int8_t(std::clamp(p.transpose, -127, 127));
    t.delay = std::max(p.delay, 0);
    t.loops = std::clamp(p.loops, 1, 999);
}

TransformParams Adding(TransformWhat what, int32_t add)
{
    TransformParams p;
    p.what = what;
    p.add = add;
    return p;
}

void MakePermanent(Song& song, int track, const AdjustParams& p)
{
    // Velocity and transpose are applied before the copies, so every copy carries them; the delay
    // is applied last, so the copies shift too.
    if (p.velocity != 0)
        TransformTrack(song, track, Region::kEntireTrack, Adding(TransformWhat::kVelocity, p.velocity));
    if (p.transpose != 0)
        TransposeSemitones(song, track, Region::kEntireTrack, p.transpose);
    if (p.loops > 1) {
        const int32_t length = song.tracks[track].length;
        // Copies start one tick past the length, or at kLastTick if that would overflow. Length
        // 960 with loops 3 gives two copies of 0..960, starting at tick 961.
        const int32_t start = length < kLastTick ? length + 1 : kLastTick;
        ReplicateRange(song, track, 0, length, start, std::min(p.loops, 999) - 1);
    }
    if (p.delay != 0)
        TransformTrack(song, track, Region::kEntireTrack, Adding(TransformWhat::kTime, p.delay));
}

}  // namespace

AdjustParams TrackAdjustments(const Song& song, int track)
{
    AdjustParams p;
    // An index outside the tracks returns the default parameters.
    if (!IsTrackIndex(track))
        return p;
    const Track& t = song.tracks[track];
    p.velocity = t.velocityAdjust;
    p.transpose = t.transpose;
    p.delay = t.delay;
    p.loops = t.loops;
    return p;
}

void AdjustTrack(Song& song, int track, const AdjustParams& params)
{
    // Locking for undo keeps the four values beside the events.
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    if (params.permanent) {
        MakePermanent(song, track, params);
        // Once the events hold the change, the stored values return to the defaults, so playback
        // does not apply them a second time.
        StoreValues(t, AdjustParams{});
    } else {
        StoreValues(t, params);
    }
    // Only the first eventCount entries are live events; the vector can hold spare entries beyond
    // them.
    for (int32_t i = 0; i < t.eventCount; ++i)
        t.events[size_t(i)].SetSelected(false);
    Unlock(song, track, true);
}

void RunAdjustments(Song& song, const TrackSet& set, const AdjustParams& params,
                    const TrackRunOptions& options)
{
    RunTrackOperation(
        song, set.tracks, "Track Adjustments", [&](Song& s, int track) { AdjustTrack(s, track, params); },
        options);
}

}  // namespace kv
