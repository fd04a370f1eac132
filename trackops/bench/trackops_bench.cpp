// The Track menu's commands on a one-million-event track (notes, controllers
// and pitch bends) of a 16-track song, each run as the menu runs it: one
// undo step that copies the track's Events for Undo, the work, the rescan.
// Beside them the floor (one copy of the track's Events) and the time sort
// on nearly sorted and on shuffled input. trackopsbench.sh prints these
// beside the same operations over mido's message list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "trackops/changetrack.h"
#include "trackops/humanize.h"
#include "trackops/quantize.h"
#include "trackops/slide.h"
#include "song/sorttrack.h"
#include "trackops/swing.h"
#include "trackops/transform.h"
#include "trackops/transpose.h"

namespace {

using namespace kv;

constexpr int kTracks = 16;
constexpr int kBigTrack = 1;
constexpr int32_t kBigEvents = 1000000;
constexpr int32_t kSmallEvents = 2000;

// xorshift: the same song on every run.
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

// Notes (60%), controllers (30%) and pitch bends, a few ticks apart on a
// grid that quantize and swing have work on.
std::vector<Event> Generate(int32_t count, uint32_t seed)
{
    Rng rng{seed};
    std::vector<Event> events(static_cast<size_t>(count));
    int32_t time = 0;
    for (Event& e : events) {
        time += rng.Below(9);
        e.time = time;
        const int kind = rng.Below(10);
        if (kind < 6) {
            e.status = 0x90;
            e.data1 = uint8_t(36 + rng.Below(60));
            e.data2 = uint8_t(1 + rng.Below(127));
            e.value = 1 + rng.Below(480);
        } else if (kind < 9) {
            e.status = 0xB0;
            e.data1 = uint8_t(rng.Below(2) ? 7 : 10);
            e.data2 = uint8_t(rng.Below(128));
        } else {
            e.status = 0xE0;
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

struct BenchSong {
    BenchSong()
    {
        song->undo = &journal;
        ResetSong(*song);
        song->timebase = 480;
        song->trackCount = kTracks + 1;
        for (int i = 1; i <= kTracks; ++i)
            SetEvents(*song, i, Generate(i == kBigTrack ? kBigEvents : kSmallEvents, 1000u + uint32_t(i)));
        journal.Discard();
    }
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

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBigEvents);
}

void BM_Floor(benchmark::State& state)
{
    BenchSong& b = Shared();
    const Track& t = b.song->tracks[kBigTrack];
    for (auto _ : state) {
        std::vector<Event> copy(t.events.begin(), t.events.begin() + t.eventCount);
        benchmark::DoNotOptimize(copy.data());
    }
    Report(state);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_Quantize(benchmark::State& state)
{
    BenchSong& b = Shared();
    for (auto _ : state)
        RunQuantize(*b.song, b.state, b.set, {120, 100, QuantizeLengths::kAligned}, Region::kEntireTrack);
    Report(state);
}
BENCHMARK(BM_Quantize)->Unit(benchmark::kMillisecond);

void BM_Humanize(benchmark::State& state)
{
    BenchSong& b = Shared();
    for (auto _ : state)
        RunHumanize(*b.song, b.state, b.set, {10, 10, 10}, Region::kEntireTrack);
    Report(state);
}
BENCHMARK(BM_Humanize)->Unit(benchmark::kMillisecond);

void BM_Swing(benchmark::State& state)
{
    BenchSong& b = Shared();
    for (auto _ : state)
        RunSwing(*b.song, b.state, b.set, {67, 480, true}, Region::kEntireTrack);
    Report(state);
}
BENCHMARK(BM_Swing)->Unit(benchmark::kMillisecond);

void BM_Transpose(benchmark::State& state)
{
    BenchSong& b = Shared();
    int32_t n = 1;
    for (auto _ : state) {
        TransposeParams p;
        p.semitones = n;
        RunTranspose(*b.song, b.state, b.set, p, Region::kEntireTrack);
        n = -n;
    }
    Report(state);
}
BENCHMARK(BM_Transpose)->Unit(benchmark::kMillisecond);

void BM_Transform(benchmark::State& state)
{
    BenchSong& b = Shared();
    TransformParams p;
    p.what = TransformWhat::kVelocity;
    p.add = 1;
    for (auto _ : state) {
        RunTransform(*b.song, b.state, b.set, p, Region::kEntireTrack);
        p.add = -p.add;
    }
    Report(state);
}
BENCHMARK(BM_Transform)->Unit(benchmark::kMillisecond);

void BM_Change(benchmark::State& state)
{
    BenchSong& b = Shared();
    ChangeParams p{ChangeWhat::kChannel, 0, 1, 0};
    for (auto _ : state) {
        RunChange(*b.song, b.state, b.set, p, Region::kEntireTrack);
        std::swap(p.oldValue, p.newValue);
    }
    Report(state);
}
BENCHMARK(BM_Change)->Unit(benchmark::kMillisecond);

// Later by a beat from the middle, then back (which sorts).
void BM_Slide(benchmark::State& state)
{
    BenchSong& b = Shared();
    const int32_t middle = b.song->tracks[kBigTrack].events[kBigEvents / 2].time;
    SlideParams p{middle, middle + 480};
    for (auto _ : state) {
        SlideFrom(*b.song, b.set, p);
        std::swap(p.from, p.to);
    }
    Report(state);
}
BENCHMARK(BM_Slide)->Unit(benchmark::kMillisecond);

// The sort alone, each run on a fresh copy (the copy is not timed).
void Sort(benchmark::State& state, const std::vector<Event>& input)
{
    std::vector<Event> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = input;
        state.ResumeTiming();
        SortEventsByTime(work.data(), int32_t(work.size()));
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}

// One event in five moved up to 20 ticks either way, as Humanize leaves a
// track.
void BM_SortNearlySorted(benchmark::State& state)
{
    std::vector<Event> events = Generate(kBigEvents, 7);
    Rng rng{99};
    for (Event& e : events)
        if (rng.Below(5) == 0)
            e.time = std::max(0, e.time + rng.Below(41) - 20);
    Sort(state, events);
}
BENCHMARK(BM_SortNearlySorted)->Unit(benchmark::kMillisecond);

void BM_SortShuffled(benchmark::State& state)
{
    std::vector<Event> events = Generate(kBigEvents, 8);
    Rng rng{77};
    for (size_t i = events.size() - 1; i > 0; --i)
        std::swap(events[i], events[size_t(rng.Next() % uint32_t(i + 1))]);
    Sort(state, events);
}
BENCHMARK(BM_SortShuffled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
