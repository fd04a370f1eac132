// Select, the filters, Thin, Clear Section and Split on a one-million-event
// track of 16 channels, and Merge of 16 tracks of 62,500 events into a new
// one, each run as the menu runs it (one undo step that copies what it
// changes, the work, the rescan). The track is laid anew before each run,
// outside the timing. Beside them the floor: one copy of the track's
// Events. sectionsbench.sh prints these beside the same work over mido.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "trackops/clearsection.h"
#include "trackops/controllerthin.h"
#include "trackops/filters.h"
#include "trackops/mergetracks.h"
#include "trackops/selectevents.h"
#include "trackops/splittrack.h"

namespace {

using namespace kv;

constexpr int kBigTrack = 1;
constexpr int32_t kBigEvents = 1000000;
constexpr int kMergeTracks = 16;

struct Rng {
    uint32_t s = 0x12345678u;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int Below(int n) { return int(Next() % uint32_t(n)); }
};

// Notes (60%), controllers 7 and 10 (30%) and pitch bends on 16 channels, a
// few ticks apart.
std::vector<Event> Generate(int32_t count, uint32_t seed)
{
    Rng rng{seed};
    std::vector<Event> events(static_cast<size_t>(count));
    int32_t time = 0;
    for (Event& e : events) {
        time += rng.Below(9);
        e.time = time;
        const int kind = rng.Below(10);
        const uint8_t channel = uint8_t(rng.Below(16));
        if (kind < 6) {
            e.status = uint8_t(0x90 | channel);
            e.data1 = uint8_t(36 + rng.Below(60));
            e.data2 = uint8_t(1 + rng.Below(127));
            e.value = 1 + rng.Below(480);
        } else if (kind < 9) {
            e.status = uint8_t(0xB0 | channel);
            e.data1 = uint8_t(rng.Below(2) ? 7 : 10);
            e.data2 = uint8_t(rng.Below(128));
        } else {
            e.status = uint8_t(0xE0 | channel);
            e.data1 = uint8_t(rng.Below(128));
            e.data2 = uint8_t(rng.Below(128));
        }
    }
    return events;
}

void SetEvents(Song& song, int track, const std::vector<Event>& events)
{
    Track& t = song.tracks[track];
    t.Reset(true);
    t.events = events;
    t.events.resize(std::max<size_t>(events.size(), 100));
    t.capacity = int32_t(t.events.size());
    t.eventCount = int32_t(events.size());
    t.eventsBuilt = true;
    TrackChanged(song, track, true);
}

// A song of the conductor and the big track; the timebase of the program's
// finer songs.
struct BenchSong {
    BenchSong()
    {
        song->undo = &journal;
        ResetSong(*song);
        song->timebase = 480;
        song->trackCount = 2;
        SetEvents(*song, kBigTrack, big);
        journal.Discard();
    }
    // Before a run that changes the track: the track and the song as they
    // were, nothing to undo.
    void Lay()
    {
        for (int t = song->trackCount - 1; t > kBigTrack; --t)
            song->tracks[t].Reset(true);
        song->trackCount = 2;
        song->tracks[2].Reset(true);
        SetEvents(*song, kBigTrack, big);
        journal.Discard();
    }
    std::vector<Event> big = Generate(kBigEvents, 1001);
    std::unique_ptr<Song> song = std::make_unique<Song>();
    UndoJournal journal;
    TrackMenuState state;
    const TrackSet set{{kBigTrack}, kBigTrack};
};

BenchSong& Shared()
{
    static BenchSong b;
    return b;
}

// Runs work on a freshly laid track each time; only work is timed.
template <typename Work>
void Timed(benchmark::State& state, Work work)
{
    BenchSong& b = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        b.Lay();
        state.ResumeTiming();
        work(b);
    }
    state.SetItemsProcessed(state.iterations() * kBigEvents);
}

void BM_Floor(benchmark::State& state)
{
    BenchSong& b = Shared();
    b.Lay();
    const Track& t = b.song->tracks[kBigTrack];
    for (auto _ : state) {
        std::vector<Event> copy(t.events.begin(), t.events.begin() + t.eventCount);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kBigEvents);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

// Every controller goes: 30% of the track.
void BM_FilterEvents(benchmark::State& state)
{
    FilterEventsParams p;
    p.Set(FilterKind::kController, true);
    Timed(state, [&](BenchSong& b) { RunFilterEvents(*b.song, b.state, b.set, p, Region::kEntireTrack); });
}
BENCHMARK(BM_FilterEvents)->Unit(benchmark::kMillisecond);

// Controller 7 of channel 1, 8 per quarter note.
void BM_Thin(benchmark::State& state)
{
    const ThinParams p{ThinKind::kController, 0, 7, 8};
    Timed(state, [&](BenchSong& b) { RunControllerThin(*b.song, b.state, b.set, p, Region::kEntireTrack); });
}
BENCHMARK(BM_Thin)->Unit(benchmark::kMillisecond);

// The middle half of the track.
void BM_ClearSection(benchmark::State& state)
{
    const int32_t from = Shared().big[kBigEvents / 4].time;
    const int32_t to = Shared().big[3 * kBigEvents / 4].time;
    Timed(state, [&](BenchSong& b) { RunClearSection(*b.song, b.set, from, to); });
}
BENCHMARK(BM_ClearSection)->Unit(benchmark::kMillisecond);

// Fifteen new tracks; channel 16 stays.
void BM_SplitByChannel(benchmark::State& state)
{
    Timed(state, [&](BenchSong& b) { RunSplit(*b.song, b.state, kBigTrack, SplitParams{}); });
}
BENCHMARK(BM_SplitByChannel)->Unit(benchmark::kMillisecond);

// Loud notes, on a track with nothing selected.
void BM_Select(benchmark::State& state)
{
    SelectParams p;
    p.lowSecond = 100;
    p.highSecond = 127;
    Timed(state, [&](BenchSong& b) { SelectEvents(*b.song, kBigTrack, p, false); });
}
BENCHMARK(BM_Select)->Unit(benchmark::kMillisecond);

// Sixteen tracks of 62,500 events into a new track, the sources kept.
void BM_Merge16(benchmark::State& state)
{
    static const std::unique_ptr<BenchSong> b = [] {
        auto s = std::make_unique<BenchSong>();
        s->song->trackCount = kMergeTracks + 1;
        for (int i = 1; i <= kMergeTracks; ++i)
            SetEvents(*s->song, i, Generate(kBigEvents / kMergeTracks, 2000u + uint32_t(i)));
        return s;
    }();
    MergeParams p;
    for (int i = 1; i <= kMergeTracks; ++i)
        p.sources.push_back(i);
    p.into = kMergeTracks + 1;
    for (auto _ : state) {
        state.PauseTiming();
        b->song->trackCount = kMergeTracks + 1;
        b->song->tracks[kMergeTracks + 1].Reset(true);
        b->song->tracks[kMergeTracks + 2].Reset(true);
        b->journal.Discard();
        state.ResumeTiming();
        MergeTracks(*b->song, p);
    }
    state.SetItemsProcessed(state.iterations() * kBigEvents);
}
BENCHMARK(BM_Merge16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
