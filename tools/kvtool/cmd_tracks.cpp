// kvtool tracks: the track list of a song file, one line per track with the
// cells the program's track list draws.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/shippedpatches.h"
#include "transport/midilibrary.h"
#include "views/trklistcells.h"
#include "views/trklistcolumns.h"

namespace kv::tool {
namespace {

// Prints the usage line to stderr and returns the usage exit code, so each caller can simply
// `return Usage();`.
int Usage()
{
    std::fprintf(stderr, "usage: kvtool tracks SONG [--format 0..4]\n");
    return kExitUsage;
}

// Accepts only a whole decimal number from 0 to 4 with nothing after it. errno catches a strtol
// overflow, and end == text catches empty or non-numeric text, so "", "3x" and "5" are all refused
// and out keeps its old value.
bool ParseFormat(const char* text, int32_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < 0 || v > 4)
        return false;
    out = int32_t(v);
    return true;
}

}  // namespace

int RunTracks(int argc, char** argv)
{
    const char* path = nullptr;
    int32_t format = 3;
    // The first argument not starting with '-' is the song. A second such argument, or any other
    // dash option, is a usage error.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--format")) {
            if (i + 1 >= argc || !ParseFormat(argv[++i], format))
                return Usage();
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path)
        return Usage();
    ToolSong s;
    s.files.settings.timeFormat = format;
    if (!s.Load(path))
        return kExitFailed;

    const ShippedPatches patches(s.messages);
    // Adapts ShippedPatches::Name to PatchTextFn. It captures patches by reference, so it stays
    // valid only while patches lives, which covers every TrkCellText call below.
    const PatchTextFn patchText = [&](int port, int channel, int program, int bank) {
        return patches.Name(port, channel, program, bank);
    };

    std::printf("#\tName\tInstrument\tChannel\tPort\tPatch\tMute\tTime\tEvents\n");
    for (int track = 0; track < s.song.trackCount; ++track) {
        // Cells are joined by tabs with no leading tab, in the column order TrkCellText numbers
        // them.
        for (int column = 0; column < kTrkColumnCount; ++column)
            std::printf("%s%s", column ? "\t" : "", TrkCellText(s.song, track, column, patchText).c_str());
        std::printf("\n");
    }
    return kExitOk;
}

}  // namespace kv::tool
