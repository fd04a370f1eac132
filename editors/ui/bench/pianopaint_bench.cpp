// The piano roll's whole paint over one track of one million notes (one
// every 4 ticks, lengths 10 to 489, keys 36 to 95), offscreen into an
// 800 x 600 picture, the window in the middle of the song:
//
//   paint/X        background from its picture, bars, notes and play line,
//                  with X quarters across
//   paint/direct   the same at 16 quarters with the background drawn line
//                  by line, as when no picture can be had
//
//   kv_pianopaint_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "document/mididoc.h"
#include "editors/tests/millionnotes.h"
#include "editors/piano.h"
#include "editors/ui/pianowidget.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/song.h"

namespace {

using kv::bench::kNotes;
using kv::bench::kSpacing;

struct Window {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;
    kv::PianoShared shared;
    std::unique_ptr<kv::CPiano> piano;
    std::unique_ptr<kv::PianoRollWidget> widget;

    explicit Window(int32_t quarters)
    {
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
        kv::bench::FillMillionNotes(*doc);
        shared.xNote = quarters;
        piano = std::make_unique<kv::CPiano>(*doc, shared, kv::PianoWindowFlags{});
        piano->ShowTrack(1);
        widget = std::make_unique<kv::PianoRollWidget>(*piano, kv::PianoServices{});
        piano->SetClientSize(800, 600);
        piano->ScrollMeasures(kv::CPiano::Scroll::kThumb, kNotes * kSpacing / 2 / 480, false);
        piano->SetPlayTick(piano->LeftTick() + 100);
    }
    void Paint(QImage& image)
    {
        QPainter painter(&image);
        widget->Paint(painter, image.rect());
    }
};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "kv_pianopaint_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void Paint(benchmark::State& state)
{
    App();
    Window w(int32_t(state.range(0)));
    QImage image(800, 600, QImage::Format_RGB32);
    for (auto _ : state)
        w.Paint(image);
    state.counters["notes"] = double(w.piano->DrawnNotes().size());
}

void PaintDirect(benchmark::State& state)
{
    App();
    Window w(16);
    w.widget->SetBackgroundCache(false);
    QImage image(800, 600, QImage::Format_RGB32);
    for (auto _ : state)
        w.Paint(image);
}

}  // namespace

BENCHMARK(Paint)->Name("paint")->Arg(4)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintDirect)->Name("paint/direct")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
