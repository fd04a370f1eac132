/*
 * Draws a straight line of events or velocities between two points of a track. FillRamp orders the
 * endpoints, then either rewrites note velocities in place (FillVelocity) or builds a ramp. For a
 * ramp it counts the events it will keep, reserves room through the TrackRoom callback, deletes
 * the replaced events, appends events built by RampEvent at points from RampPoint, and sorts the
 * track. RunControllerFill records the kind and maximum in the menu state and wraps FillRamp in
 * one undo step, then recomputes the song length.
 */
#include "trackops/controllerfill.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/messages.h"
#include "song/event.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/deleteevents.h"

namespace kv {
namespace {

// Division rounding towards minus infinity: bend values run negative, and
// truncation would lift a ramp's end at -8192 to -8191.
int64_t FloorDiv(int64_t n, int64_t d)
{
    // Example: FloorDiv(-7, 2) takes q = -3, sees a nonzero remainder with opposite signs, and
    // returns -4.
    const int64_t q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}

EventKind KindOf(FillKind kind)
{
    switch (kind) {
        case FillKind::kKeyPressure:
            return EventKind::KeyPres;
        case FillKind::kController:
            return EventKind::CtrlChg;
        case FillKind::kChanPressure:
            return EventKind::CnlPres;
        case FillKind::kBend:
            return EventKind::PtchBnd;
        case FillKind::kTempo:
        case FillKind::kVelocity:
            break;
    }
    // Tempo is also returned for Velocity; callers deal with both of those kinds before they use
    // this status.
    return EventKind::Tempo;
}

// The events of the ramp's kind that it replaces, in t0..t1.
bool Replaced(const FillParams& p, const Event& e)
{
    if (e.time < p.t0 || e.time > p.t1)
        return false;
    if (p.kind == FillKind::kTempo)
        return e.Kind() == EventKind::Tempo;
    // The whole status byte is compared, so events on other channels are left alone.
    if (e.status != (uint8_t(KindOf(p.kind)) | uint8_t(p.channel & 0x0F)))
        return false;
    // Only key pressure and controller ramps also match on data1, the key or controller number.
    return (p.kind != FillKind::kKeyPressure && p.kind != FillKind::kController) || e.data1 == p.number;
}

bool FillVelocity(Song& song, int track, const FillParams& p)
{
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return false;
    const Track& t = song.tracks[track];
    bool changed = false;
    // Kept in 64 bits so that the span times the value difference cannot overflow.
    const int64_t span = int64_t(p.t1) - p.t0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = ev[i];
        if (e.Kind() != EventKind::NoteOn || e.time < p.t0 || e.time > p.t1)
            continue;
        // Truncating, as the line is drawn; the first note of the range gets w0.
        const int64_t v = span == 0 ? p.w0 : p.w0 + (int64_t(e.time) - p.t0) * (p.w1 - p.w0) / span;
        // Example: with t0 0, t1 100, w0 10 and w1 110, a note at 50 gets 10 + 50 x 100 / 100 =
        // 60. Results are clamped to 1..127.
        const uint8_t velocity = uint8_t(std::clamp<int64_t>(v, 1, 127));
        changed |= e.data2 != velocity;
        e.data2 = velocity;
    }
    // The track is marked changed only if some velocity differed.
    Unlock(song, track, changed);
    return true;
}

}  // namespace

int64_t RampPoint(int64_t a, int64_t b, int64_t s, int64_t i)
{
    // Works in halves: (s(2a+1) + 2i(b-a)) / 2s equals a + i(b-a)/s + 1/2, floored. Example: a 0,
    // b 10, s 4, i 1 gives (4 + 20) / 8 = 3, which is 2.5 rounded up.
    return FloorDiv(s * (2 * a + 1) + i * 2 * (b - a), 2 * s);
}

Event RampEvent(const FillParams& p, int32_t time, int32_t value)
{
    Event e;
    e.time = time;
    if (p.kind == FillKind::kTempo) {
        e.status = uint8_t(EventKind::Tempo);
        e.SetTempo(value * 100);
        return e;
    }
    e.status = uint8_t(uint8_t(KindOf(p.kind)) | uint8_t(p.channel & 0x0F));
    switch (p.kind) {
        case FillKind::kKeyPressure:
        case FillKind::kController:
            e.data1 = uint8_t(p.number & 0x7F);
            e.data2 = uint8_t(value & 0x7F);
            break;
        case FillKind::kChanPressure:
            e.data1 = uint8_t(value & 0x7F);
            break;
        case FillKind::kBend:
            e.data1 = uint8_t(value & 0x7F);
            // Example: value 0 gives data1 0 and data2 ((0 - 8192) & 0x3FFF) >> 7 = 64.
            e.data2 = uint8_t(((value - 8192) & 0x3FFF) >> 7);
            break;
        default:
            break;
    }
    return e;
}

bool FillRamp(Song& song, int track, const FillParams& params, const TrackRoom& room)
{
    FillParams p = params;
    if (p.t1 < p.t0) {
        std::swap(p.t0, p.t1);
        std::swap(p.w0, p.w1);
    }
    if (p.kind == FillKind::kVelocity)
        return FillVelocity(song, track, p);

    // The step count never exceeds the value difference or the tick distance. Equal values or
    // equal times give s = 0, which yields a single event at t0.
    int64_t s = std::min(std::llabs(int64_t(p.w1) - p.w0), std::llabs(int64_t(p.t1) - p.t0));
    // A max of 0 or less means no limit.
    if (p.max > 0 && p.max < s)
        s = p.max;
    // Locked read-only just to count. The room needed is the size after deletion plus the s + 1
    // new events.
    const Event* ev = LockNotes(song, track, false);
    if (!ev)
        return false;
    const int32_t count = song.tracks[track].eventCount;
    const int64_t kept =
        count - std::count_if(ev, ev + count, [&](const Event& e) { return Replaced(p, e); });
    if (!room(song, track, kept + s + 1)) {
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    // Deletion happens only after the room is granted, so a refused reservation leaves the track
    // unchanged.
    if (DeleteEventsWhere(song, track, [&](const Event& e) { return Replaced(p, e); }) < 0)
        return false;
    Event* out = LockNotes(song, track, true);
    if (!out)
        return false;
    Track& t = song.tracks[track];
    // Events are appended past the old count and sorted below; these writes rely on the room
    // reserved above.
    out[t.eventCount++] = RampEvent(p, p.t0, p.w0);
    for (int64_t i = 1; i <= s; ++i)
        out[t.eventCount++] =
            RampEvent(p, int32_t(RampPoint(p.t0, p.t1, s, i)), int32_t(RampPoint(p.w0, p.w1, s, i)));
    SortTrackByTime(song, track);
    Unlock(song, track, true);
    return true;
}

bool RunControllerFill(Song& song, TrackMenuState& state, int track, const FillParams& params,
                       const TrackRoom& room)
{
    state.fillKind = params.kind;
    state.fillMax = params.max;
    // Allows track == trackCount, the row past the last track.
    if (!IsTrackIndex(track) || track > song.trackCount)
        return false;
    bool done;
    {
        UndoStep step(song, "Controller Fill");
        done = FillRamp(song, track, params, room);
    }
    // Runs after the undo step closes, whether or not the fill succeeded.
    SongLength(song);
    return done;
}

}  // namespace kv
