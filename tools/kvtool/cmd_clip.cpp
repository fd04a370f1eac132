// kvtool clip: the clipboard's copy and paste, through clipboard files.
//   clip copy SONG --tracks LIST -o OUT.kvc
//   clip copy-section SONG --tracks LIST [--from TICK] [--to TICK] -o OUT.kvc
//   clip info FILE.kvc
//   clip paste-tracks SONG FILE.kvc [--at N] -o OUT.mid
//   clip paste-section SONG FILE.kvc --tracks LIST [--at TICK] -o OUT.mid
// Copies write the song's tracks to a clipboard in memory and save it as a
// clipboard file (Edit Save Clipboard); pastes load one (Edit Load
// Clipboard) and paste it into the song, which is then saved.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clipboard/clipfile.h"
#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectiondata.h"
#include "clipboard/trackclip.h"
#include "document/mididoc.h"
#include "platform/clipboard.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"
#include "song/timemaps.h"
#include "tools/kvtool/cmd_clip.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage =
    "usage: kvtool clip copy SONG --tracks LIST -o OUT.kvc\n"
    "       kvtool clip copy-section SONG --tracks LIST [--from TICK] [--to TICK] -o OUT.kvc\n"
    "       kvtool clip info FILE.kvc\n"
    "       kvtool clip paste-tracks SONG FILE.kvc [--at N] -o OUT.mid\n"
    "       kvtool clip paste-section SONG FILE.kvc --tracks LIST [--at TICK] -o OUT.mid\n"
    "LIST: track numbers and ranges, as 1,3-5. --to left out: to the song's end.\n"
    "--at N (paste-tracks): the current track the tracks go to; left out: appended.\n";

// Returns the usage exit code, so a failed argument check can end with a single `return Usage();`.
int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Accepts only a whole unsigned decimal string. strtol must consume at least one character and
// stop at the terminator, without overflow (errno), and the value must lie in lo..hi. "12x" fails
// because end stops at 'x'. "+5" and "-0" fail on the sign even though their values are in range.
bool ParseNumber(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == 0 && text[0] != '-' && text[0] != '+' && out >= lo &&
           out <= hi;
}

// The arguments every subcommand may take.
struct Args {
    // Positional arguments in the order given; the subcommands expect the song first, then the
    // clipboard file.
    std::vector<const char*> files;
    std::vector<int> tracks;
    // True only after a --tracks list parsed, so an absent list can be told apart from an empty
    // one.
    bool hasTracks = false;
    const char* out = nullptr;
    // The defaults for from, to and at are the values the subcommands compare against to tell
    // whether --from, --to or --at was given.
    long from = 0;
    long to = kOpenEnd;
    long at = -1;
};

// The scan starts at 2 because argv[1] is the subcommand (see RunClip). A value option matches
// only when an argument follows it, so a trailing "--tracks" falls through to the dash test and is
// refused.
bool ParseArgs(int argc, char** argv, Args& a)
{
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const bool value = i + 1 < argc;
        if (!std::strcmp(arg, "--tracks") && value) {
            // Cleared so that a repeated --tracks replaces the earlier list instead of adding to
            // it.
            a.tracks.clear();
            a.hasTracks = ParseTrackList(argv[++i], a.tracks);
            if (!a.hasTracks)
                return false;
        } else if (!std::strcmp(arg, "-o") && value) {
            a.out = argv[++i];
        } else if (!std::strcmp(arg, "--from") && value) {
            // The upper bound stops one short of kOpenEnd, which stays reserved as the "to the
            // song's end" value of --to.
            if (!ParseNumber(argv[++i], 0, kOpenEnd - 1, a.from))
                return false;
        } else if (!std::strcmp(arg, "--to") && value) {
            if (!ParseNumber(argv[++i], 0, kOpenEnd - 1, a.to))
                return false;
        } else if (!std::strcmp(arg, "--at") && value) {
            if (!ParseNumber(argv[++i], 0, kOpenEnd - 1, a.at))
                return false;
        } else if (arg[0] == '-') {
            // Any other dash argument is refused, including a known option that lacks its value.
            return false;
        } else {
            a.files.push_back(arg);
        }
    }
    return true;
}

// Checks only the upper bound against the opened song's trackCount. It reports the first track at
// or beyond it and stops there.
bool TracksInSong(ToolDoc& d, const std::vector<int>& tracks)
{
    for (int t : tracks) {
        if (t >= d.song().trackCount) {
            std::fprintf(stderr, "kvtool: the song has no track %d (it has %d)\n", t, d.song().trackCount);
            return false;
        }
    }
    return true;
}

// Plain copy and copy-section share one path: one song, -o and --tracks are required, --at is
// refused, and only copy-section may take --from and --to. The tracks go into a clipboard in
// memory, which is then written out as the clipboard file.
int Copy(const Args& a, bool section)
{
    if (a.files.size() != 1 || !a.out || !a.hasTracks || a.at >= 0 ||
        (!section && (a.from != 0 || a.to != kOpenEnd)))
        return Usage();
    ToolDoc d;
    // The track check must follow the open, because trackCount comes from the loaded document.
    if (!d.doc->OpenDocumentFile(a.files[0]) || !TracksInSong(d, a.tracks))
        return kExitFailed;
    MemoryClipboard clipboard;
    const bool copied =
        section ? CopySection(*d.doc, a.tracks, Tick(a.from), Tick(a.to), SectionMode::Section, clipboard)
                : CopyTracks(*d.doc, a.tracks, clipboard);
    // The clipboard file is written only after the copy succeeded, so a failed copy leaves no
    // output file.
    if (!copied || !SaveClipboardFile(a.out, clipboard, d.messages))
        return kExitFailed;
    return kExitOk;
}

// Loads the MIDI clipboard data into a fresh song and prints its timebase, length and per-track
// event and byte counts, with tracks labelled as blocks.
void PrintMidi(const std::vector<uint8_t>& data)
{
    ToolSong s;
    s.messages.SetQuiet(true);
    ReadBlock(s.files, data, 0);
    std::printf("timebase: %d\nlength: %d\nblocks: %d\nblock\tevents\tbytes\n", s.song.timebase,
                SongLength(s.song), s.song.trackCount);
    for (int i = 0; i < s.song.trackCount; ++i)
        std::printf("%d\t%d\t%d\n", i, s.song.tracks[i].eventCount, s.song.tracks[i].streamSize);
}

void PrintSection(const std::vector<uint8_t>& data)
{
    SectionHeader header;
    ReadSectionHeader(data, header);
    std::printf("timebase: %d\nlength: %d\nwaves: %d\nblocks: %d\nblock\tevents\tbytes\n", header.timebase,
                header.length, header.waveCount, header.blockCount);
    SectionBlockReader reader(data);
    SectionBlock block;
    // Stops at blockCount or when the reader runs out, whichever comes first, so a stream shorter
    // than its header prints fewer rows.
    for (int32_t i = 0; i < header.blockCount && reader.Next(block); ++i)
        std::printf("%d\t%d\t%zu\n", i, block.eventCount, block.stream.size());
}

// Takes exactly one file and no options. MIDI data is looked up first, and the section data is
// read only when no MIDI data is present.
int Info(const Args& a)
{
    if (a.files.size() != 1 || a.out || a.hasTracks || a.at >= 0 || a.from != 0 || a.to != kOpenEnd)
        return Usage();
    ConsoleMessages messages;
    MemoryClipboard clipboard;
    if (!LoadClipboardFile(a.files[0], clipboard, messages))
        return kExitFailed;
    std::vector<uint8_t> data;
    const bool midi = clipboard.Get(kMimeMidi, data);
    if (!midi)
        clipboard.Get(kMimeSection, data);
    std::printf("file: %s\nformat: %s\nmime: %s\n", a.files[0],
                midi ? "Standard MIDI File" : "Kelvane Section", midi ? kMimeMidi : kMimeSection);
    if (midi)
        PrintMidi(data);
    else
        PrintSection(data);
    return kExitOk;
}

int Paste(const Args& a, bool section)
{
    // The test hasTracks != section makes paste-section require --tracks and paste-tracks refuse
    // it; --at is allowed by both.
    if (a.files.size() != 2 || !a.out || a.hasTracks != section || a.from != 0 || a.to != kOpenEnd)
        return Usage();
    ToolDoc d;
    if (!d.doc->OpenDocumentFile(a.files[0]))
        return kExitFailed;
    MemoryClipboard clipboard;
    if (!LoadClipboardFile(a.files[1], clipboard, d.messages))
        return kExitFailed;
    Song& song = d.song();
    bool pasted = false;
    if (section) {
        if (!TracksInSong(d, a.tracks))
            return kExitFailed;
        PasteOptions options;
        // For a section, --at is a tick, and pasting starts at tick 0 when it is absent.
        options.at = a.at >= 0 ? Tick(a.at) : 0;
        pasted = ConsumeSection(song, clipboard, a.tracks, options).ok;
    } else {
        // --at may equal trackCount, which places the tracks after the last one; an absent --at
        // (-1) passes this check.
        if (a.at > song.trackCount) {
            std::fprintf(stderr, "kvtool: the song has no track %ld (it has %d)\n", a.at, song.trackCount);
            return kExitFailed;
        }
        // PasteTracks inserts at the song's current track, so this sets it first. With 4 tracks
        // and no --at, currentTrack becomes 4 and the tracks are appended.
        song.currentTrack = a.at >= 0 ? int(a.at) : song.trackCount;
        pasted = PasteTracks(*d.doc, clipboard);
    }
    // The result is saved to the -o path only when the paste succeeded.
    if (!pasted || !d.doc->OnSaveDocument(a.out))
        return kExitFailed;
    return kExitOk;
}

}  // namespace

// All options are parsed before dispatching, so an unknown option gives the usage text even with a
// valid subcommand. Each subcommand then checks which options it allows; argc below 2 means no
// subcommand was given.
int RunClip(int argc, char** argv)
{
    Args a;
    if (argc < 2 || !ParseArgs(argc, argv, a))
        return Usage();
    const std::string sub = argv[1];
    if (sub == "copy")
        return Copy(a, false);
    if (sub == "copy-section")
        return Copy(a, true);
    if (sub == "info")
        return Info(a);
    if (sub == "paste-tracks")
        return Paste(a, false);
    if (sub == "paste-section")
        return Paste(a, true);
    return Usage();
}

}  // namespace kv::tool
