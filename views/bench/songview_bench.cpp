// The song view's section edits over one million events in 16 tracks
// (62,500 each, about 1,900 measures of 4/4 at 120 ticks per quarter):
//
//   maps/all           every track's MeasureMap built afresh
//   section/cut        Cut Section of 100 measures (from measure 1001) on
//                      all 16 tracks: the copy to the clipboard and the cut,
//                      in one undo step
//   section/paste      Paste Section of those 100 measures into the 16
//                      tracks at measure 1001
//   floor/copy_events  the baseline: one pass copying the 16 tracks' Events
//
//   kv_songview_bench [benchmark flags] [--work DIR]
//
// DIR (default /tmp/kvsongview-bench) receives song16.mid, on which
// views/bench/songview_peer.py makes the same cut over mido's tracks. The
// grid's drawing is measured by views/ui/bench/songviewpaint_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "document/mididoc.h"
#include "platform/clipboard.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/tests/songgen.h"
#include "song/trackstore.h"
#include "views/songmeasures.h"

namespace {

constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 62500;
// Measures 1001 to 1100 at 480 ticks a measure.
constexpr kv::Tick kFrom = 1000 * 480;
constexpr kv::Tick kTo = 1100 * 480 - 1;

struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;
    kv::MemoryClipboard clipboard;

    Document()
    {
        settings.useBAK = false;
        settings.warnFile = settings.warnKV = settings.warnSysEx = false;
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
        song().trackCount = 1 + kTracks;
        for (int t = 1; t <= kTracks; ++t)
            kv::test::GenerateTrack(song(), t, uint32_t(t), kEventsPerTrack);
        for (int t = 1; t <= kTracks; ++t) {
            kv::LockNotes(song(), t, false);
            song().tracks[t].trackSelected = 1;
        }
        song().tracks[0].trackSelected = 0;
        doc->journal().Discard();
    }
    kv::Song& song() { return doc->song(); }
};

std::string g_work = "/tmp/kvsongview-bench";

std::vector<int> AllTracks()
{
    std::vector<int> set;
    for (int t = 1; t <= kTracks; ++t)
        set.push_back(t);
    return set;
}

void Maps(benchmark::State& state)
{
    Document d;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int t = 1; t <= kTracks; ++t) {
            d.song().tracks[t].aux.clear();
            bytes += kv::MeasureMap(d.song(), t).size();
        }
    }
    state.counters["columns"] = double(bytes) / kTracks;
}

void Cut(benchmark::State& state)
{
    Document d;
    const std::vector<int> set = AllTracks();
    for (auto _ : state) {
        kv::CopySection(*d.doc, set, kFrom, kTo, kv::SectionMode::Section, d.clipboard, true);
        state.PauseTiming();
        d.doc->journal().EditUndo(d.song(), false, false);
        state.ResumeTiming();
    }
}

void Paste(benchmark::State& state)
{
    Document d;
    const std::vector<int> set = AllTracks();
    kv::CopySection(*d.doc, set, kFrom, kTo, kv::SectionMode::Section, d.clipboard, false);
    d.song().from = kFrom;
    d.song().to = kTo;
    bool ok = true;
    for (auto _ : state) {
        ok &= kv::PasteSection(*d.doc, d.clipboard).ok;
        state.PauseTiming();
        d.doc->journal().EditUndo(d.song(), false, false);
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("a paste failed");
}

void CopyEvents(benchmark::State& state)
{
    Document d;
    std::vector<kv::Event> copy(size_t(kTracks) * kEventsPerTrack);
    for (auto _ : state) {
        kv::Event* out = copy.data();
        for (int t = 1; t <= kTracks; ++t) {
            const kv::Track& track = d.song().tracks[t];
            std::memcpy(out, track.events.data(), sizeof(kv::Event) * size_t(track.eventCount));
            out += track.eventCount;
        }
        benchmark::DoNotOptimize(copy.data());
    }
}

bool WriteSongFile()
{
    Document d;
    return d.doc->OnSaveDocument(g_work + "/song16.mid");
}

}  // namespace

BENCHMARK(Maps)->Name("maps/all")->Unit(benchmark::kMillisecond);
BENCHMARK(Cut)->Name("section/cut")->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Name("section/paste")->Unit(benchmark::kMillisecond);
BENCHMARK(CopyEvents)->Name("floor/copy_events")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
            g_work = argv[++i];
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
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
