// The song view's grid over one million events in 16 tracks (62,500 each,
// about 1,900 measures), drawn offscreen in a 1280 x 720 view:
//
//   paint/frame        one frame with every track's MeasureMap built
//   paint/first_frame  every MeasureMap built afresh, then the frame (the
//                      first paint after an edit of every track)
//   paint/scroll       a frame after scrolling one column on, as the drag
//                      timer and following playback do
//
//   kv_songviewpaint_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>

#include "document/mididoc.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/tests/songgen.h"
#include "song/trackstore.h"
#include "views/songview.h"
#include "views/ui/songviewwidget.h"

namespace {

constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 62500;

struct Shown {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;
    std::unique_ptr<kv::CSongView> view;
    std::unique_ptr<kv::SongViewWidget> widget;
    QImage image;

    Shown()
    {
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
        kv::Song& song = doc->song();
        song.trackCount = 1 + kTracks;
        for (int t = 1; t <= kTracks; ++t)
            kv::test::GenerateTrack(song, t, uint32_t(t), kEventsPerTrack);
        // A section of measures 501 to 600 on half the tracks, so both kinds
        // of mark are drawn.
        song.from = 500 * 480;
        song.to = 600 * 480 - 1;
        for (int t = 1; t <= kTracks; ++t)
            song.tracks[t].trackSelected = t % 2;
        view = std::make_unique<kv::CSongView>(*doc, nullptr);
        widget = std::make_unique<kv::SongViewWidget>(*view, kv::SongViewServices{});
        widget->resize(1280, 720);
        widget->show();
        QApplication::processEvents();
        view->ScrollToColumn(480);
        image = QImage(widget->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }
    void Paint()
    {
        QPainter painter(&image);
        widget->Paint(painter);
    }
    void DropMaps()
    {
        for (int t = 1; t <= kTracks; ++t)
            doc->song().tracks[t].aux.clear();
    }
};

void Frame(benchmark::State& state)
{
    Shown s;
    for (auto _ : state)
        s.Paint();
    state.counters["columns"] = double(s.view->VisibleColumns());
    state.counters["last_column"] = double(s.view->LastColumn());
}

void FirstFrame(benchmark::State& state)
{
    Shown s;
    for (auto _ : state) {
        s.DropMaps();
        s.Paint();
    }
}

void Scroll(benchmark::State& state)
{
    Shown s;
    int32_t column = 0;
    for (auto _ : state) {
        column = (column + 1) % (s.view->LastColumn() - s.view->VisibleColumns());
        s.view->ScrollToColumn(column);
        s.Paint();
    }
}

}  // namespace

BENCHMARK(Frame)->Name("paint/frame")->Unit(benchmark::kMillisecond);
BENCHMARK(FirstFrame)->Name("paint/first_frame")->Unit(benchmark::kMillisecond);
BENCHMARK(Scroll)->Name("paint/scroll")->Unit(benchmark::kMillisecond);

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
