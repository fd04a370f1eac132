/*
 * Applies the Transform formula to the events of one kind within a region of a track.
 * TransformTrack first clamps the multiplier and divisor with Limited. For the 7-bit and 14-bit
 * rows it precomputes every old value's result with ValueTable, so Apply only looks values up; the
 * tempo, time and length rows run Value on each event. Value holds each row's formula with its
 * floor and ceiling, and the time row re-sorts the track before it is unlocked.
 */
#include "trackops/transform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls/scale.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

// e + m x (d + x) / q, all divisions truncating towards zero.
int64_t Linear(int64_t x, const TransformParams& p)
{
    // The operands widen to 64 bits before the product. Example: velocity 100 with add 10,
    // multiply 3 and divide 2 gives 3 x 110 / 2 = 165, which Value then caps at 127.
    return p.finalAdd + (p.multiply * (p.add + x)) / p.divide;
}

// The time and length rows: max(0, x + d) scaled by m / q, in 64 bits.
int64_t ScaledTick(int64_t x, const TransformParams& p)
{
    // A negative sum is floored at 0 before scaling, so a time of 480 with add -960 leaves
    // finalAdd alone.
    const int64_t base = std::max<int64_t>(0, x + int64_t(p.add));
    return p.finalAdd + (base * p.multiply) / p.divide;
}

bool Takes(TransformWhat what, const Event& e, int32_t controller)
{
    switch (what) {
        case TransformWhat::kVelocity:
        case TransformWhat::kLength:
            return e.Kind() == EventKind::NoteOn;
        case TransformWhat::kKeyPressure:
            return e.Kind() == EventKind::KeyPres;
        case TransformWhat::kController:
            return e.Kind() == EventKind::CtrlChg && e.data1 == controller;
        case TransformWhat::kChanPressure:
            return e.Kind() == EventKind::CnlPres;
        case TransformWhat::kBend:
            return e.Kind() == EventKind::PtchBnd;
        case TransformWhat::kTempo:
            return e.Kind() == EventKind::Tempo;
        case TransformWhat::kTime:
            return true;
    }
    return false;
}

// Within these no product overflows 64 bits. The adding fields may hold a
// whole time: Adjustments adds a delay of up to the last tick.
TransformParams Limited(TransformParams p)
{
    p.multiply = std::clamp(p.multiply, -kTransformFactorLimit, kTransformFactorLimit);
    // A divisor of at least 1 keeps division by zero away and leaves the sign to the multiplier
    // alone.
    p.divide = std::clamp(p.divide, 1, kTransformFactorLimit);
    return p;
}

// One row's formula and limits; p within Limited's ranges.
int32_t Value(TransformWhat what, int32_t value, const TransformParams& p)
{
    switch (what) {
        case TransformWhat::kVelocity:
        case TransformWhat::kChanPressure: {
            const int64_t v = Linear(value, p);
            // Velocity and channel pressure floor at 1 rather than 0; key pressure and controller
            // values may reach 0.
            return v <= 0 ? 1 : int32_t(std::min<int64_t>(v, 127));
        }
        case TransformWhat::kKeyPressure:
        case TransformWhat::kController:
            return int32_t(std::clamp<int64_t>(Linear(value, p), 0, 127));
        case TransformWhat::kBend: {
            // value is the stored 0..16383; the formula works on the bend.
            const int64_t v =
                int64_t(p.finalAdd) + 8192 + MulDiv(int64_t(value) - 8192 + p.add, p.multiply, p.divide);
            // Example: stored 12288 (bend +4096) divided by 2 gives MulDiv 2048, so 8192 + 2048 =
            // 10240; a result at or below 0 becomes 1.
            return v <= 0 ? 1 : int32_t(std::min<int64_t>(v, 16383));
        }
        case TransformWhat::kTempo: {
            const int32_t x = int32_t(std::clamp<int64_t>(int64_t(value) + p.add, INT32_MIN, INT32_MAX));
            const int64_t v = int64_t(p.finalAdd) + ScaleSigned(x, p.multiply, p.divide);
            // The result stays within 800..35000 hundredths, whatever the formula gives.
            return int32_t(std::clamp<int64_t>(v, 800, 35000));
        }
        case TransformWhat::kTime:
            return ClampTick(ScaledTick(value, p));
        case TransformWhat::kLength: {
            const int64_t v = ScaledTick(value, p);
            return v <= 0 ? 1 : int32_t(std::min<int64_t>(v, kLastTick));
        }
    }
    return value;
}

// The new value of every possible old one, for the rows whose values are
// 7 bits (velocity, pressures, controller) or 14 (bend): one formula per
// value instead of one per event.
std::vector<int32_t> ValueTable(TransformWhat what, const TransformParams& p)
{
    // Bend needs one entry per stored 14-bit value; the other table rows need one per 7-bit value.
    const int32_t size = what == TransformWhat::kBend ? 16384 : 128;
    std::vector<int32_t> table(static_cast<size_t>(size));
    for (int32_t v = 0; v < size; ++v)
        table[size_t(v)] = Value(what, v, p);
    return table;
}

void Apply(TransformWhat what, Event& e, const TransformParams& p, const std::vector<int32_t>& table)
{
    switch (what) {
        case TransformWhat::kVelocity:
        case TransformWhat::kKeyPressure:
        case TransformWhat::kController:
            // Masking to 7 bits keeps the index inside the 128-entry table.
            e.data2 = uint8_t(table[e.data2 & 0x7F]);
            break;
        case TransformWhat::kChanPressure:
            e.data1 = uint8_t(table[e.data1 & 0x7F]);
            break;
        case TransformWhat::kBend: {
            // The 14-bit index takes data2 as the high seven bits and data1 as the low, so centre
            // 8192 is data2 0x40 with data1 0; the result is split back the same way.
            const int32_t v = table[size_t(((e.data2 & 0x7F) << 7) | (e.data1 & 0x7F))];
            e.data1 = uint8_t(v & 0x7F);
            e.data2 = uint8_t(v >> 7);
            break;
        }
        case TransformWhat::kTempo:
            e.SetTempo(Value(what, e.TempoBpm100(), p));
            break;
        case TransformWhat::kTime:
            e.time = Value(what, e.time, p);
            break;
        case TransformWhat::kLength:
            e.value = Value(what, e.value, p);
            break;
    }
}

}  // namespace

const char* TransformWhatText(int what)
{
    static constexpr const char* kTexts[kTransformWhatCount] = {
        "Note Velocity", "Key Pressure", "Controller Change",   "Channel Pressure",
        "Pitch Bend",    "Song Tempo",   "Event Starting Time", "Note Length",
    };
    return what >= 0 && what < kTransformWhatCount ? kTexts[what] : "";
}

int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    const int64_t p = a * b;
    const bool negative = (p < 0) != (c < 0);
    const int64_t mp = p < 0 ? -p : p;
    const int64_t mc = c < 0 ? -c : c;
    // Rounds the magnitudes and then restores the sign, so halves go away from zero: -3 x 1 / 2
    // gives (3 + 1) / 2 = 2, then -2.
    const int64_t q = (mp + mc / 2) / mc;
    return negative ? -q : q;
}

int32_t TransformValue(TransformWhat what, int32_t value, const TransformParams& given)
{
    return Value(what, value, Limited(given));
}

void TransformTrack(Song& song, int track, Region region, const TransformParams& given)
{
    const TransformParams params = Limited(given);
    // When the notes cannot be locked, the track is left untouched.
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    // The table is built once per call, that is once per track; the rows left out have no small
    // fixed set of old values.
    const bool byTable = params.what != TransformWhat::kTempo && params.what != TransformWhat::kTime &&
                         params.what != TransformWhat::kLength;
    const std::vector<int32_t> table = byTable ? ValueTable(params.what, params) : std::vector<int32_t>{};
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (Takes(params.what, e, params.controller) && in.Contains(e))
            Apply(params.what, e, params, table);
    }
    // The time row matches every event kind, and new times can put events out of order, so the
    // track is re-sorted before it is unlocked.
    if (params.what == TransformWhat::kTime)
        SortTrackByTime(song, track);
    Unlock(song, track, true);
}

void RunTransform(Song& song, TrackMenuState& state, const TrackSet& set, const TransformParams& params,
                  Region region, const TrackRunOptions& options)
{
    // The values are remembered as given, before Limited, so the dialog reopens with them even
    // when a worker clamps them.
    state.transform = params;
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Transform", [&](Song& s, int track) { TransformTrack(s, track, region, params); },
        options);
}

}  // namespace kv
