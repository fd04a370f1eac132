#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fakemessages.h"
#include "song/event.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/tests/songfixture.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "trackops/trackset.h"

namespace kv::test {

// A song with fake messages, a recording notifier and an undo journal, whose
// tracks are given their Events directly.
struct OpsFixture {
    OpsFixture()
    {
        song->messages = &messages;
        song->notifier = &notifier;
        song->undo = &journal;
        ResetSong(*song);
        journal.Discard();
    }

    // Track track holds exactly these Events (marked changed, as after an
    // edit), and the song has at least track + 1 tracks.
    void Set(int track, const std::vector<Event>& events)
    {
        Track& t = song->tracks[track];
        t.Reset(true);
        t.events = events;
        t.events.resize(std::max<size_t>(events.size(), 100));
        t.capacity = int32_t(t.events.size());
        t.eventCount = int32_t(events.size());
        t.eventsBuilt = true;
        song->trackCount = std::max(song->trackCount, track + 1);
        TrackChanged(*song, track, true);
        journal.Discard();
        notifier.modified = 0;
        messages.Clear();
    }
    std::vector<Event> Events(int track) const
    {
        const Track& t = song->tracks[track];
        return std::vector<Event>(t.events.begin(), t.events.begin() + t.eventCount);
    }
    std::vector<int32_t> Times(int track) const
    {
        std::vector<int32_t> times;
        for (const Event& e : Events(track))
            times.push_back(e.time);
        return times;
    }
    static TrackSet Set1(int track) { return TrackSet{{track}, track}; }

    // Measures of 255 whole notes at 960 ticks per quarter: measure 9999
    // ends past the last tick, so every time up to 2147483647 is the song's
    // and a time that wrapped round would be the only thing cut (241).
    void LongMeasures()
    {
        song->timebase = 960;
        song->timeSigMap.entries = {TimeSigEntry{0, song->firstMeasure, 255, 0, 255}};
    }

    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    RecordingNotifier notifier;
    UndoJournal journal;
};

inline Event Note(int32_t time, uint8_t key, uint8_t velocity = 100, int32_t length = 60, int channel = 0)
{
    return Ev(time, uint8_t(0x90 | channel), key, velocity, length);
}

inline Event Selected(Event e)
{
    e.SetSelected(true);
    return e;
}

}  // namespace kv::test
