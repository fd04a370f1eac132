// Song Time Base on a 16-track song of one million events, as the menu runs
// it (one undo step that copies every track's Events for Undo, the rescaling,
// the rescans), beside the program's own load of the same song from a
// Standard MIDI File in the same run. The goal: the change under 200 ms and
// under twice the load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/songfiles.h"
#include "song/wavetable.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "trackops/songtimebase.h"

namespace {

using namespace kv;

constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 1000000 / kTracks;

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

// Notes and controllers a few ticks apart, within the song's measures.
std::vector<Event> Generate(uint32_t seed)
{
    Rng rng{seed};
    std::vector<Event> events(static_cast<size_t>(kEventsPerTrack));
    int32_t time = 0;
    for (Event& e : events) {
        time += rng.Below(9);
        e.time = time;
        if (rng.Below(3) != 0) {
            e.status = 0x90;
            e.data1 = uint8_t(36 + rng.Below(60));
            e.data2 = uint8_t(1 + rng.Below(127));
            e.value = 1 + rng.Below(480);
        } else {
            e.status = 0xB0;
            e.data1 = 7;
            e.data2 = uint8_t(rng.Below(128));
        }
    }
    return events;
}

struct BenchSong {
    BenchSong()
    {
        song->undo = &journal;
        ResetSong(*song);
        CreateTrackZero(*song);
        song->timebase = 480;
        for (int i = 1; i <= kTracks; ++i) {
            Track& t = song->tracks[i];
            t.Reset(true);
            t.events = Generate(1000u + uint32_t(i));
            t.capacity = int32_t(t.events.size());
            t.eventCount = kEventsPerTrack;
            t.eventsBuilt = true;
            song->trackCount = i + 1;
            TrackChanged(*song, i, true);
        }
        journal.Discard();
        path = (std::filesystem::temp_directory_path() / "kv_timebase_bench.mid").string();
        SongFiles files{*song};
        OnSaveDocument(files, path);
    }
    ~BenchSong() { std::remove(path.c_str()); }

    std::unique_ptr<Song> song = std::make_unique<Song>();
    UndoJournal journal;
    std::string path;
};

BenchSong& Shared()
{
    static BenchSong b;
    return b;
}

void BM_LoadSong(benchmark::State& state)
{
    const std::string& path = Shared().path;
    for (auto _ : state) {
        auto song = std::make_unique<Song>();
        SongFiles files{*song};
        if (!LoadSong(files, path) || song->trackCount != kTracks + 1 ||
            song->tracks[kTracks].eventCount < kEventsPerTrack)
            state.SkipWithError("the saved song did not load whole");
        // Loading leaves streams; the timebase change works on Events.
        for (int i = 0; i < song->trackCount; ++i)
            LockNotes(*song, i, false);
        benchmark::DoNotOptimize(song->trackCount);
    }
    state.SetItemsProcessed(state.iterations() * kTracks * kEventsPerTrack);
}
BENCHMARK(BM_LoadSong)->Unit(benchmark::kMillisecond);

// 480 -> 960 and back, each with its undo copy of all 17 tracks.
void BM_ChangeTimebase(benchmark::State& state)
{
    BenchSong& b = Shared();
    for (auto _ : state)
        ChangeTimebase(*b.song, b.song->timebase == 480 ? 960 : 480);
    state.SetItemsProcessed(state.iterations() * kTracks * kEventsPerTrack);
}
BENCHMARK(BM_ChangeTimebase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
