#pragma once

#include <cstdint>

#include "trackops/trackopparams.h"
#include "trackops/trackroom.h"

namespace kv {

struct Event;
struct Song;

// Controller Fill on one track (FillRamp). Times and values given the wrong
// way round are exchanged together. Note Velocity sets the velocity of
// every note of t0..t1 (any channel) along the line from w0 to w1 and adds
// nothing. Every other kind replaces the events of its kind, channel and
// number in t0..t1 by a ramp of s + 1 events, s = min(|w1 - w0|, |t1 - t0|)
// or max when that is smaller: the first at t0 with w0, the last at t1 with
// w1, each between rounded to the nearest tick and value; then the track is
// sorted. The room for the ramp is made before anything is deleted: when
// there is none, message 337 and the track stays as it was (false).
bool FillRamp(Song& song, int track, const FillParams& params, const TrackRoom& room = ReserveRoom);

// Point i of a ramp of s steps from a to b (s > 0): a + i (b - a) / s
// rounded to the nearest, halves upwards, in 64 bits: s x (2 t0 + 1) passes
// 2^31 for a ramp late in a song.
int64_t RampPoint(int64_t a, int64_t b, int64_t s, int64_t i);

// The event a ramp adds for a value: a tempo of value beats per minute, a
// key pressure or controller of number, a channel pressure, or a bend of
// value -8192..8191 as 14 bits plus 8192.
Event RampEvent(const FillParams& params, int32_t time, int32_t value);

// The command once confirmed on the set's current track (the next-track row
// too, which the ramp makes a track): the kind and the maximum are
// remembered, then FillRamp in the undo step "Controller Fill".
bool RunControllerFill(Song& song, TrackMenuState& state, int track, const FillParams& params,
                       const TrackRoom& room = ReserveRoom);

}  // namespace kv
