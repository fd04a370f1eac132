// A score window's layout: 36 tracks of eighths and chords, eight measures
// from measure 100 laid out and their columns aligned, as the window does
// on every change.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "score/scorelayout.h"
#include "score/tests/scorefixture.h"

namespace kv {
namespace {

void BM_WindowLayout(benchmark::State& state)
{
    test::ScoreFixture f;
    std::mt19937 random(7);
    for (int32_t m = 0; m < 220; ++m)
        for (int k = 0; k < 4; ++k) {
            const int key = 48 + int(random() % 30);
            f.Note(m * 480 + k * 120, key, 59);
            if (random() % 4 == 0)
                f.Note(m * 480 + k * 120, key + 4, 59);
        }
    for (int t = 2; t <= 36; ++t)
        f.song->tracks[t].Copy(f.song->tracks[1]);
    f.song->trackCount = 37;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ScoreLayout>> layouts;
        std::vector<ScoreLayout*> all;
        for (int t = 1; t <= 36; ++t) {
            auto l = std::make_unique<ScoreLayout>();
            l->SetRange(100, 8);
            l->SetMinimumWidth(f.metrics.head, false);
            l->Lay(*f.song, t, f.settings, f.metrics);
            all.push_back(l.get());
            layouts.push_back(std::move(l));
        }
        AlignColumns(all);
        benchmark::DoNotOptimize(all.front()->Width());
    }
}
BENCHMARK(BM_WindowLayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
