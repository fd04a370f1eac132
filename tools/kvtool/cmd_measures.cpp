// kvtool measures SONG [--tracks LIST --from TICK --to TICK]: the song view's
// cells, one line per track from the first measure to the song's last
// column: "u" where an event starts in the measure, "w" where none does (or
// the track has ended), "n" and "o" for the same on the listed (selected)
// tracks in the measures that start within From..To.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "song/song.h"
#include "tools/kvtool/cmd_section.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"
#include "views/songmeasures.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage = "usage: kvtool measures SONG [--tracks LIST --from TICK --to TICK]\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

std::optional<Tick> TickOf(const Options& o, const char* name)
{
    const std::optional<int64_t> n = Number(o.Get(name));
    if (!n || *n < 0 || *n > kOpenEnd)
        return std::nullopt;
    return Tick(*n);
}

}  // namespace

int RunMeasures(int argc, char** argv)
{
    Options o;
    std::string error;
    if (argc < 2 || argv[1][0] == '-' || !ReadOptions(argc, argv, 2, {}, o, error))
        return Usage();
    if (o.values.size() != 0 && o.values.size() != 3)
        return Usage();
    std::vector<int> tracks;
    std::optional<Tick> from = 0, to = kOpenEnd;
    if (o.values.size() == 3) {
        if (!o.Has("tracks") || !o.Has("from") || !o.Has("to") || !ParseTrackList(o.Get("tracks"), tracks))
            return Usage();
        from = TickOf(o, "from");
        to = TickOf(o, "to");
        if (!from || !to || *to < *from)
            return Usage();
    }
    ToolSong s;
    if (!s.Load(argv[1]))
        return kExitFailed;
    Song& song = s.song;
    std::vector<bool> selected(size_t(kMaxTracks), false);
    for (int t : tracks)
        selected[size_t(t)] = true;
    const TimeParams p = TimeParamsOf(song);
    const int32_t last = LastColumn(song);
    std::vector<bool> inSection;
    for (int32_t k = 0; k <= last; ++k)
        inSection.push_back(ColumnInSection(p, k, *from, *to));
    std::printf("track\tname\tcells\n");
    std::string cells;
    for (int t = 0; t < song.trackCount; ++t) {
        const std::span<const uint8_t> map = MeasureMap(song, t);
        cells.clear();
        for (int32_t k = 0; k <= last; ++k)
            cells += char(CellMarkOf(map, k, selected[size_t(t)] && inSection[size_t(k)]));
        std::printf("%d\t%s\t%s\n", t, song.tracks[t].name.c_str(), cells.c_str());
    }
    return kExitOk;
}

}  // namespace kv::tool
