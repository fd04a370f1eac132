/*
 * Holds one take in a private Song whose track 1 receives the recorded bytes. Build resets that
 * song, copies the timing fields and channel sets from the real song and parses the bytes into
 * Events. After that, Count, FirstTime and Length read that track, and Trim drops Events outside a
 * range. Clear empties the take between takes.
 */
#include "transport/recordtake.h"

#include <algorithm>

#include "song/song.h"
#include "song/trackstore.h"

namespace kv {

namespace {

// The take's track in its own song: not track zero, whose Events would
// rebuild the time maps.
constexpr int kTakeTrack = 1;

}  // namespace

RecordTake::RecordTake() : m_song(std::make_unique<Song>()) {}

RecordTake::~RecordTake() = default;

void RecordTake::Clear()
{
    // Resets tracks 0 through 2 and sets trackCount to 1.
    for (int i = 0; i <= kTakeTrack + 1; ++i)
        m_song->tracks[i].Reset(true);
    m_song->trackCount = kTakeTrack;
}

bool RecordTake::Build(const Song& song, std::vector<uint8_t> bytes)
{
    Clear();
    m_song->timebase = song.timebase;
    m_song->timeFormat = song.timeFormat;
    m_song->channelSets = song.channelSets;
    // No bytes gives an empty take, which still reports success.
    if (bytes.empty())
        return true;
    Track& t = m_song->tracks[kTakeTrack];
    bytes.shrink_to_fit();
    t.stream = std::move(bytes);
    t.streamSize = int32_t(t.stream.size());
    // A parse failure clears the take, so no half-built track remains.
    if (BuildEvents(*m_song, kTakeTrack) != 0) {
        Clear();
        return false;
    }
    return true;
}

Track& RecordTake::Recorded()
{
    return m_song->tracks[kTakeTrack];
}

const Track& RecordTake::Recorded() const
{
    return m_song->tracks[kTakeTrack];
}

int32_t RecordTake::Count() const
{
    const Track& t = Recorded();
    return t.eventsBuilt ? t.eventCount : 0;
}

int32_t RecordTake::FirstTime() const
{
    return Count() > 0 ? Recorded().events[0].time : 0;
}

int32_t RecordTake::Length() const
{
    return Recorded().length;
}

void RecordTake::Trim(int32_t before, int32_t after)
{
    Track& t = Recorded();
    if (!t.eventsBuilt)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        // Keeps before <= time < after. For example, times 0, 480 and 960 with before 480 and
        // after 960 keep only 480: kept becomes 1, and slots 1 and 2 become empty Events.
        if (e.time >= before && e.time < after) {
            t.events[size_t(kept++)] = e;
            continue;
        }
        if (e.HasPayload())
            t.heap.Free(e.value);
    }
    std::fill(t.events.begin() + kept, t.events.begin() + t.eventCount, Event{});
    t.eventCount = kept;
    t.selectedCount = 0;
    TrackChanged(*m_song, kTakeTrack, true);
}

}  // namespace kv
