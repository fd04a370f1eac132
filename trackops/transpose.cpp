#include "trackops/transpose.h"

#include <algorithm>

#include "song/song.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// Semitones to add for scale steps 1..6 (rows) from each pitch class counted
// from the key's tonic (columns). A pitch class off the scale moves as the
// scale note below it, raised; the flat keys' table lowers the one above.
constexpr int8_t kSharpSteps[6][12] = {
    {2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1}, {4, 4, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3},
    {5, 5, 5, 5, 5, 6, 6, 5, 5, 5, 5, 5}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6},
    {9, 9, 9, 9, 8, 9, 9, 9, 9, 8, 8, 8}, {11, 11, 10, 10, 10, 11, 11, 10, 10, 10, 10, 10},
};
constexpr int8_t kFlatSteps[6][12] = {
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 1}, {4, 3, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3},
    {5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6},
    {9, 9, 9, 8, 8, 9, 9, 9, 8, 8, 8, 8}, {11, 10, 10, 10, 10, 11, 10, 10, 10, 10, 10, 10},
};

bool Transposable(const Event& e)
{
    return e.Kind() == EventKind::NoteOn || e.Kind() == EventKind::KeyPres;
}

// Calls shift(key) -> semitones for every Note On and Key Pressure of the
// region, keys kept within 0..127 (the shift in 64 bits, so no number of
// octaves wraps round).
template <typename Shift>
void TransposeWith(Song& song, int track, Region region, Shift shift)
{
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (Transposable(e) && in.Contains(e))
            e.data1 = uint8_t(std::clamp<int64_t>(e.data1 + shift(e.data1), 0, 127));
    }
    Unlock(song, track, true);
}

int32_t Tonic(int32_t key)
{
    return (7 * key + 11) % 12;
}

}  // namespace

void TransposeSemitones(Song& song, int track, Region region, int32_t n)
{
    if (n == 0)
        return;
    TransposeWith(song, track, region, [n](int) { return int64_t(n); });
}

void TransposeInKey(Song& song, int track, Region region, int32_t tones, int32_t key)
{
    key = std::clamp(key, 0, 14);
    int64_t s = tones;
    int64_t octave = 0;
    if (s < 0) {
        octave = -12 * ((6 - s) / 7);
        s = 6 - ((6 - s) % 7);
    }
    if (s > 6) {
        octave += 12 * (s / 7);
        s %= 7;
    }
    if (s == 0) {
        if (octave != 0)
            TransposeWith(song, track, region, [octave](int) { return octave; });
        return;
    }
    const auto& row = (key < 7 ? kFlatSteps : kSharpSteps)[s - 1];
    const int32_t tonic = Tonic(key);
    TransposeWith(song, track, region, [&](int k) { return octave + row[((k - tonic) % 12 + 12) % 12]; });
}

void RunTranspose(Song& song, TrackMenuState& state, const TrackSet& set, const TransposeParams& params,
                  Region region, const TrackRunOptions& options)
{
    state.transpose.inKey = params.inKey;
    state.transpose.semitones = params.semitones;
    state.transpose.tones = params.tones;
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Transpose",
        [&](Song& s, int track) {
            if (params.inKey)
                TransposeInKey(s, track, region, params.tones, params.key);
            else
                TransposeSemitones(s, track, region, params.semitones);
        },
        options);
}

}  // namespace kv
