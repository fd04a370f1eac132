/*
 * Decides which events a Track Select picks, and selects them. SelectMatches tests kind, time,
 * channel and the kind's value ranges, and InPortion tests the position within the measure.
 * SelectEvents walks one track, applying both tests.
 */
#include "trackops/selectevents.h"

#include "song/selection.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// Entry i of the "&Event Type:" list; the dialog's kind texts follow the same order.
constexpr EventKind kSelectKinds[kSelectKindCount] = {
    EventKind::Tempo,   EventKind::TimeSig, EventKind::KeySig,  EventKind::MetaTxt, EventKind::Own,
    EventKind::Wave,    EventKind::NoteOn,  EventKind::KeyPres, EventKind::CtrlChg, EventKind::PgmChg,
    EventKind::CnlPres, EventKind::PtchBnd, EventKind::SysEx,
};

bool In(int64_t v, int64_t lo, int64_t hi)
{
    return v >= lo && v <= hi;
}

}  // namespace

EventKind SelectKindAt(int entry)
{
    // Numbers outside the list give Note events.
    return entry >= 0 && entry < kSelectKindCount ? kSelectKinds[entry] : EventKind::NoteOn;
}

int SelectKindEntry(EventKind kind)
{
    for (int i = 0; i < kSelectKindCount; ++i)
        if (kSelectKinds[i] == kind)
            return i;
    return -1;
}

bool SelectMatches(const SelectParams& p, const Event& e)
{
    if (e.Kind() != p.kind || e.time < p.from || e.time > p.to)
        return false;
    // Channel ranges apply only to kinds that carry a channel.
    if (e.IsChannelKind() && !In(e.Channel(), p.lowChannel, p.highChannel))
        return false;
    switch (p.kind) {
        case EventKind::Tempo:
            // Tempo is held in hundredths of a beat per minute and compared in whole beats: 12050
            // is tested as 120.
            return In(e.TempoBpm100() / 100, p.lowValue, p.highValue);
        case EventKind::NoteOn:
            // For notes, data1 is the key, data2 the velocity and value the duration.
            return In(e.data1, p.lowValue, p.highValue) && In(e.data2, p.lowSecond, p.highSecond) &&
                   In(e.value, p.lowLength, p.highLength);
        case EventKind::KeyPres:
        case EventKind::CtrlChg:
            return In(e.data1, p.lowValue, p.highValue) && In(e.data2, p.lowSecond, p.highSecond);
        case EventKind::PgmChg:
        case EventKind::CnlPres:
            return In(e.data1, p.lowValue, p.highValue);
        case EventKind::PtchBnd:
            return In(e.Bend(), p.lowValue, p.highValue);
        default:
            return true;
    }
}

bool InPortion(const SelectParams& p, const TimeSigMap& sigs, int32_t timebase, int32_t time)
{
    if (!p.portion)
        return true;
    // With no time signature in the song, no event lies in a portion.
    if (sigs.entries.empty())
        return false;
    const TimeSigEntry& sig = sigs.entries[size_t(FindTimeSig(sigs, time))];
    if (sig.numerator != p.numerator || sig.denomPower != p.denomPower)
        return false;
    const int64_t length = MeasureTicks(sig, timebase);
    // A measure with no length, or a time before the signature's start, counts as outside.
    if (length <= 0 || time < sig.tick)
        return false;
    // The position counts from the signature's own tick in whole measures: with 1920-tick measures
    // starting at 0, time 4000 is at 160.
    const int64_t at = (int64_t(time) - sig.tick) % length;
    // Negative ends count back from the measure's end: -480 in a 1920-tick measure is 1440.
    const int64_t from = p.portionFrom < 0 ? length + p.portionFrom : p.portionFrom;
    const int64_t to = p.portionTo < 0 ? length + p.portionTo : p.portionTo;
    if (from < to)
        return at >= from && at <= to;
    // From 1440 to 240 wraps: positions of 1440 and over, or of 240 and under, are inside.
    return at >= from || at <= to;
}

int32_t SelectEvents(Song& song, int track, const SelectParams& params, bool add)
{
    Event* ev = LockNotes(song, track, false);
    if (!ev)
        return 0;
    // Without add, the track's selection is cleared before the walk, so only this run's matches
    // end up selected.
    if (!add)
        ClearAll(song, track);
    const Track& t = song.tracks[track];
    int32_t selected = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = ev[i];
        // Already selected events are skipped, so the count holds newly selected events only.
        if (e.Selected() || !SelectMatches(params, e) ||
            !InPortion(params, song.timeSigMap, song.timebase, e.time))
            continue;
        SetOne(song, track, i, true);
        ++selected;
    }
    return selected;
}

int64_t SelectedEventCount(const Song& song, const std::vector<int>& tracks)
{
    int64_t count = 0;
    for (int track : tracks)
        if (IsTrackIndex(track) && track <= song.trackCount)
            count += song.tracks[track].selectedCount;
    return count;
}

}  // namespace kv
