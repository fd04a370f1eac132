/*
 * Thins key pressure, controller, channel pressure, bend or tempo events, so that no two kept
 * events of the chosen kind in the region lie closer than a minimum gap. IsThinned selects the
 * candidate events. ThinTrack deletes the crowded ones in one DeleteEventsWhere pass using a
 * stateful predicate. RunControllerThin remembers the parameters and region, then runs each track
 * of the set.
 */
#include "trackops/controllerthin.h"

#include <algorithm>

#include "song/event.h"
#include "song/song.h"
#include "trackops/deleteevents.h"

namespace kv {

bool IsThinned(const Event& e, const ThinParams& p)
{
    static constexpr EventKind kKinds[kThinKindCount] = {
        EventKind::KeyPres, EventKind::CtrlChg, EventKind::CnlPres, EventKind::PtchBnd, EventKind::Tempo};
    // Clamped so that an out-of-range kind still indexes kKinds.
    const int kind = std::clamp(int(p.kind), 0, kThinKindCount - 1);
    if (p.kind == ThinKind::kTempo)
        return e.Kind() == EventKind::Tempo;
    if (e.status != (uint8_t(kKinds[kind]) | uint8_t(p.channel & 0x0F)))
        return false;
    return (p.kind != ThinKind::kKeyPressure && p.kind != ThinKind::kController) || e.data1 == p.number;
}

int32_t ThinTrack(Song& song, int track, const ThinParams& params, Region region)
{
    // Example: a timebase of 480 and 4 per quarter give a gap of 120 ticks. perQuarter is raised
    // to at least 1 so the division never divides by 0.
    const int64_t gap = song.timebase / std::max(params.perQuarter, 1);
    const RegionTest in(song, region);
    int64_t last = -int64_t(song.timebase);
    return DeleteEventsWhere(song, track, [&](const Event& e) {
        if (!IsThinned(e, params) || !in.Contains(e))
            return false;
        // With a gap of 120, events at 0, 50, 130 and 200 keep 0 and 130 and drop 50 and 200. This
        // depends on the predicate being asked once per event, in order.
        if (e.time - last < gap)
            return true;
        last = e.time;
        return false;
    });
}

void RunControllerThin(Song& song, TrackMenuState& state, const TrackSet& set, const ThinParams& params,
                       Region region, const TrackRunOptions& options)
{
    state.thin = params;
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Thin", [&](Song& s, int track) { ThinTrack(s, track, params, region); }, options);
}

}  // namespace kv
