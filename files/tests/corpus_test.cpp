// Conformance over the public corpus: files no one here wrote. Every file
// loads or fails with a numbered message; where python3-mido reads a file,
// the notes and channel events must equal mido's, paired by this program's
// rules (see midoview.py: oldest note ended first, unmatched note-offs and
// controller 123 dropped, tracks end at their end-of-track event). Bank
// selects stay controllers here because no patch set asks to fold them, and
// track names are not events, so neither shows in the comparison.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/songfiles.h"
#include "files/tests/smfbuilder.h"
#include "song/song.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(KV_CORPUS_DIR, ec))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(KV_CORPUS_DIR, ec))
        if (e.is_regular_file())
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

using TrackLines = std::vector<std::string>;
struct MidoView {
    bool error = false;
    std::vector<TrackLines> tracks;
};

// Runs midoview.py once over every file.
std::map<std::string, MidoView> ReadMido(const std::vector<std::string>& files)
{
    std::map<std::string, MidoView> views;
    std::string command = std::string(KV_PYTHON_MIDO) + " " + KV_MIDO_SCRIPT;
    for (const std::string& f : files)
        command += " '" + f + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return views;
    MidoView* current = nullptr;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        if (s.rfind("FILE ", 0) == 0) {
            current = &views[s.substr(5)];
        } else if (!current || s == "END") {
            continue;
        } else if (s.rfind("ERROR", 0) == 0) {
            current->error = true;
        } else if (s.rfind("TRACK ", 0) == 0) {
            current->tracks.emplace_back();
        } else if (!current->tracks.empty()) {
            current->tracks.back().push_back(s);
        }
    }
    return views;
}

TrackLines OurLines(SongFixture& f, int track)
{
    TrackLines lines;
    char buf[96];
    for (const Event& e : f.Events(track)) {
        if (e.Kind() == EventKind::NoteOn) {
            std::snprintf(buf, sizeof buf, "N %d %d %d %d %d", e.Channel(), e.data1, e.data2, e.time,
                          e.value);
        } else if (e.IsChannelKind()) {
            const int data2 = e.Kind() == EventKind::PgmChg ? e.Bank() : e.data2;
            std::snprintf(buf, sizeof buf, "E %02X %d %d %d %d", unsigned(e.status & 0xF0), e.Channel(),
                          e.data1, data2, e.time);
        } else {
            continue;
        }
        lines.push_back(buf);
    }
    return lines;
}

// Loads a file as kvtool does: every question answered with OK/Yes.
std::unique_ptr<SongFixture> Load(const std::string& path, bool& loaded)
{
    auto f = std::make_unique<SongFixture>();
    loaded = LoadSong(f->files, path);
    return f;
}

TEST(Corpus, EveryFileLoadsOrGetsANumberedMessage)
{
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << KV_CORPUS_DIR;
    int loadedCount = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        bool loaded = false;
        auto f = Load(path, loaded);
        if (!loaded) {
            EXPECT_FALSE(f->messages.numbers().empty());
            EXPECT_EQ(f->song.trackCount, 0);
            continue;
        }
        ++loadedCount;
        for (int t = 0; t < f->song.trackCount; ++t) {
            const std::vector<Event> ev = f->Events(t);
            EXPECT_TRUE(std::is_sorted(ev.begin(), ev.end(),
                                       [](const Event& a, const Event& b) { return a.time < b.time; }));
            for (const Event& e : ev) {
                if (e.HasPayload() && e.value != 0) {
                    EXPECT_TRUE(f->song.tracks[t].heap.IsLive(e.value));
                }
            }
        }
    }
    EXPECT_GT(loadedCount, 0);
}

TEST(Corpus, NotesAndChannelEventsEqualMidosView)
{
    if (std::string(KV_PYTHON_MIDO).empty())
        GTEST_SKIP() << "python3 with mido not found at configure time";
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << KV_CORPUS_DIR;
    const std::map<std::string, MidoView> mido = ReadMido(files);
    ASSERT_FALSE(mido.empty());
    int compared = 0;
    int stopped = 0;
    for (const auto& [path, view] : mido) {
        if (view.error)
            continue;
        SCOPED_TRACE(path);
        bool loaded = false;
        auto f = Load(path, loaded);
        ASSERT_TRUE(loaded);
        // A byte F1..FE where a status belongs ends the track with message
        // 237; mido reads such bytes as system common messages. Those files
        // are held to the message, not compared.
        if (f->messages.Has(237)) {
            ++stopped;
            continue;
        }
        ASSERT_EQ(size_t(f->song.trackCount), view.tracks.size());
        for (int t = 0; t < f->song.trackCount; ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            EXPECT_EQ(OurLines(*f, t), view.tracks[size_t(t)]);
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
    RecordProperty("compared", compared);
    RecordProperty("stoppedAtBadStatus", stopped);
}

}  // namespace
}  // namespace kv::test
