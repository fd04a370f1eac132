// The event list over one million events in 16 tracks (62,500 each):
//
//   merge/index        the merged index built from the tracks
//   merge/stable_sort  the baseline: std::stable_sort of the same (time,
//                      set position) keys gathered from the tracks
//   delete/selected    Delete of 500,000 selected events of a one-million
//                      event track (one undo step)
//   delete/memmove     the baseline: one memmove of that track's events
//
//   kv_evtlist_bench [benchmark flags] [--work DIR]
//
// DIR (default /tmp/kvevtlist-bench) receives song16.mid, which
// views/bench/evtlistbench.sh hands to python3-mido and heapq.merge. The
// drawing is measured by views/ui/bench/evtlistpaint_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/mididoc.h"
#include "eventdialogs/eventeditor.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/selection.h"
#include "song/tests/songgen.h"
#include "song/trackstore.h"
#include "views/evtlistindex.h"

namespace {

// 16 tracks of 62,500 give 1,000,000 events, also the size of MillionTrack's single track.
constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 62500;

// One new document over fake messages, simulated time and a timer on that time; time is declared
// before the timer that takes it, and the document after everything it is given.
struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;

    Document()
    {
        // Backups, the three warnings and autosave are turned off before the document is built.
        settings.useBAK = false;
        settings.warnFile = settings.warnKV = settings.warnSysEx = false;
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
    }
    kv::Song& song() { return doc->song(); }
};

// Replaced by --work before any benchmark runs.
std::string g_work = "/tmp/kvevtlist-bench";

// Tracks 1 to 16; track 0 is in no measured set.
std::vector<int> AllTracks()
{
    std::vector<int> set;
    for (int t = 1; t <= kTracks; ++t)
        set.push_back(t);
    return set;
}

std::unique_ptr<Document> SixteenTracks()
{
    auto d = std::make_unique<Document>();
    // Track 0 plus the 16 generated tracks.
    d->song().trackCount = 1 + kTracks;
    for (int t = 1; t <= kTracks; ++t)
        kv::test::GenerateTrack(d->song(), t, uint32_t(t), kEventsPerTrack);
    for (int t = 1; t <= kTracks; ++t)
        kv::LockNotes(d->song(), t, false);
    return d;
}

void MergeIndex(benchmark::State& state)
{
    auto d = SixteenTracks();
    const std::vector<int> set = AllTracks();
    kv::MergedIndex index;
    for (auto _ : state) {
        // The same set is indexed again each iteration; DoNotOptimize keeps the result live.
        index.Build(d->song(), set);
        benchmark::DoNotOptimize(index.Entries().data());
    }
    // The entry count of the last build.
    state.counters["events"] = double(index.Size());
}

void MergeStableSort(benchmark::State& state)
{
    auto d = SixteenTracks();
    const std::vector<int> set = AllTracks();
    struct Key {
        int32_t time;
        uint32_t entry;
    };
    std::vector<Key> keys;
    for (auto _ : state) {
        keys.clear();
        // Since clear keeps the capacity, only the first iteration's reserve allocates.
        keys.reserve(size_t(kTracks) * kEventsPerTrack);
        // Keys are gathered in set order, then event order, the order stable_sort keeps among keys
        // that compare equal.
        for (size_t p = 0; p < set.size(); ++p) {
            const kv::Track& t = d->song().tracks[set[p]];
            for (int32_t i = 0; i < t.eventCount; ++i)
                keys.push_back({t.events[size_t(i)].time, kv::MergedIndex::Entry(int(p), i)});
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            // Times decide first; equal times compare entry >> 24.
            return a.time != b.time ? a.time < b.time : (a.entry >> 24) < (b.entry >> 24);
        });
        benchmark::DoNotOptimize(keys.data());
    }
}

// One track of a million events, every other one selected.
std::unique_ptr<Document> MillionTrack()
{
    auto d = std::make_unique<Document>();
    // Track 0 plus one track.
    d->song().trackCount = 2;
    // Measures of 255 whole notes at 960 ticks per quarter: a million
    // events fit before measure 9999, which would cut them.
    d->song().timebase = 960;
    d->song().timeSigMap.entries = {kv::TimeSigEntry{0, d->song().firstMeasure, 255, 0, 255}};
    // One track of 16 × 62,500 = 1,000,000 events.
    kv::test::GenerateTrack(d->song(), 1, 7, kTracks * kEventsPerTrack);
    kv::LockNotes(d->song(), 1, false);
    return d;
}

void SelectEveryOther(kv::Song& song)
{
    kv::Track& t = song.tracks[1];
    // Even indices are selected: 0, 2, 4 and so on, 500,000 of 1,000,000.
    for (int32_t i = 0; i < t.eventCount; ++i)
        t.events[size_t(i)].SetSelected(i % 2 == 0);
    // The selection counts are recounted after the flags were set directly on the events.
    kv::RecountSelection(song, 1);
}

void DeleteSelected(benchmark::State& state)
{
    auto d = MillionTrack();
    // A copy of the generated events, restored before each iteration.
    const std::vector<kv::Event> events(d->song().tracks[1].events.begin(),
                                        d->song().tracks[1].events.begin() + d->song().tracks[1].eventCount);
    kv::EventEditor editor(d->song(), d->messages);
    for (auto _ : state) {
        // Restoring the events, reselecting and discarding the journal are untimed, so each timed
        // delete starts from the same million events and a discarded journal.
        state.PauseTiming();
        kv::Track& t = d->song().tracks[1];
        std::copy(events.begin(), events.end(), t.events.begin());
        t.eventCount = int32_t(events.size());
        SelectEveryOther(d->song());
        d->doc->journal().Discard();
        state.ResumeTiming();
        // Track 1 alone is the set.
        editor.DeleteSelected(kv::TrackSet{{1}, 1});
    }
    // The event count left after the last delete.
    state.counters["left"] = double(d->song().tracks[1].eventCount);
}

void DeleteMemmove(benchmark::State& state)
{
    auto d = MillionTrack();
    kv::Track& t = d->song().tracks[1];
    for (auto _ : state) {
        // Moves all but the first event down one slot; the count stays the same, so every
        // iteration moves the same number of bytes.
        std::memmove(t.events.data(), t.events.data() + 1, sizeof(kv::Event) * size_t(t.eventCount - 1));
        benchmark::DoNotOptimize(t.events.data());
    }
}

bool WriteSongFile()
{
    auto d = SixteenTracks();
    // Saves the sixteen-track song into the work directory.
    return d->doc->OnSaveDocument(g_work + "/song16.mid");
}

}  // namespace

BENCHMARK(MergeIndex)->Name("merge/index")->Unit(benchmark::kMillisecond);
BENCHMARK(MergeStableSort)->Name("merge/stable_sort")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteSelected)->Name("delete/selected")->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteMemmove)->Name("delete/memmove")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --work and its value are taken out before the benchmark library parses the rest; a
        // trailing --work without a value is passed on as it is.
        if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
            g_work = argv[++i];
        else
            args.push_back(argv[i]);
    }
    // The length of the filtered list, handed to Initialize together with it.
    int count = int(args.size());
    // The directory and its parents are created and the song written before any benchmark runs; a
    // failed write exits with 1.
    std::filesystem::create_directories(g_work);
    if (!WriteSongFile()) {
        std::fprintf(stderr, "could not write %s/song16.mid\n", g_work.c_str());
        return 1;
    }
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
