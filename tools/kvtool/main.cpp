// kvtool: the program's command-line face, on the same libraries as kvpro.
#include <cstdio>
#include <cstring>
#include <span>

#include "tools/kvtool/cmd_clip.h"
#include "tools/kvtool/cmd_commands.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_section.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/cmd_sysex.h"
#include "tools/kvtool/command.h"

namespace kv::tool {
namespace {

// Commands join this table as their subsystems land.
constexpr Command kCommands[] = {
    {"version", "", "print the program's version", nullptr},
    {"info", "FILE [--json] [--answer yes|no]", "tracks of a song file and the load's messages", RunInfo},
    {"dump", "FILE", "every event of a song file, tab-separated", RunDump},
    {"convert", "IN OUT", "load and save a song file", RunConvert},
    {"maps", "FILE", "time-signature, key-signature and tempo maps", RunMaps},
    {"times", "FILE TICK... [--format 0..4]", "ticks as measure, beat, clock and SMPTE times", RunTimes},
    {"tracks", "SONG [--format 0..4]", "the track list: each track's cells as the program shows them",
     RunTracks},
    {"events", "SONG [--tracks LIST] [--format 0..4] [--elapsed] [--smpte]",
     "the event list: every event of a set of tracks in time order, as the program shows it", RunEvents},
    {"track", "OP IN OUT --tracks LIST [OPTIONS]",
     "a Track-menu command (quantize, humanize, swing, transpose, transform, slide, change, adjust, split, "
     "merge, replicate, clear, filter-channel, filter-events, fill, thin), or select and info on a song",
     RunTrack},
    {"timebase", "IN OUT --to N", "Song Time Base: the song at N ticks per quarter note (48, 72, ..., 960)",
     RunTimebase},
    {"fit", "IN OUT --length H:MM:SS.mmm", "Song Fit to Time: every tempo scaled so the song lasts LENGTH",
     RunFit},
    {"import-rol", "FILE.rol -o OUT.mid [--patch NAME=N]... [--no-pitch] [--settings FILE]",
     "File Import ROL: a ROL song as a new song, with its instruments' programs", RunImportRol},
    {"devices", "", "MIDI output and input devices with their keys", RunDevices},
    {"engine-info", "", "the MIDI engine's info block and configuration", RunEngineInfo},
    {"configure", "[--settings FILE] [--string] [--sync NAME] [--out NAME]... [--in NAME]...",
     "MIDI Configure: the devices of the configuration, or make the named ones it", RunConfigure},
    {"reset-strings",
     "--port NAME [--settings FILE] [--auto-channel HEX] [--manual-channel HEX] [--auto-sysex HEX] "
     "[--manual-sysex HEX]",
     "store a port's reset strings as the MIDI Options Reset page does", RunResetStrings},
    {"reset", "[--manual] [--settings FILE] [--capture OUT.tsv]",
     "send the reset sequence to every configured output port", RunReset},
    {"play",
     "FILE [--port NAME] [--from TIME] [--to TIME] [--capture OUT.tsv] [--sync internal|clock|mtc|software] "
     "[--sync-in PORT] [--wait-start] [--spp] [--freewheel] [--feed IN.tsv [--simulated]] [--send-clock] "
     "[--wave-capture OUT.tsv] [--wave-device virtual|virtual-single|alsa:PCM] [--wave-cutoff on|off]",
     "play a song file through the program's transport", RunPlay},
    {"sync-send",
     "clock --port P --bpm B [--spp N] [--jitter MS] --seconds S | mtc --port P --rate 24|25|30df|30 "
     "--start HH:MM:SS:FF --seconds S [--dropout MS]",
     "drive an output with MIDI clock or MIDI time code", RunSyncSend},
    {"sync-partner",
     "--start-at FORM:VALUE --play-from MS [--drift PPM] [--seconds S] | --jack [--seconds S]",
     "play the external software's part for a program that follows it", RunSyncPartner},
    {"record",
     "-o OUT.mid [--play SONG] [--port NAME] [--in NAME]... [--seconds S] [--count-in M] "
     "[--metronome off|on|accented] [--filter BITS] [--sysex] [--into N [--merge]] [--trim FROM..TO | "
     "--no-trim]",
     "record from MIDI inputs into a track, as Record does", RunRecord},
    {"render",
     "SONG -o OUT.wav|OUT.flac [--from TIME] [--to TIME] [--rate 44100|48000] [--bits 16|24] "
     "[--soundfont FILE] [--tail SECONDS]",
     "render a song to an audio file through the built-in synthesiser", RunRender},
    {"timing", "[--seconds N] [--load]", "measure playback timing into the capture port", RunTiming},
    {"commands", "", "the program's commands: id, menu, key and prompt", RunCommands},
    {"clip", "copy|copy-section|info|paste-tracks|paste-section ...",
     "clipboard copy and paste through clipboard files (.kvc)", RunClip},
    {"section", "cut|copy|clear|delete|insert|paste SONG ...",
     "the song view's section edits on the listed tracks' From..To", RunSection},
    {"measures", "SONG [--tracks LIST --from TICK --to TICK]", "the song view's cells of every track",
     RunMeasures},
    {"sysex", "send|receive|filter|import ...",
     "the system exclusive librarian's send, receive and Filter, and Import System Exclusive", RunSysEx},
    {"piano", "SONG --track N [--size WxH] [--measure M] [--row P] [--events FILE] [-o OUT.mid]",
     "the piano roll: mouse and keys replayed on a track, the notes it draws", RunPiano},
    {"score",
     "SONG --symbols | -o OUT.pdf [--tracks LIST] [--from M --measures N] [--staves N] [--paper A4|Letter] "
     "[--title T] [--title2 T] [--footer F] [--page-numbers 0|1] [--measure-numbers 0|1] [--track-names 0|1] "
     "[--triplets 0|1] [--chords 0|1]",
     "tracks as staff notation: the laid-out symbols, or the printed pages as a PDF", RunScore},
    {"wave",
     "info FILE.wav | add SONG FILE.wav --track N --time TIME -o OUT.mid | list SONG | extract SONG N -o "
     "OUT.wav",
     "wave files and the song's waves: described, added with a Wave event, listed, extracted", RunWave},
};

// Writes to whichever stream it is given: stdout when help was asked for, stderr when no command
// was given.
void PrintHelp(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: kvtool COMMAND [ARGUMENTS]\n"
                 "Kelvane Professional's command-line companion.\n\n"
                 "Commands:\n");
    // Every table entry is listed, including "version", whose run function is null.
    for (const Command& c : kCommands) {
        // A usage of at most 32 characters fits in its column; "info" (31 characters) stays on one
        // line. A longer one, such as "events", goes on the name's line, and its summary moves to
        // a second line indented past the name and usage columns so every summary starts in the
        // same column.
        if (std::strlen(c.usage) > 32)
            std::fprintf(out, "  %-12s %s\n  %-12s %-32s %s\n", c.name, c.usage, "", "", c.summary);
        else
            std::fprintf(out, "  %-12s %-32s %s\n", c.name, c.usage, c.summary);
    }
    std::fprintf(out,
                 "\nOptions:\n"
                 "  --help       show this help\n"
                 "  --version    print the version\n\n"
                 "Exit codes: 0 success, 1 the command failed, 2 wrong usage.\n");
}

// Takes a command's argc and argv but ignores them, so extra arguments after "version" are
// accepted. KV_VERSION must be defined when this file is compiled.
int PrintVersion(int, char**)
{
    std::printf("kvtool (Kelvane Professional) %s\n", KV_VERSION);
    return kExitOk;
}

}  // namespace
}  // namespace kv::tool

int main(int argc, char** argv)
{
    using namespace kv::tool;
    // With no command at all, help goes to stderr and the exit is the usage code.
    if (argc < 2) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    const char* name = argv[1];
    // "--help", "-h" and "help" all print help to stdout and succeed.
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help")) {
        PrintHelp(stdout);
        return kExitOk;
    }
    // Version is handled before the table search because its table entry has no run function.
    if (!std::strcmp(name, "--version") || !std::strcmp(name, "version"))
        return PrintVersion(argc - 1, argv + 1);
    // Searches the table by exact name in table order. Entries with a null run are skipped and
    // fall through to the unknown-command error.
    for (const Command& c : kCommands) {
        // The command receives argv shifted by one, so its argv[0] is the command name. "kvtool
        // tracks a.mid" calls RunTracks with argc 2 and argv {"tracks", "a.mid"}, which is why
        // RunTracks starts its loop at 1.
        if (c.run && !std::strcmp(name, c.name))
            return c.run(argc - 1, argv + 1);
    }
    // Any other name, including an option such as "-v", ends here with the usage exit code.
    std::fprintf(stderr, "kvtool: unknown command '%s' (see kvtool --help)\n", name);
    return kExitUsage;
}
