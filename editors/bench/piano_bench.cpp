// The piano roll over one track of one million notes (one every 4 ticks,
// lengths 10 to 489, keys 36 to 95; 4/4 at 120 ticks a quarter):
//
//   notes/by_time/X   the notes of one window (800 x 600) with X quarters
//                     across, found by time: a binary search back by the
//                     longest note, then to the right edge
//   notes/by_scan/X   the same notes found by testing every event
//   drag/move         one mouse move of a note drag: snap, row, status
//   commit/move10k    Move of 10,000 selected notes by a quarter, one undo
//                     step (undone outside the timing)
//
//   kv_piano_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <memory>

#include "document/mididoc.h"
#include "editors/tests/millionnotes.h"
#include "editors/piano.h"
#include "editors/pianoedits.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/selection.h"
#include "song/song.h"

namespace {

using kv::bench::kNotes;
using kv::bench::kSpacing;
// A window in the middle of the song.
constexpr int32_t kLeftTick = kNotes / 2 * kSpacing;

struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;
    kv::PianoShared shared;
    std::unique_ptr<kv::CPiano> piano;

    explicit Document(int32_t quarters = 16)
    {
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
        kv::bench::FillMillionNotes(*doc);
        shared.xNote = quarters;
        piano = std::make_unique<kv::CPiano>(*doc, shared, kv::PianoWindowFlags{});
        piano->ShowTrack(1);
        piano->SetClientSize(800, 600);
        piano->SetLeftTick(kLeftTick);
    }
};

void NotesByTime(benchmark::State& state)
{
    Document d(int32_t(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        n = d.piano->DrawnNotes().size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["notes"] = double(n);
}

void NotesByScan(benchmark::State& state)
{
    Document d(int32_t(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        n = d.piano->DrawnNotesByScan().size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["notes"] = double(n);
}

void DragMove(benchmark::State& state)
{
    Document d;
    // Press on the first drawn note, then move back and forth.
    const kv::DrawnNote first = d.piano->DrawnNotes().front();
    const int32_t x = first.rect.left + 1, y = first.rect.top + 1;
    d.piano->LeftPress(x, y, {});
    int32_t step = 0;
    for (auto _ : state) {
        d.piano->MouseMove(x + 20 + (step & 31), y - 10 + (step & 7));
        ++step;
    }
    if (d.piano->Mode() != kv::PianoRollMode::kDragNote)
        state.SkipWithError("no drag");
}

void CommitMove(benchmark::State& state)
{
    Document d;
    kv::SetRange(d.doc->song(), 1, kNotes / 2, kNotes / 2 + 9999, true);
    d.doc->journal().Discard();
    bool ok = true;
    for (auto _ : state) {
        ok &= kv::MoveSelected(d.doc->song(), 1, 120, 0);
        state.PauseTiming();
        d.doc->journal().Undo(d.doc->song());
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("a move failed");
}

}  // namespace

BENCHMARK(NotesByTime)
    ->Name("notes/by_time")
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(128)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(NotesByScan)
    ->Name("notes/by_scan")
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DragMove)->Name("drag/move")->Unit(benchmark::kMicrosecond);
BENCHMARK(CommitMove)->Name("commit/move10k")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
