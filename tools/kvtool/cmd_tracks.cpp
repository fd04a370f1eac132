// kvtool tracks: the track list of a song file, one line per track with the
// cells the program's track list draws.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "libraries/patchlibrary.h"
#include "platform/memorysettings.h"
#include "settings/programfolder.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "transport/midilibrary.h"
#include "views/trklistcells.h"
#include "views/trklistcolumns.h"

namespace kv::tool {
namespace {

int Usage()
{
    std::fprintf(stderr, "usage: kvtool tracks SONG [--format 0..4]\n");
    return kExitUsage;
}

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

    // The patch names as the program shows them before its output ports are
    // known: the shipped sets on port 1, from the same database file.
    MemorySettings assignments;
    ChannelSetTable sets;
    const std::string folder = ProgramFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    PatchLibrary patches(s.messages, assignments, sets, folder);
    patches.EnsureDatabase(std::filesystem::path(ShareFolder(ProgramDirectory())) / "patches");
    patches.SetPorts({});
    patches.LoadAssignments();
    const int patchBase = 1;
    const PatchTextFn patchText = [&](int port, int channel, int program, int bank) {
        return patches.PatchName(port, channel, program, bank, false, patchBase);
    };

    std::printf("#\tName\tInstrument\tChannel\tPort\tPatch\tMute\tTime\tEvents\n");
    for (int track = 0; track < s.song.trackCount; ++track) {
        for (int column = 0; column < kTrkColumnCount; ++column)
            std::printf("%s%s", column ? "\t" : "", TrkCellText(s.song, track, column, patchText).c_str());
        std::printf("\n");
    }
    return kExitOk;
}

}  // namespace kv::tool
