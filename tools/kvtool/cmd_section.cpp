// kvtool section: the song view's section edits on a song file.
//   section cut|copy|clear|delete|insert SONG --tracks LIST --from TICK [--to TICK]
//           [-o OUT.mid] [--clip OUT.kvc]
//   section paste SONG CLIP.kvc --tracks LIST --at TICK -o OUT.mid
// The listed tracks are the selected ones and --from/--to the song's From and
// To, as the song view sets them; each operation is the view's command.
// --to left out leaves To unset: the song's end.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipfile.h"
#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectioncommands.h"
#include "platform/clipboard.h"
#include "song/song.h"
#include "song/timemaps.h"
#include "tools/kvtool/cmd_clip.h"
#include "tools/kvtool/cmd_section.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"
#include "trackops/clearsection.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage =
    "usage: kvtool section cut|copy|clear|delete|insert SONG --tracks LIST --from TICK [--to TICK]\n"
    "                      [-o OUT.mid] [--clip OUT.kvc]\n"
    "       kvtool section paste SONG CLIP.kvc --tracks LIST --at TICK -o OUT.mid\n"
    "copy needs --clip, cut both --clip and -o, the others -o. insert is New Measures.\n"
    "--to left out: To unset, the song's end.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

struct Args {
    std::vector<const char*> files;
    std::vector<int> tracks;
    bool hasTracks = false;
    const char* out = nullptr;
    const char* clip = nullptr;
    int64_t from = -1;
    int64_t to = kOpenEnd;
    int64_t at = -1;
};

bool ReadTick(const char* text, int64_t& out)
{
    const std::optional<int64_t> n = Number(text);
    if (!n || *n < 0 || *n >= kOpenEnd)
        return false;
    out = *n;
    return true;
}

bool ParseArgs(int argc, char** argv, Args& a)
{
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const bool value = i + 1 < argc;
        bool ok = true;
        if (!std::strcmp(arg, "--tracks") && value && !a.hasTracks)
            ok = a.hasTracks = ParseTrackList(argv[++i], a.tracks);
        else if (!std::strcmp(arg, "-o") && value && !a.out)
            a.out = argv[++i];
        else if (!std::strcmp(arg, "--clip") && value && !a.clip)
            a.clip = argv[++i];
        else if (!std::strcmp(arg, "--from") && value)
            ok = ReadTick(argv[++i], a.from);
        else if (!std::strcmp(arg, "--to") && value)
            ok = ReadTick(argv[++i], a.to);
        else if (!std::strcmp(arg, "--at") && value)
            ok = ReadTick(argv[++i], a.at);
        else if (arg[0] == '-')
            return false;
        else
            a.files.push_back(arg);
        if (!ok)
            return false;
    }
    return a.hasTracks;
}

// Opens the song with the listed tracks selected and From..To set.
bool OpenSong(ToolDoc& d, const Args& a, Tick from, Tick to)
{
    if (!d.doc->OpenDocumentFile(a.files[0]))
        return false;
    Song& song = d.song();
    for (int t : a.tracks) {
        if (t >= song.trackCount) {
            std::fprintf(stderr, "kvtool: the song has no track %d (it has %d)\n", t, song.trackCount);
            return false;
        }
    }
    for (int i = 0; i < kMaxTracks; ++i)
        song.tracks[i].trackSelected = 0;
    for (int t : a.tracks)
        song.tracks[t].trackSelected = 1;
    song.from = from;
    song.to = to;
    return true;
}

int Edit(const std::string& op, const Args& a)
{
    const bool copy = op == "copy", cut = op == "cut";
    const bool wantsClip = copy || cut, wantsOut = !copy;
    if (a.files.size() != 1 || a.from < 0 || a.at >= 0 || (a.clip != nullptr) != wantsClip ||
        (a.out != nullptr) != wantsOut || a.to < a.from)
        return Usage();
    ToolDoc d;
    if (!OpenSong(d, a, Tick(a.from), Tick(a.to)))
        return kExitFailed;
    CMidiDoc& doc = *d.doc;
    Song& song = d.song();
    const std::vector<int> set = SelectedSectionTracks(song);
    bool ok = true;
    if (wantsClip) {
        MemoryClipboard clipboard;
        ok = CopySection(doc, set, song.from, song.to, SectionMode::Section, clipboard, cut) &&
             SaveClipboardFile(a.clip, clipboard, d.messages);
    } else if (op == "clear") {
        TrackSet tracks;
        tracks.tracks = set;
        RunClearSection(song, tracks, song.from, song.to);
        doc.SongReplaced(false);
    } else if (op == "delete") {
        ok = DeleteSections(doc, set, song.from, song.to);
    } else {
        // Nothing to open (From past the song's end with To unset) leaves
        // the song as it was; a refusal has shown its message.
        const size_t shown = d.messages.shown().size();
        ok = NewMeasures(doc, set, song.from, song.to) || d.messages.shown().size() == shown;
    }
    if (ok && a.out)
        ok = doc.OnSaveDocument(a.out);
    return ok ? kExitOk : kExitFailed;
}

int Paste(const Args& a)
{
    if (a.files.size() != 2 || !a.out || a.clip || a.at < 0 || a.from >= 0 || a.to != kOpenEnd)
        return Usage();
    ToolDoc d;
    if (!OpenSong(d, a, Tick(a.at), kOpenEnd))
        return kExitFailed;
    MemoryClipboard clipboard;
    if (!LoadClipboardFile(a.files[1], clipboard, d.messages))
        return kExitFailed;
    if (!PasteSection(*d.doc, clipboard).ok || !d.doc->OnSaveDocument(a.out))
        return kExitFailed;
    return kExitOk;
}

}  // namespace

int RunSection(int argc, char** argv)
{
    Args a;
    if (argc < 2 || !ParseArgs(argc, argv, a))
        return Usage();
    const std::string op = argv[1];
    if (op == "paste")
        return Paste(a);
    if (op == "cut" || op == "copy" || op == "clear" || op == "delete" || op == "insert")
        return Edit(op, a);
    return Usage();
}

}  // namespace kv::tool
