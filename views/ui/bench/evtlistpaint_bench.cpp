// The event list's drawing over one million events in 16 tracks (62,500
// each), offscreen:
//
//   paint/{top,middle,end}  one screen of rows (80 characters x 40 rows)
//   follow/tick        one UpdateTimer tick while playing: the engine's count
//                      for each of the 16 tracks turned into its playing
//                      event (hint 13) and the repaint; the share of a core
//                      at the default 100 ms is reported
//
//   kv_evtlistpaint_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <vector>

#include "document/mididoc.h"
#include "eventdialogs/eventeditor.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/tests/songgen.h"
#include "song/trackstore.h"
#include "views/evtlist.h"
#include "views/ui/evtlistview.h"

namespace {

constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 62500;
constexpr int kUpdateTimerMs = 100;  // the default "UpdateTimer"

struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;

    Document()
    {
        settings.useBAK = false;
        settings.warnFile = settings.warnKV = settings.warnSysEx = false;
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
    }
    kv::Song& song() { return doc->song(); }
};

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
    d->song().trackCount = 1 + kTracks;
    for (int t = 1; t <= kTracks; ++t)
        kv::test::GenerateTrack(d->song(), t, uint32_t(t), kEventsPerTrack);
    for (int t = 1; t <= kTracks; ++t)
        kv::LockNotes(d->song(), t, false);
    return d;
}

// The list and its skin over the sixteen tracks, 80 x 40 characters.
struct ShownList {
    std::unique_ptr<Document> d = SixteenTracks();
    kv::EventEditor editor{d->song(), d->messages};
    kv::CEvtList list{*d->doc, d->messages, editor, kv::TrackSet{AllTracks(), 1}, false};
    kv::EvtListView view{list, {}};
    QImage image;

    ShownList()
    {
        view.resize(view.sizeHint().width(), view.RowHeight() * 40 + 4);
        view.show();
        QApplication::processEvents();
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Paint()
    {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
};

void Paint(benchmark::State& state)
{
    ShownList s;
    const int32_t rows = s.list.RowCount();
    const int32_t first[] = {0, rows / 2, rows};
    s.list.ScrollTo(first[state.range(0)]);
    for (auto _ : state)
        s.Paint();
    state.counters["rows"] = double(s.list.RowsShown());
}

void FollowTick(benchmark::State& state)
{
    ShownList s;
    int32_t played = 0;
    for (auto _ : state) {
        // Each tick the engine has played on: every track a few events on.
        played = (played + 4) % kEventsPerTrack;
        for (int t = 1; t <= kTracks; ++t)
            s.d->doc->EventPlayed(t, played + 1);
        s.Paint();
    }
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) * 100.0 / kUpdateTimerMs / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(Paint)->Name("paint/top")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Paint)->Name("paint/middle")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Paint)->Name("paint/end")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(FollowTick)->Name("follow/tick")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Drawn offscreen, whatever display there is.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
