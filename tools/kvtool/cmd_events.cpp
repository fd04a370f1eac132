// kvtool events: a song's events as the event list shows them, merged in
// time order over a set of tracks, one tab-separated line per event.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "libraries/patchlibrary.h"
#include "platform/memorysettings.h"
#include "settings/programfolder.h"
#include "song/trackstore.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"
#include "transport/midilibrary.h"
#include "views/evtlistindex.h"
#include "views/evtlistrows.h"

namespace kv::tool {
namespace {

// Writes the usage line and returns the usage exit code.
int Usage()
{
    std::fprintf(stderr, "usage: kvtool events SONG [--tracks LIST] [--format 0..4] [--elapsed] [--smpte]\n");
    return kExitUsage;
}

// strtol needs a terminated string, so the view is copied into a std::string first. Unlike the
// clip command's parser, a sign is accepted here, and only the range limits the value.
bool ParseNumber(std::string_view text, long lo, long hi, long& out)
{
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end != s.c_str() && *end == 0 && out >= lo && out <= hi;
}

// LIST: "1,3-5", in the order given; a track twice is refused.
bool ParseTracks(std::string_view text, std::vector<int>& tracks)
{
    if (!ParseTrackList(text, tracks))
        return false;
    // The duplicate test runs on a sorted copy so that the caller's order is kept. After sorting,
    // "1,3,1" has two equal neighbours and is refused.
    std::vector<int> sorted = tracks;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace

int RunEvents(int argc, char** argv)
{
    const char* path = nullptr;
    const char* trackList = nullptr;
    // -1 means --format was not given, and the settings' own time format is kept.
    long format = -1;
    EvtRowLayout layout;
    // Elapsed time is off unless --elapsed is given; smpte keeps the layout's default unless
    // --smpte is given.
    layout.elapsed = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--format")) {
            if (i + 1 >= argc || !ParseNumber(argv[++i], 0, 4, format))
                return Usage();
        } else if (!std::strcmp(argv[i], "--tracks")) {
            if (i + 1 >= argc)
                return Usage();
            trackList = argv[++i];
        } else if (!std::strcmp(argv[i], "--elapsed")) {
            layout.elapsed = true;
        } else if (!std::strcmp(argv[i], "--smpte")) {
            layout.smpte = true;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    std::vector<int> tracks;
    if (!path || (trackList && !ParseTracks(trackList, tracks)))
        return Usage();
    ToolSong s;
    // The time format is applied to the settings before loading the song.
    if (format >= 0)
        s.files.settings.timeFormat = int32_t(format);
    if (!s.Load(path))
        return kExitFailed;
    Song& song = s.song;
    // With no --tracks, every track is listed in song order.
    if (!trackList)
        for (int t = 0; t < song.trackCount; ++t)
            tracks.push_back(t);
    for (int t : tracks) {
        // Only the upper bound is checked here. A track past the end is a usage error rather than
        // a load failure.
        if (t >= song.trackCount) {
            std::fprintf(stderr, "usage: the song has %d tracks (0..%d)\n", song.trackCount,
                         song.trackCount - 1);
            return kExitUsage;
        }
        // Every chosen track must pass LockNotes before the index is built; the first failure ends
        // the command.
        if (!LockNotes(song, t, false))
            return kExitFailed;
    }

    // Patch and key names as the program shows them before its output ports
    // are known: the shipped sets on port 1.
    MemorySettings assignments;
    ChannelSetTable sets;
    const std::string folder = ProgramFolder();
    std::error_code ec;
    // The folder is created with an error code rather than exceptions, so an existing folder does
    // not stop the listing.
    std::filesystem::create_directories(folder, ec);
    PatchLibrary patches(s.messages, assignments, sets, folder);
    patches.EnsureDatabase(std::filesystem::path(ShareFolder(ProgramDirectory())) / "patches");
    patches.SetPorts({});
    patches.LoadAssignments();
    EvtRowNames names;
    names.patchText = [&](int port, int channel, int program, int bank) {
        return patches.PatchName(port, channel, program, bank, false, 1);
    };
    names.keyName = [&](int port, int channel, int program, int bank, int key) {
        const std::string numbered = patches.KeyName(port, channel, program, bank, key, true);
        // Keeps the text after the first ':' of the numbered key name. When there is no ':', find
        // gives npos, npos + 1 wraps to 0, and the whole name is kept.
        return numbered.substr(numbered.find(':') + 1);
    };
    names.waveName = [&](int wave) {
        // A wave index outside the song's wave list gives an empty name.
        return wave >= 0 && wave < s.song.waves.Count() ? s.song.waves.waves[size_t(wave)].name : std::string();
    };

    layout.trackColumn = true;
    // The merged index orders the chosen tracks' events by time. Each entry packs a position in
    // `tracks` and an event index, which the loop below unpacks.
    MergedIndex index;
    index.Build(song, tracks);
    const TimeParams p = TimeParamsOf(song);
    std::printf("track\ttime%s%s\tchannel\tkind\tdetails\n", layout.elapsed ? "\telapsed" : "",
                layout.smpte ? "\tsmpte" : "");
    for (int32_t row = 0; row < index.Size(); ++row) {
        const uint32_t entry = index.At(row);
        // The position indexes the `tracks` list, not the song, so it is mapped back to a song
        // track number here.
        const int track = tracks[size_t(MergedIndex::PositionOf(entry))];
        const Event& e = song.tracks[track].events[size_t(MergedIndex::IndexOf(entry))];
        const EvtRowText r = MakeEvtRow(song, track, e, p, layout, names);
        // The elapsed and smpte columns are added only when they were asked for, matching the
        // header printed above.
        std::string line = r.track + "\t" + r.time;
        if (layout.elapsed)
            line += "\t" + r.elapsed;
        if (layout.smpte)
            line += "\t" + r.smpte;
        line += "\t" + r.channel + "\t" + r.label + "\t" + r.DetailsLine();
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}

}  // namespace kv::tool
