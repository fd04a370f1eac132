// Copy and Paste of 16 tracks of 62,500 events each (one million in all,
// plus the conductor track), through the clipboard's "audio/midi" data and a
// clipboard file, beside the document's own File Save and File Open of the
// same song. Section copy and paste of the same tracks are measured too.
//
//   kv_clipboard_bench [benchmark flags] [--work DIR]
//
// DIR (default /tmp/kvclip-bench) receives song16.mid, which
// clipboard/bench/clipbench.sh also hands to python3-mido for comparison.
// Every figure is of tracks whose streams are current (packed), as right
// after a load; creating and destroying the documents is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clipboard/clipfile.h"
#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/trackclip.h"
#include "document/mididoc.h"
#include "platform/clipboard.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/pack.h"
#include "song/tests/songgen.h"
#include "song/timemaps.h"

namespace {

constexpr int kTracks = 16;
constexpr int32_t kEventsPerTrack = 62500;

struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    // The members are built in the order they are declared, so time exists before timer is built
    // from it, and messages, settings and time all exist before the document is made from them in
    // the constructor.
    kv::SimulatedTimer timer{time};
    std::unique_ptr<kv::CMidiDoc> doc;

    Document()
    {
        // Backups, warnings and auto-save are turned off so that a timed save or open shows no
        // prompts and writes no extra files.
        settings.useBAK = false;
        settings.warnFile = settings.warnKV = settings.warnSysEx = false;
        settings.autoSaveOn = false;
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, time, timer);
        doc->OnNewDocument();
    }
    kv::Song& song() { return doc->song(); }
};

std::string g_work = "/tmp/kvclip-bench";
std::string SongPath()
{
    return g_work + "/song16.mid";
}
std::string TracksPath()
{
    return g_work + "/tracks16.kvc";
}
std::string SectionPath()
{
    return g_work + "/section16.kvc";
}

// Tracks 1 to 16 only: track 0, the conductor track, is never copied.
std::vector<int> AllTracks()
{
    std::vector<int> set;
    for (int t = 1; t <= kTracks; ++t)
        set.push_back(t);
    return set;
}

// The song every benchmark works on, loaded from the file written once.
std::unique_ptr<Document> LoadedSong()
{
    auto d = std::make_unique<Document>();
    // A null result makes every caller stop the benchmark with an error instead of timing an empty
    // run.
    if (!d->doc->OpenDocumentFile(SongPath()))
        return nullptr;
    // Packing each track leaves its stream current, as right after a load, which is the state
    // every figure assumes.
    for (int t = 0; t < d->song().trackCount; ++t)
        kv::Pack(d->song(), t, false);
    return d;
}

bool WriteSongFile()
{
    Document d;
    kv::Song& song = d.song();
    song.trackCount = 1 + kTracks;
    for (int t = 1; t <= kTracks; ++t)
        kv::test::GenerateTrack(song, t, uint32_t(t), kEventsPerTrack);
    return d.doc->OnSaveDocument(SongPath());
}

void Fail(benchmark::State& state, const char* what)
{
    // After SkipWithError the benchmark loop must not go on, so each caller returns right after
    // calling this.
    state.SkipWithError(what);
}

// --- the baseline: the document's own save and load ----------------------

void Save(benchmark::State& state)
{
    auto d = LoadedSong();
    if (!d)
        return Fail(state, "load failed");
    // The song is saved to a separate file, so song16.mid, which the other benchmarks open, is
    // never overwritten.
    const std::string out = g_work + "/saved.mid";
    for (auto _ : state)
        if (!d->doc->OnSaveDocument(out))
            return Fail(state, "save failed");
}

void Load(benchmark::State& state)
{
    for (auto _ : state) {
        // Timing is paused around making and destroying the document, so only OpenDocumentFile is
        // measured.
        state.PauseTiming();
        auto d = std::make_unique<Document>();
        state.ResumeTiming();
        if (!d->doc->OpenDocumentFile(SongPath()))
            return Fail(state, "load failed");
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

// --- whole tracks ---------------------------------------------------------

void CopyTracksToClipboard(benchmark::State& state, bool toFile)
{
    auto d = LoadedSong();
    if (!d)
        return Fail(state, "load failed");
    kv::MemoryClipboard clipboard;
    for (auto _ : state) {
        if (!kv::CopyTracks(*d->doc, AllTracks(), clipboard))
            return Fail(state, "copy failed");
        // With toFile, each iteration also writes the clipboard file that the tracks16_kvc paste
        // later reads.
        if (toFile && !kv::SaveClipboardFile(TracksPath(), clipboard, d->messages))
            return Fail(state, "clipboard file not written");
    }
}

void PasteTracksFromClipboard(benchmark::State& state, bool fromFile)
{
    kv::MemoryClipboard clipboard;
    kv::FakeMessages messages;
    // The file is read once before the loop, so the clipboard already holds data when fromFile is
    // false and each iteration then pastes from memory; the file exists only after
    // copy/tracks16_kvc has run.
    if (!kv::LoadClipboardFile(TracksPath(), clipboard, messages))
        return Fail(state, "no clipboard file (run copy first)");
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Document>();
        d->song().currentTrack = d->song().trackCount;
        state.ResumeTiming();
        if (fromFile && !kv::LoadClipboardFile(TracksPath(), clipboard, messages))
            return Fail(state, "clipboard file not read");
        // A paste only counts when the song ends up with the conductor track plus the 16 pasted
        // tracks; anything else stops the run.
        if (!kv::PasteTracks(*d->doc, clipboard) || d->song().trackCount != 1 + kTracks)
            return Fail(state, "paste failed");
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

// --- sections -------------------------------------------------------------

void CopySectionToFile(benchmark::State& state)
{
    auto d = LoadedSong();
    if (!d)
        return Fail(state, "load failed");
    kv::MemoryClipboard clipboard;
    for (auto _ : state) {
        if (!kv::CopySection(*d->doc, AllTracks(), 0, kv::kOpenEnd, kv::SectionMode::Section, clipboard) ||
            !kv::SaveClipboardFile(SectionPath(), clipboard, d->messages))
            return Fail(state, "section copy failed");
    }
}

void PasteSectionFromFile(benchmark::State& state)
{
    kv::MemoryClipboard clipboard;
    kv::FakeMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Document>();
        // The fresh song is given 17 tracks with tracks 1 to 16 selected and track 0 not, so that
        // the 16 blocks of the section have 16 selected tracks to paste into.
        d->song().trackCount = 1 + kTracks;
        for (int t = 0; t <= kTracks; ++t)
            d->song().tracks[t].trackSelected = t > 0;
        state.ResumeTiming();
        // Reading the section file falls inside the timing, so this figure covers both the file
        // read and the paste.
        if (!kv::LoadClipboardFile(SectionPath(), clipboard, messages) ||
            !kv::PasteSection(*d->doc, clipboard).ok)
            return Fail(state, "section paste failed");
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // "--work DIR" is taken out of argv before benchmark::Initialize sees the arguments. The
    // memmove moves the argc - i - 1 pointers from i + 2 up to and including the closing null:
    // with argc 4 and "--work" at 1, it moves argv[3] and the null down by two places.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--work") && i + 1 < argc) {
            g_work = argv[i + 1];
            std::memmove(argv + i, argv + i + 2, sizeof(char*) * size_t(argc - i - 1));
            argc -= 2;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    // The song file is written once, before any benchmark runs; without it none of them has
    // anything to load.
    std::filesystem::create_directories(g_work);
    if (!WriteSongFile()) {
        std::fprintf(stderr, "kv_clipboard_bench: cannot write %s\n", SongPath().c_str());
        return 1;
    }
    const auto ms = benchmark::kMillisecond;
    // Benchmarks run in the order registered, so both copies write their ".kvc" files before the
    // pastes read them; a filter that runs a paste on its own needs those files left over from an
    // earlier run.
    benchmark::RegisterBenchmark("save/song", Save)->Unit(ms);
    benchmark::RegisterBenchmark("copy/tracks16_kvc", CopyTracksToClipboard, true)->Unit(ms);
    benchmark::RegisterBenchmark("copy/tracks16_clipboard", CopyTracksToClipboard, false)->Unit(ms);
    benchmark::RegisterBenchmark("load/song", Load)->Unit(ms);
    benchmark::RegisterBenchmark("paste/tracks16_kvc", PasteTracksFromClipboard, true)->Unit(ms);
    benchmark::RegisterBenchmark("paste/tracks16_clipboard", PasteTracksFromClipboard, false)->Unit(ms);
    benchmark::RegisterBenchmark("copy/section16_kvc", CopySectionToFile)->Unit(ms);
    benchmark::RegisterBenchmark("paste/section16_kvc", PasteSectionFromFile)->Unit(ms);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
