/*
 * Replaces one value by another on the events of a region of a track, for the Track Change
 * command. Valid bounds the old and new values of each choice first, so that Change and
 * ConvertType can cast and index without further checks. ChangeTrack runs Change over every event
 * the RegionTest accepts while the track is locked with undo. RunChange records the choice and
 * region in the menu state, then runs ChangeTrack on each track of the set through
 * RunTrackOperation.
 */
#include "trackops/changetrack.h"

#include "song/song.h"
#include "song/trackstore.h"

namespace kv {
namespace {

bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

// Channels are 0..15; keys, controllers and programs are 0..127; event types must index the
// four-entry table of TypeKind; text types are 1..7. For event types, extra (the new key or
// controller number) must also be 0..127. An enum value the switch does not list gives false.
bool Valid(const ChangeParams& p)
{
    switch (p.what) {
        case ChangeWhat::kChannel:
            return InRange(p.oldValue, 0, 15) && InRange(p.newValue, 0, 15);
        case ChangeWhat::kNote:
        case ChangeWhat::kController:
        case ChangeWhat::kPatch:
            return InRange(p.oldValue, 0, 127) && InRange(p.newValue, 0, 127);
        case ChangeWhat::kEventType:
            return InRange(p.oldValue, 0, 3) && InRange(p.newValue, 0, 3) && InRange(p.extra, 0, 127);
        case ChangeWhat::kTextType:
            return InRange(p.oldValue, 1, 7) && InRange(p.newValue, 1, 7);
    }
    return false;
}

// The status kind of an event type of "Event Type", and the value it carries.
EventKind TypeKind(int32_t type)
{
    // Uses the same 0..3 numbering as ChangeTypeText. There is no bound check here, so callers
    // pass only values Valid has accepted.
    static constexpr EventKind kKinds[4] = {EventKind::KeyPres, EventKind::CtrlChg, EventKind::CnlPres,
                                            EventKind::PtchBnd};
    return kKinds[type];
}

uint8_t CarriedValue(const Event& e)
{
    // Channel Pressure holds its one value in data1; the other three types hold it in data2.
    return e.Kind() == EventKind::CnlPres ? e.data1 : e.data2;
}

void ConvertType(Event& e, int32_t type, uint8_t extra)
{
    const uint8_t v = CarriedValue(e);
    // Keeps the channel nibble and replaces the kind. Example: Channel Pressure on channel 3
    // converted to Controller with extra 7 takes v = data1, then sets data1 = 7 and data2 = v.
    e.status = uint8_t(uint8_t(TypeKind(type)) | e.Channel());
    e.value = 0;
    // The cast reads type in the numbering of kKinds.
    switch (ChangeType(type)) {
        case ChangeType::kKeyPressure:
        case ChangeType::kController:
            e.data1 = extra;
            e.data2 = v;
            break;
        case ChangeType::kChanPressure:
            e.data1 = v;  // the second byte stays as it was
            break;
        case ChangeType::kBend:
            e.data1 = 0;
            e.data2 = v;
            break;
    }
}

void Change(Event& e, const ChangeParams& p)
{
    const EventKind kind = e.Kind();
    switch (p.what) {
        case ChangeWhat::kChannel:
            // Only statuses 0x90..0xEF count as channel events here; the low nibble is replaced
            // and the kind nibble kept.
            if (e.status >= 0x90 && e.status < 0xF0 && e.Channel() == p.oldValue)
                e.status = uint8_t((e.status & 0xF0) | p.newValue);
            break;
        case ChangeWhat::kNote:
            if ((kind == EventKind::NoteOn || kind == EventKind::KeyPres) && e.data1 == p.oldValue)
                e.data1 = uint8_t(p.newValue);
            break;
        case ChangeWhat::kController:
            if (kind == EventKind::CtrlChg && e.data1 == p.oldValue)
                e.data1 = uint8_t(p.newValue);
            break;
        case ChangeWhat::kPatch:
            if (kind == EventKind::PgmChg && e.data1 == p.oldValue)
                e.data1 = uint8_t(p.newValue);
            break;
        case ChangeWhat::kEventType:
            // oldValue goes through TypeKind, so it is compared as an event kind rather than as a
            // raw status.
            if (kind == TypeKind(p.oldValue))
                ConvertType(e, p.newValue, uint8_t(p.extra));
            break;
        case ChangeWhat::kTextType:
            if (kind == EventKind::MetaTxt && e.data1 == p.oldValue)
                e.data1 = uint8_t(p.newValue);
            break;
    }
}

}  // namespace

std::string_view ChangeWhatText(int what)
{
    static constexpr std::string_view kTexts[kChangeWhatCount] = {"Channel", "Note",       "Controller",
                                                                  "Patch",   "Event Type", "Text Type"};
    // Any index outside 0..kChangeWhatCount-1 gives an empty view.
    return what >= 0 && what < kChangeWhatCount ? kTexts[what] : std::string_view{};
}

std::string_view ChangeTypeText(int type)
{
    static constexpr std::string_view kTexts[4] = {"Key Pressure", "Controller Change", "Channel Pressure",
                                                   "Pitch Bend"};
    return type >= 0 && type < 4 ? kTexts[type] : std::string_view{};
}

void ChangeTrack(Song& song, int track, Region region, const ChangeParams& params)
{
    // Checked before locking, so a rejected or no-op change neither locks the track nor marks it
    // changed.
    if (!Valid(params) || params.oldValue == params.newValue)
        return;
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (in.Contains(e))
            Change(e, params);
    }
    // Reports a change even when no event matched.
    Unlock(song, track, true);
}

void RunChange(Song& song, TrackMenuState& state, const TrackSet& set, const ChangeParams& params,
               Region region, const TrackRunOptions& options)
{
    state.changeWhat = params.what;
    state.lastRegion = region;
    // The choice and region are stored before this test, so the dialog remembers them even when
    // nothing runs. Returning here opens no undo step.
    if (params.oldValue == params.newValue)
        return;
    RunTrackOperation(
        song, set.tracks, "Track Change", [&](Song& s, int track) { ChangeTrack(s, track, region, params); },
        options);
}

}  // namespace kv
