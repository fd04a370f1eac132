// The document's notification routines: each builds one hint for the views.
#include <algorithm>

#include "document/mididoc.h"
#include "song/scan.h"
#include "song/selection.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {

void CMidiDoc::Notify(int kind, int track, int32_t a, int32_t b)
{
    if (notificationsOff || m_loading)
        return;
    if (kind == kNotifySelectionChanged && selectionNotificationsOff)
        return;
    const CNotify hint{kind, track, a, b};
    // A view may close itself, or open another, while it updates.
    const std::vector<DocView*> views = m_views;
    // The loop walks a copy, and each view is looked up in the live list before it is called, so a
    // view removed by an earlier view's update is skipped. A view added during the loop gets no
    // call for this hint.
    for (DocView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(hint);
}

void CMidiDoc::Notify(const CNotify& hint)
{
    Notify(hint.kind, hint.track, hint.a, hint.b);
}

void CMidiDoc::SetModified()
{
    if (!m_loading)
        m_files.state.modified = true;
}

// A new song gets an empty "New Song" step, opened and closed at once, and starts on track 0.
void CMidiDoc::SongReplaced(bool isNew)
{
    if (isNew) {
        BeginStep(m_song, kNewSongStep, true);
        EndStep(m_song);
        m_song.currentTrack = 0;
    }
    SongLength(m_song);
    // Keeps the current track between 0 and the smaller of trackCount and kMaxTracks - 1.
    m_song.currentTrack = std::clamp(m_song.currentTrack, 0, std::min(m_song.trackCount, kMaxTracks - 1));
    Notify(kNotifySongReplaced, -1, isNew ? 1 : 0);
    // notificationsOff is cleared only after the kind-0 hint, so that hint goes out only if
    // notifications were already on.
    notificationsOff = 0;
    if (isNew)
        CurrentTrackChanged(0, true);
}

// The current track is always selected. With all set, every other track is deselected; otherwise
// the other tracks keep their flags. Only tracks whose flag actually changes send kind 11.
void CMidiDoc::CurrentTrackChanged(int index, bool all)
{
    if (!IsTrackIndex(index))
        return;
    SetCurrentTrack(m_song, index);
    const int current = m_song.currentTrack;
    const int last = std::min(m_song.trackCount, kMaxTracks - 1);
    for (int i = 0; i <= last; ++i) {
        Track& t = m_song.tracks[i];
        const int want = i == current ? 1 : (all ? 0 : t.trackSelected);
        if (t.trackSelected != want) {
            t.trackSelected = want;
            TrackListSelection(i);
        }
    }
}

void CMidiDoc::TrackUpdated(int track)
{
    if (!IsTrackIndex(track))
        return;
    SongLength(m_song);
    Notify(kNotifyTrackChanged, track);
}

void CMidiDoc::EventsChanged(int track, bool orderUnchanged, int first)
{
    if (!IsTrackIndex(track))
        return;
    RescanEvents(m_song, track);
    SongLength(m_song);
    Notify(kNotifyEventsChanged, track, orderUnchanged ? 1 : 0, first);
}

void CMidiDoc::EventDeleted(int track, int index)
{
    if (!IsTrackIndex(track))
        return;
    RescanEvents(m_song, track);
    SongLength(m_song);
    Notify(kNotifyEventDeleted, track, index);
}

void CMidiDoc::EventInserted(int track, int index, bool select)
{
    if (!IsTrackIndex(track))
        return;
    const Track& t = m_song.tracks[track];
    // Selects only the inserted Event, and only when the track's events are built and index lies
    // inside them.
    if (select && t.eventsBuilt && index >= 0 && index < t.eventCount) {
        ClearAll(m_song, track);
        SetOne(m_song, track, index, true);
    }
    RescanEvents(m_song, track);
    SongLength(m_song);
    Notify(kNotifyEventInserted, track, index);
}

void CMidiDoc::PlayState(int32_t value)
{
    Notify(kNotifyPlayPosition, -1, value);
}

void CMidiDoc::ShowEvent(int track, int index)
{
    if (IsTrackIndex(track))
        Notify(kNotifyShowEvent, track, index);
}

void CMidiDoc::GoToTime(bool select, int32_t time)
{
    if (select) {
        for (int i = 0; i < m_song.trackCount; ++i) {
            Event* ev = LockNotes(m_song, i, false);
            if (!ev)
                continue;
            const int32_t count = m_song.tracks[i].eventCount;
            if (count > 0) {
                // The last Event before the time; the first when none is.
                Event* end = ev + count;
                const Event* at =
                    std::lower_bound(ev, end, time, [](const Event& e, int32_t t) { return e.time < t; });
                // Example: Event times 0, 100 and 200 with time 150: lower_bound stops at 200
                // (index 2), so index 1 is selected. Time 0 stops at index 0, which selects the
                // first Event. Time 250 stops at the end (3), which selects index 2.
                const int32_t index = at == ev ? 0 : int32_t(at - ev) - 1;
                ClearAll(m_song, i);
                SetOne(m_song, i, index, true);
            }
            Unlock(m_song, i, false);
        }
    }
    Notify(kNotifyGoToTime, -1, time);
    // After the kind-8 hint, each track that has a selection is scrolled to its first selected
    // Event.
    for (int i = 0; i < m_song.trackCount; ++i)
        if (m_song.tracks[i].selectedCount > 0)
            ShowEvent(i, m_song.tracks[i].firstSelected);
}

void CMidiDoc::SelectionChanged(int track, int index)
{
    if (IsTrackIndex(track))
        Notify(kNotifySelectionChanged, track, index);
}

void CMidiDoc::TimeSigChanged()
{
    // Starts at 1, so track 0 is never rescanned; tracks whose events are not built are skipped as
    // well.
    for (int i = 1; i < m_song.trackCount; ++i)
        if (m_song.tracks[i].eventsBuilt)
            RescanEvents(m_song, i);
    Notify(10);
}

void CMidiDoc::ReleaseTimeSigChanges()
{
    // Only the release that brings the hold count to zero runs TimeSigChanged, and only if a
    // change was held meanwhile. A release without a hold does nothing.
    if (m_timeSigHolds > 0 && --m_timeSigHolds == 0 && m_timeSigHeld) {
        m_timeSigHeld = false;
        TimeSigChanged();
    }
}

void CMidiDoc::TrackListSelection(int index)
{
    if (IsTrackIndex(index))
        Notify(11, index, index);
}

void CMidiDoc::FromToChanged()
{
    Notify(12);
}

int32_t CMidiDoc::EventPlayed(int track, int32_t counter)
{
    if (!IsTrackIndex(track))
        return -1;
    const int32_t index = PlayedIndex(track, counter);
    Notify(13, track, index);
    return index;
}

int32_t CMidiDoc::PlayedIndex(int track, int32_t counter) const
{
    if (!IsTrackIndex(track))
        return -1;
    const Track& t = m_song.tracks[track];
    // Example: a track with both a name and an instrument and counter 5 leaves 3. A banked program
    // change costs 3, leaving 0 and giving index 0. A following note costs 1, which exceeds 0, so
    // the result stays 0.
    int32_t remaining = counter - (t.name.empty() ? 0 : 1) - (t.instrument.empty() ? 0 : 1);
    int32_t index = -1;
    // A track whose events are not built counts no Events, so the result is -1.
    const int32_t count = t.eventsBuilt ? std::min<int32_t>(t.eventCount, int32_t(t.events.size())) : 0;
    for (int32_t k = 0; k < count; ++k) {
        const Event& e = t.events[size_t(k)];
        // A program change with a bank goes out as two bank controllers and
        // the change itself when the channel's patch set selects banks.
        const bool banked =
            e.Kind() == EventKind::PgmChg && e.Bank() >= 0 && BankMethodFor(m_song, t.port, e.Channel()) != 0;
        const int32_t cost = banked ? 3 : 1;
        // An Event whose messages have only partly gone out does not count yet.
        if (remaining < cost)
            break;
        remaining -= cost;
        index = k;
    }
    return index;
}

void CMidiDoc::MuteSoloChanged()
{
    Notify(kNotifyMuteSolo);
}

void CMidiDoc::KeySigChanged()
{
    Notify(15);
}

void CMidiDoc::NoteLengthChanged()
{
    Notify(16);
}

void CMidiDoc::StepPosition(int32_t v)
{
    Notify(17, -1, v);
}

void CMidiDoc::PitchesChanging(int track)
{
    if (IsTrackIndex(track))
        Notify(18, track);
}

void CMidiDoc::TempoChanged()
{
    Notify(19);
}

}  // namespace kv
