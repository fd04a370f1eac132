/*
 * Deletes events from one track by a predicate, limited to a region through RegionTest and removed
 * by DeleteEventsWhere. Filter Channel deletes by channel range, and Filter Events deletes by the
 * chosen kinds. IsFilterKind states for each kind what matches. FilterEvents first sorts the
 * chosen kinds into a table keyed by the status byte's upper nibble, and falls back to
 * IsFilterKind only for the four kinds that look at data1. The Run functions store the region in
 * the menu state, then run the per-track work inside one named track operation.
 */
#include "trackops/filters.h"

#include "song/song.h"
#include "trackops/deleteevents.h"

namespace kv {

int32_t FilterChannel(Song& song, int track, const FilterChannelParams& params, Region region)
{
    const RegionTest in(song, region);
    // from and to are already 0-based, since FilterChannelForm::Params subtracts one from the
    // shown 1..16.
    const int lo = params.from, hi = params.to;
    return DeleteEventsWhere(song, track, [&](const Event& e) {
        return e.IsChannelKind() && e.Channel() >= lo && e.Channel() <= hi && in.Contains(e);
    });
}

bool IsFilterKind(const Event& e, FilterKind kind, const FilterEventsParams& params)
{
    const EventKind k = e.Kind();
    switch (kind) {
        case FilterKind::kTempo:
            return k == EventKind::Tempo;
        case FilterKind::kTimeSig:
            return k == EventKind::TimeSig;
        case FilterKind::kText:
            return k == EventKind::MetaTxt;
        case FilterKind::kMci:
            // MCI commands and chord events share the Own kind and differ only by data1, 0 or 1.
            return k == EventKind::Own && e.data1 == 0;
        case FilterKind::kChord:
            return k == EventKind::Own && e.data1 == 1;
        case FilterKind::kWave:
            return k == EventKind::Wave;
        case FilterKind::kKeySig:
            return k == EventKind::KeySig;
        case FilterKind::kNoteOn:
            return k == EventKind::NoteOn;
        case FilterKind::kKeyPressure:
            // A negative key, the form's blank, matches every key.
            return k == EventKind::KeyPres && (params.key < 0 || e.data1 == params.key);
        case FilterKind::kController:
            return k == EventKind::CtrlChg && (params.controller < 0 || e.data1 == params.controller);
        case FilterKind::kPatch:
            return k == EventKind::PgmChg;
        case FilterKind::kChanPressure:
            return k == EventKind::CnlPres;
        case FilterKind::kBend:
            return k == EventKind::PtchBnd;
        case FilterKind::kSysEx:
            return k == EventKind::SysEx;
    }
    // Reached only for a kind outside the enumerators handled above.
    return false;
}

int32_t FilterEvents(Song& song, int track, const FilterEventsParams& params, Region region)
{
    // With no kind chosen, nothing is locked or walked.
    if (params.kinds == 0)
        return 0;
    // The kinds that go whatever their data, by the kind's nibble; the
    // three that look at data1 are asked one by one.
    struct Plain {
        FilterKind kind;
        uint8_t nibble;
    };
    static constexpr Plain kPlain[] = {
        {FilterKind::kTempo, 0x0}, {FilterKind::kTimeSig, 0x1},      {FilterKind::kText, 0x2},
        {FilterKind::kWave, 0x4},  {FilterKind::kKeySig, 0x5},       {FilterKind::kNoteOn, 0x9},
        {FilterKind::kPatch, 0xC}, {FilterKind::kChanPressure, 0xD}, {FilterKind::kBend, 0xE},
        {FilterKind::kSysEx, 0xF},
    };
    // Nibbles not listed in kPlain stay false, so their events can only go through the data1
    // checks below.
    bool byNibble[16] = {};
    for (const Plain& p : kPlain)
        byNibble[p.nibble] = params.Has(p.kind);
    const bool ownOrData = params.Has(FilterKind::kMci) || params.Has(FilterKind::kChord) ||
                           params.Has(FilterKind::kKeyPressure) || params.Has(FilterKind::kController);
    const RegionTest in(song, region);
    auto gone = [&](const Event& e) {
        // The region test comes first, so nothing outside the region is deleted whatever its kind.
        if (!in.Contains(e))
            return false;
        if (byNibble[e.status >> 4])
            return true;
        // Skips the per-kind calls when none of the four data-dependent kinds is chosen.
        if (!ownOrData)
            return false;
        return (params.Has(FilterKind::kMci) && IsFilterKind(e, FilterKind::kMci, params)) ||
               (params.Has(FilterKind::kChord) && IsFilterKind(e, FilterKind::kChord, params)) ||
               (params.Has(FilterKind::kKeyPressure) && IsFilterKind(e, FilterKind::kKeyPressure, params)) ||
               (params.Has(FilterKind::kController) && IsFilterKind(e, FilterKind::kController, params));
    };
    return DeleteEventsWhere(song, track, gone);
}

void RunFilterChannel(Song& song, TrackMenuState& state, const TrackSet& set,
                      const FilterChannelParams& params, Region region, const TrackRunOptions& options)
{
    // Stored before running so that the forms' next constructor opens on this region; the
    // per-track counts are dropped.
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Filter Channel",
        [&](Song& s, int track) { FilterChannel(s, track, params, region); }, options);
}

void RunFilterEvents(Song& song, TrackMenuState& state, const TrackSet& set, const FilterEventsParams& params,
                     Region region, const TrackRunOptions& options)
{
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Filter Event", [&](Song& s, int track) { FilterEvents(s, track, params, region); },
        options);
}

}  // namespace kv
