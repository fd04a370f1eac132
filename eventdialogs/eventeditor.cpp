/*
 * Runs the event dialogs and applies their results to a song's tracks: editing or inserting one
 * event, deleting selections, choosing a search kind, sliding, chord and arpeggio spreading, group
 * changes and tying notes. Each change opens an UndoStep before it writes, takes the events with
 * LockNotes(..., true) and releases them with Unlock. m_buffer remembers the last event edited or
 * inserted, and Prepare uses it to seed the next insert. Payload bytes live in the track's
 * sub-heap, and the event's value holds their handle; 0 means no payload.
 */
#include "eventdialogs/eventeditor.h"

#include <algorithm>
#include <cstring>

#include "clipboard/sectionedits.h"
#include "platform/messages.h"
#include "song/eventops.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/slide.h"
#include "trackops/transform.h"
#include "trackops/transpose.h"

namespace kv {
namespace {

constexpr int32_t kLastTick = 0x7FFFFFFF;

int32_t ClampTick(int64_t t)
{
    // For example, 0x7FFFFFF0 + 100 clamps to 0x7FFFFFFF, and -5 clamps to 0.
    return int32_t(std::clamp<int64_t>(t, 0, kLastTick));
}

std::vector<uint8_t> PayloadOf(const Song& song, int track, const Event& e)
{
    // The bytes are copied out, so the form edits its own copy; with no payload, a zero handle or
    // a non-positive size, the result is empty.
    if (!e.HasPayload() || e.value == 0)
        return {};
    const Track& t = song.tracks[track];
    const uint8_t* p = t.heap.Payload(e.value);
    const int32_t size = t.heap.PayloadSize(e.value);
    if (!p || size <= 0)
        return {};
    return std::vector<uint8_t>(p, p + size);
}

// Gap-halving Shell sort by key that moves a record only past a strictly
// greater key, as the arpeggio has always ordered its notes.
void ShellSortByKey(std::vector<Event*>& events)
{
    const size_t n = events.size();
    for (size_t gap = n / 2; gap > 0; gap /= 2)
        for (size_t i = gap; i < n; ++i)
            for (size_t j = i; j >= gap && events[j]->data1 < events[j - gap]->data1; j -= gap)
                std::swap(events[j], events[j - gap]);
}

bool InSet(const TrackSet& set, int track)
{
    return std::find(set.tracks.begin(), set.tracks.end(), track) != set.tracks.end();
}

}  // namespace

EventEditor::EventEditor(Song& song, Messages& messages) : m_song(song), m_messages(messages) {}

bool EventEditor::StorePayload(int track, Event& e, const std::vector<uint8_t>& bytes)
{
    // An empty payload just clears the handle; a zero handle from the allocator means failure, and
    // the event is then left untouched.
    if (bytes.empty()) {
        e.value = 0;
        return true;
    }
    const int32_t handle = SubHeapAlloc(m_song, track, int32_t(bytes.size()));
    if (handle == 0)
        return false;
    std::memcpy(m_song.tracks[track].heap.Payload(handle), bytes.data(), bytes.size());
    e.value = handle;
    return true;
}

bool EventEditor::Edit(const TrackSet& set, int track, int32_t index)
{
    // This first lock only reads: it checks the index against eventCount before any dialog opens.
    Event* ev = LockNotes(m_song, track, false);
    if (!ev || index < 0 || index >= m_song.tracks[track].eventCount || !m_dialogs)
        return false;
    const Event old = ev[index];
    EventForm form(m_song, track, old, PayloadOf(m_song, track, old), true, m_shiftFollowing, m_patchBase);
    if (!form.Title())
        return false;
    // The buffer holds the original while the dialog runs, so a cancel still leaves it as the seed
    // for the next Prepare.
    m_buffer = old;
    if (!RunEventDialog(form, track))
        return false;
    m_shiftFollowing = form.ShiftFollowing();
    Event e = form.Result();
    m_buffer = e;
    UndoStep step(m_song, "Replace Event");
    ev = LockNotes(m_song, track, true);
    if (!ev)
        return false;
    // The new bytes are stored before the old handle is freed; if storing fails, the event keeps
    // its old handle and so still names valid bytes.
    if (form.HasPayload()) {
        if (!StorePayload(track, e, form.Payload()))
            e.value = old.value;
        else if (old.value)
            SubHeapFree(m_song, track, old.value);
    }
    const int32_t newTime = e.time;
    // The event goes back at its old time first, so that ShiftFrom or ResortAfterMove makes the
    // move; for example, 480 to 960 with shifting on hands 960 to ShiftFrom.
    e.time = old.time;
    ev[index] = e;
    if (newTime != old.time && m_shiftFollowing) {
        ShiftFrom(m_song, track, index, newTime, true);
    } else if (newTime != old.time) {
        ev[index].time = newTime;
        ResortAfterMove(m_song, track, index, true);
    }
    Unlock(m_song, track, true);
    (void)set;
    return true;
}

Event EventEditor::Prepare(int track, int32_t index, int choice)
{
    const Track& t = m_song.tracks[track];
    const EventKindChoice& kind = EventKindAt(choice);
    // Only the one-channel track modes supply a channel; every other mode uses channel 0.
    const bool oneChannel = t.channelMode == kOneChannel || t.channelMode == kNewTrackChannel;
    const uint8_t channel = oneChannel ? (t.channel & 15) : 0;
    const bool hasAt = index >= 0 && index < t.eventCount;
    const Tick at = hasAt ? t.events[size_t(index)].time : 0;
    // A negative subtype matches any data1 within the status kind.
    const auto isKind = [&](const Event& e) {
        return (e.status & 0xF0) == kind.status && (kind.subtype < 0 || e.data1 == kind.subtype);
    };
    Event e;
    if (isKind(m_buffer)) {
        e = m_buffer;
        // The copied handle belongs to another event, so it is dropped rather than shared.
        if (e.HasPayload())
            e.value = 0;
        if (e.Kind() == EventKind::Tempo && e.value == 0)
            e.SetTempo(12000);
        e.time = at;
    } else if (hasAt && isKind(t.events[size_t(index)])) {
        e = t.events[size_t(index)];
        e.SetSelected(false);
        if (e.HasPayload())
            e.value = 0;
    } else {
        e.time = at;
        e.status = kind.status;
        switch (EventKind(kind.status)) {
            case EventKind::Tempo:
                e.SetTempo(12000);
                break;
            case EventKind::TimeSig:
                e.data1 = 4;
                e.data2 = 2;
                e.value = 4;
                break;
            case EventKind::Own:
                e.data1 = uint8_t(kind.subtype);
                break;
            case EventKind::MetaTxt:
                e.data1 = 1;
                break;
            case EventKind::KeySig:
                e.data1 = 7;
                break;
            case EventKind::NoteOn:
                e.data1 = m_buffer.data1 & 0x7F;
                e.data2 = 64;
                e.value = m_song.timebase - 1;
                break;
            case EventKind::KeyPres:
            case EventKind::CtrlChg:
            case EventKind::CnlPres:
                e.data1 = m_buffer.data1 & 0x7F;
                e.data2 = m_buffer.data2 & 0x7F;
                break;
            case EventKind::PgmChg:
                // Without a default-bank callback, the bank is -1.
                e.SetBank(m_defaultBank ? m_defaultBank(track, channel) : -1);
                break;
            case EventKind::PtchBnd:
                e.data1 = 0;
                e.data2 = 64;
                break;
            case EventKind::SysEx:
                e.data1 = 0xF0;
                break;
            default:
                break;
        }
    }
    // Channel kinds take the track channel in the low nibble; for example, status 0x90 with
    // channel 3 becomes 0x93.
    if (e.IsChannelKind())
        e.status = uint8_t((e.status & 0xF0) | channel);
    return e;
}

bool EventEditor::RunEventDialog(EventForm& form, int track)
{
    PatchLibrary* library = m_patchNames.library ? m_patchNames.library() : nullptr;
    const bool names = library && form.Result().Kind() == EventKind::PgmChg;
    if (form.Result().Kind() == EventKind::Wave)
        form.AttachWaves(
            std::make_unique<WaveForm>(m_song, form.Result().value, m_messages, m_clipboard, m_player));
    if (names)
        form.AttachPatchNames(*library, m_song.tracks[track].port,
                              m_patchNames.sortByName && m_patchNames.sortByName());
    const bool ok = m_dialogs->RunEvent(form);
    // The closed callback reports the sort and assignment choices whether the dialog was accepted
    // or cancelled.
    if (names && m_patchNames.closed)
        m_patchNames.closed(form.PatchSortByName(), form.PatchSetAssigned());
    return ok;
}

bool EventEditor::Insert(const TrackSet& set, int track, int32_t index)
{
    if (!m_dialogs || track < 0 || track >= kMaxTracks || !LockNotes(m_song, track, false))
        return false;
    Track& t = m_song.tracks[track];
    // Room for one more event is reserved before any dialog opens, so a full track is reported
    // before the user fills in a form.
    if (t.eventCount >= 0xFFFFFF || Reserve(m_song, track, t.eventCount + 1) != 0) {
        m_messages.ShowInfo(226);
        return false;
    }
    KindForm kinds("Insert Event", m_insertKind);
    if (!m_dialogs->RunKind(kinds))
        return false;
    m_insertKind = kinds.Choice();
    const Event prepared = Prepare(track, index, kinds.Choice());
    EventForm form(m_song, track, prepared, {}, false, false, m_patchBase);
    if (!form.Title() || !RunEventDialog(form, track))
        return false;
    Event e = form.Result();
    m_buffer = e;
    UndoStep step(m_song, "Insert Event");
    if (!LockNotes(m_song, track, true))
        return false;
    // If the bytes cannot be stored, the event is inserted without a payload.
    if (form.HasPayload() && !StorePayload(track, e, form.Payload()))
        e.value = 0;
    // A negative index appends after the last event.
    const int32_t at = InsertEvent(m_song, track, e, index < 0 ? t.eventCount : index, true);
    Unlock(m_song, track, at >= 0);
    (void)set;
    return at >= 0;
}

void EventEditor::DeleteSelected(const TrackSet& set)
{
    // The first pass avoids opening an undo step when no track has a selection.
    bool any = false;
    for (int track : set.tracks)
        any |= m_song.tracks[track].selectedCount > 0;
    if (!any)
        return;
    UndoStep step(m_song, "Delete Event");
    for (int track : set.tracks)
        if (m_song.tracks[track].selectedCount > 0)
            DeleteSelectedEvents(m_song, track);
}

bool EventEditor::AskSearchKind()
{
    KindForm kinds("Search Event", m_searchKind);
    if (!m_dialogs || !m_dialogs->RunKind(kinds))
        return false;
    m_searchKind = kinds.Choice();
    return true;
}

bool EventEditor::MatchesSearch(const Event& e) const
{
    // Events are compared by their kind-choice index, the same index the search dialog returns.
    return EventKindChoiceOf(e) == m_searchKind;
}

bool EventEditor::Slide(const TrackSet& set, Tick rowTime, const std::vector<EventRef>& from)
{
    if (!m_dialogs)
        return false;
    EventSlideForm form(TimeParamsOf(m_song), rowTime);
    if (!m_dialogs->RunSlide(form))
        return false;
    const Tick start = form.start.value.value;
    const Tick to = form.to.value.value;
    if (start == to)
        return false;
    UndoStep step(m_song, "Event Slide");
    // A start that differs from the row time slides the whole set from that start; otherwise, only
    // the listed tracks move, from each given index on.
    if (start != rowTime) {
        SlideFrom(m_song, set, SlideParams{start, to});
        return true;
    }
    // For example, start 480 and to 960 give a delta of +480 for every later event.
    const int64_t delta = int64_t(to) - start;
    for (const auto& [track, first] : from) {
        Event* ev = LockNotes(m_song, track, true);
        if (!ev)
            continue;
        Track& t = m_song.tracks[track];
        for (int32_t i = first; i < t.eventCount; ++i)
            ev[i].time = ClampTick(ev[i].time + delta);
        // Adding a positive delta to a tail keeps it in order, but a negative one can carry events
        // before earlier ones, so only then is the track resorted.
        if (delta < 0)
            SortTrackByTime(m_song, track);
        Unlock(m_song, track, true);
    }
    return true;
}

bool EventEditor::Spread(const TrackSet& set, const std::vector<EventRef>& events, int32_t spacing,
                         ArpeggioOrder order)
{
    if (events.size() < 2)
        return false;
    UndoStep step(m_song, "Event Arpeggio");
    std::vector<int> touched;
    // Each distinct track is locked once, however many of its events are listed.
    for (const auto& [track, index] : events) {
        if (std::find(touched.begin(), touched.end(), track) == touched.end()) {
            if (!LockNotes(m_song, track, true))
                return false;
            touched.push_back(track);
        }
    }
    std::vector<Event*> ordered;
    for (const auto& [track, index] : events)
        ordered.push_back(&m_song.tracks[track].events[size_t(index)]);
    // The base time is taken from the first listed event before any sorting.
    const int64_t start = ordered.front()->time;
    if (order != ArpeggioOrder::kCurrent)
        ShellSortByKey(ordered);
    const size_t n = ordered.size();
    for (size_t i = 0; i < n; ++i) {
        // The sort is ascending by key, so descending reverses the steps; for example, three notes
        // at spacing 30 from 100 put the lowest at 160 and the highest at 100.
        const size_t step = order == ArpeggioOrder::kDescending ? n - 1 - i : i;
        // In 64 bits, as every time that may pass the last tick.
        ordered[i]->time = ClampTick(start + int64_t(step) * spacing);
    }
    for (int track : set.tracks)
        if (std::find(touched.begin(), touched.end(), track) != touched.end())
            SortTrackByTime(m_song, track);
    for (int track : touched)
        Unlock(m_song, track, true);
    return true;
}

bool EventEditor::Chord(const TrackSet& set, const std::vector<EventRef>& events)
{
    // A spacing of 0 in the current order moves every event to the first listed event's time.
    return Spread(set, events, 0, ArpeggioOrder::kCurrent);
}

bool EventEditor::Arpeggio(const TrackSet& set, const std::vector<EventRef>& events)
{
    if (!m_dialogs || events.size() < 2)
        return false;
    // The first use defaults the spacing to a sixteenth of the timebase (480 gives 30); after
    // that, the dialog's last values are kept.
    if (m_spacing < 0)
        m_spacing = m_song.timebase / 16;
    ArpeggioForm form(m_song.timebase, m_spacing, m_order);
    if (!m_dialogs->RunArpeggio(form))
        return false;
    m_spacing = form.spacing.value;
    m_order = form.order;
    return Spread(set, events, m_spacing, m_order);
}

bool EventEditor::EditGroup(const TrackSet& set)
{
    if (!m_dialogs)
        return false;
    int32_t first = -1;
    // -2 means no track seen yet; after that, shared stays a channel only while every track is in
    // one-channel mode on that same channel, and otherwise becomes -1.
    int shared = -2;
    for (int track : set.tracks) {
        const Track& t = m_song.tracks[track];
        if (t.selectedCount > 0 && t.eventsBuilt) {
            const int32_t time = t.events[size_t(t.firstSelected)].time;
            first = first < 0 ? time : std::min(first, time);
        }
        const int channel = t.channelMode == kOneChannel ? t.channel : -1;
        shared = shared == -2 ? channel : (shared == channel ? shared : -1);
    }
    // No built track has a selection, so there is nothing to change.
    if (first < 0)
        return false;
    EditGroupForm form(TimeParamsOf(m_song), m_song.timebase, first, shared < 0 ? -1 : shared);
    // The channel shown at open is kept, so that only a channel the user actually changed gets
    // written.
    const int32_t shownChannel = form.channel.value;
    if (!m_dialogs->RunEditGroup(form))
        return false;
    UndoStep step(m_song, "Change Group");
    for (int track : set.tracks) {
        if (m_song.tracks[track].selectedCount <= 0)
            continue;
        // Selected events shift by the difference between the new start and the earliest selected
        // time.
        if (form.start.value.value != first)
            TransformTrack(m_song, track, Region::kSelected,
                           {TransformWhat::kTime, 0, form.start.value.value - first, 1, 1, 0});
        // The form's channel counts from 1, and the status nibble stores it minus 1.
        if (form.channel.value > 0 && form.channel.value != shownChannel) {
            Event* ev = LockNotes(m_song, track, true);
            if (ev) {
                Track& t = m_song.tracks[track];
                for (int32_t i = 0; i < t.eventCount; ++i)
                    if (ev[i].Selected() && ev[i].IsChannelKind())
                        ev[i].status = uint8_t((ev[i].status & 0xF0) | (form.channel.value - 1));
                Unlock(m_song, track, true);
            }
        }
        TransposeSemitones(m_song, track, Region::kSelected, form.transpose.value);
        // The transforms are skipped at their identity values: add 0 and 100 percent.
        if (form.velocityAdd.value != 0 || form.velocityPercent.value != 100)
            TransformTrack(
                m_song, track, Region::kSelected,
                {TransformWhat::kVelocity, 0, form.velocityAdd.value, form.velocityPercent.value, 100, 0});
        if (form.lengthAdd.value != 0 || form.lengthPercent.value != 100)
            TransformTrack(
                m_song, track, Region::kSelected,
                {TransformWhat::kLength, 0, form.lengthAdd.value, form.lengthPercent.value, 100, 0});
    }
    return true;
}

namespace {

// The selected notes of a track joined by a tie: (kept, absorbed) index
// pairs, the kept one growing to the absorbed one's end.
std::vector<std::pair<int32_t, int32_t>> Ties(const Track& t)
{
    std::vector<std::pair<int32_t, int32_t>> ties;
    // The last selected note still open for each channel and key.
    std::vector<int32_t> open(16 * 128, -1);
    std::vector<int64_t> end(16 * 128, 0);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        if (!e.Selected() || e.Kind() != EventKind::NoteOn)
            continue;
        const size_t slot = size_t(e.Channel()) * 128 + (e.data1 & 0x7F);
        // A note ties when it starts at or before the open note's end on the same channel and key;
        // for example, A at 0 with length 100, then B at 100 with length 50, gives (A, B) and an
        // end of 150, so C at 150 also joins A.
        if (open[slot] >= 0 && e.time <= end[slot]) {
            ties.push_back({open[slot], i});
            end[slot] = std::max<int64_t>(end[slot], int64_t(e.time) + e.value);
        } else {
            // A note that starts after the open end becomes the new open note for its slot.
            open[slot] = i;
            end[slot] = int64_t(e.time) + e.value;
        }
    }
    return ties;
}

}  // namespace

bool EventEditor::CanTie(const TrackSet& set) const
{
    for (int track : set.tracks)
        if (m_song.tracks[track].eventsBuilt && m_song.tracks[track].selectedCount > 1 &&
            !Ties(m_song.tracks[track]).empty())
            return true;
    return false;
}

bool EventEditor::TieNotes(const TrackSet& set)
{
    // CanTie runs the same check as the loop below, so no undo step is opened when nothing would
    // tie.
    if (!CanTie(set))
        return false;
    UndoStep step(m_song, "Tie Notes");
    for (int track : set.tracks) {
        const Track& t = m_song.tracks[track];
        if (!t.eventsBuilt || t.selectedCount < 2)
            continue;
        const auto ties = Ties(t);
        if (ties.empty())
            continue;
        Event* ev = LockNotes(m_song, track, true);
        if (!ev)
            continue;
        std::vector<bool> gone(size_t(t.eventCount), false);
        for (const auto& [kept, absorbed] : ties) {
            // The kept note grows to the later of the two ends, and its length is capped at the
            // last tick.
            const int64_t newEnd = std::max<int64_t>(int64_t(ev[kept].time) + ev[kept].value,
                                                     int64_t(ev[absorbed].time) + ev[absorbed].value);
            ev[kept].value = int32_t(std::min<int64_t>(newEnd - ev[kept].time, kLastTick));
            gone[size_t(absorbed)] = true;
        }
        Track& w = m_song.tracks[track];
        int32_t out = 0;
        // Compacting in place drops the absorbed notes and keeps the order of everything else;
        // eventCount then shrinks to what is left.
        for (int32_t i = 0; i < w.eventCount; ++i)
            if (!gone[size_t(i)])
                ev[out++] = ev[i];
        w.eventCount = out;
        Unlock(m_song, track, true);
    }
    (void)InSet;
    return true;
}

}  // namespace kv
