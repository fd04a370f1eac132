// kvtool piano SONG --track N [--size WxH] [--measure M] [--row P]
// [--events FILE] [-o OUT.mid]: the piano roll's window core laid out on a
// client area, the mouse and keys of FILE replayed on it, the song saved,
// and the notes it then draws printed.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editors/piano.h"
#include "editors/pianocommands.h"
#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/song.h"
#include "tools/kvtool/cmd_clip.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/trackargs.h"

namespace kv::tool {
namespace {

constexpr const char* kUsage =
    "usage: kvtool piano SONG --track N [--size WxH] [--measure M] [--row P] [--events FILE] [-o OUT.mid]\n";

// Prints the usage line to standard error and returns kExitUsage.
int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// The skin's part, with nothing on a screen: menus and beeps are noted only.
class ToolHost : public PianoHost {
public:
    // Every override does nothing, so redraws, beeps, mouse capture, menus and sounded notes have
    // no effect. What the replay changed is read afterwards through DrawnNotes and the saved song.
    void Redraw() override {}
    void Beep() override {}
    void SetMouseCapture(bool) override {}
    void ShowMenu(Menu, int, int) override {}
    void SoundEvent(int, const Event&) override {}
};

bool ParseSize(const std::string& text, int32_t& w, int32_t& h)
{
    // The text is split at its first 'x'. Each side must be a number from 1 to 100000, so
    // "800x600" gives 800 and 600, while "0x600" fails. w and h are written only after both sides
    // pass.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const std::optional<int64_t> a = Number(text.substr(0, x)), b = Number(text.substr(x + 1));
    if (!a || !b || *a < 1 || *b < 1 || *a > 100000 || *b > 100000)
        return false;
    w = int32_t(*a);
    h = int32_t(*b);
    return true;
}

bool ReadXY(std::istringstream& in, int32_t& x, int32_t& y)
{
    int64_t a = 0, b = 0;
    // Both numbers are read as int64_t and range-checked before narrowing to int32_t, so a huge
    // value fails instead of wrapping. The range goes past any client size, so points outside the
    // window can be replayed.
    if (!(in >> a >> b) || a < -100000 || a > 100000 || b < -100000 || b > 100000)
        return false;
    x = int32_t(a);
    y = int32_t(b);
    return true;
}

// One line of the events file; false when it cannot be read.
bool Replay(CPiano& piano, const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    // Blank lines and lines whose first word starts with '#' succeed and do nothing. verb[0]
    // exists because a successful read gives a non-empty word.
    if (!(in >> verb) || verb[0] == '#')
        return true;
    int32_t x = 0, y = 0;
    std::string word;
    if (verb == "press" || verb == "release") {
        std::string button;
        if (!(in >> button) || !ReadXY(in, x, y))
            return false;
        PianoModifiers mods;
        // Only "shift" and "ctrl" may follow the point; any other trailing word fails the line.
        while (in >> word) {
            if (word == "shift")
                mods.shift = true;
            else if (word == "ctrl")
                mods.ctrl = true;
            else
                return false;
        }
        const bool press = verb == "press";
        // A release takes no modifiers. "middle" has only a press, so "release middle" succeeds
        // and does nothing.
        if (button == "left")
            press ? piano.LeftPress(x, y, mods) : piano.LeftRelease(x, y);
        else if (button == "right")
            press ? piano.RightPress(x, y, mods) : piano.RightRelease(x, y);
        else if (button == "middle")
            press ? piano.MiddlePress() : void();
        else
            return false;
        return true;
    }
    if (verb == "move" || verb == "double") {
        // Exactly two numbers must follow, and an extra word fails the line. "double" is a left
        // press with no modifiers and true as the fourth argument.
        if (!ReadXY(in, x, y) || (in >> word))
            return false;
        if (verb == "move")
            piano.MouseMove(x, y);
        else
            piano.LeftPress(x, y, {}, true);
        return true;
    }
    if (verb == "key") {
        if (!(in >> word))
            return false;
        // Up and down transpose by 1, page up and page down by 12. "enter" is accepted and does
        // nothing.
        if (word == "up")
            piano.Transpose(1);
        else if (word == "down")
            piano.Transpose(-1);
        else if (word == "pageup")
            piano.Transpose(12);
        else if (word == "pagedown")
            piano.Transpose(-12);
        else if (word == "delete")
            piano.DeleteSelected();
        else if (word != "enter")  // Edit opens a dialog, which a script has none of
            return false;
        return true;
    }
    if (verb == "command")
        return (in >> word) && RunPianoCommand(piano, word);
    return false;
}

std::string Hex(uint32_t colorRef)
{
    char text[8];
    // The low byte is printed first. For example, 0x00123456 gives "#563412". The 8-character
    // buffer holds '#', six digits and the terminator.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colorRef & 0xFF, (colorRef >> 8) & 0xFF,
                  (colorRef >> 16) & 0xFF);
    return text;
}

}  // namespace

int RunPiano(int argc, char** argv)
{
    // "-o" is read as the option "--o".
    std::vector<std::string> args(argv, argv + argc);
    // Each pointer points into a string in args. args is not resized or changed after this loop,
    // so the pointers stay valid for ReadOptions.
    std::vector<char*> pointers;
    for (std::string& a : args) {
        if (a == "-o")
            a = "--o";
        pointers.push_back(a.data());
    }
    Options o;
    std::string error;
    if (argc < 2 || argv[1][0] == '-' || !ReadOptions(argc, pointers.data(), 2, {}, o, error))
        return Usage();
    // Any option outside these six ends in usage.
    for (const auto& [name, value] : o.values)
        if (name != "track" && name != "size" && name != "measure" && name != "row" && name != "events" &&
            name != "o")
            return Usage();
    const std::optional<int64_t> track = o.Has("track") ? Number(o.Get("track")) : std::nullopt;
    if (!track || *track < 1 || *track > 255)
        return Usage();
    int32_t width = 800, height = 600;
    if (o.Has("size") && !ParseSize(o.Get("size"), width, height))
        return Usage();
    // The row defaults to kPianoStartRow; measure stays empty unless --measure is given.
    std::optional<int64_t> row = int64_t(kPianoStartRow), measure;
    if (o.Has("row") && !(row = Number(o.Get("row"))))
        return Usage();
    if (o.Has("measure") && !(measure = Number(o.Get("measure"))))
        return Usage();

    ToolDoc d;
    if (!d.doc->OpenDocumentFile(argv[1]))
        return kExitFailed;
    Song& song = d.song();
    // Tracks are checked against the song only after it is loaded. Together with the earlier
    // check, the track must be from 1 to trackCount - 1.
    if (*track >= song.trackCount) {
        std::fprintf(stderr, "kvtool: the song has no track %lld (it has %d)\n", (long long)*track,
                     song.trackCount);
        return kExitFailed;
    }
    PianoShared shared;
    ToolHost host;
    CPiano piano(*d.doc, shared, PianoWindowFlags{});
    // The host is set before the calls below that lay out and scroll the window. The track is
    // shown before the client size and position are given.
    piano.SetHost(&host);
    piano.ShowTrack(int(*track));
    piano.SetClientSize(width, height);
    piano.SetPosition(int32_t(std::clamp<int64_t>(*row, -1000, 1000)));
    if (measure) {
        const int32_t first = song.firstMeasure;
        // --measure is the song's own measure number. Subtracting firstMeasure gives a zero-based
        // index, clamped to 0..kLastMeasure. For example, with firstMeasure 1, --measure 5 gives
        // index 4, and --measure 0 gives -1, clamped to 0.
        const int64_t index = std::clamp<int64_t>(*measure - first, 0, kLastMeasure);
        piano.ScrollMeasures(CPiano::Scroll::kThumb, int32_t(index), false);
    }
    if (o.Has("events")) {
        std::ifstream in(o.Get("events"));
        if (!in) {
            std::fprintf(stderr, "kvtool: cannot read %s\n", o.Get("events").c_str());
            return kExitFailed;
        }
        std::string line;
        // Lines are counted from 1 for the message. The first line that cannot be replayed ends
        // the run before any save.
        for (int n = 1; std::getline(in, line); ++n) {
            if (!Replay(piano, line)) {
                std::fprintf(stderr, "kvtool: %s:%d: cannot replay \"%s\"\n", o.Get("events").c_str(), n,
                             line.c_str());
                return kExitFailed;
            }
        }
    }
    // The song is saved after the replay, so OUT.mid holds the edited song.
    if (o.Has("o") && !d.doc->OnSaveDocument(o.Get("o")))
        return kExitFailed;
    // The track is read back from the piano instead of --track, and each drawn note's index picks
    // its event there for time and key.
    const kv::Track& t = song.tracks[piano.Track()];
    std::printf("index\ttime\tkey\tx0\ty0\tx1\ty1\tcolor\tselected\n");
    for (const DrawnNote& n : piano.DrawnNotes()) {
        const Event& e = t.events[size_t(n.index)];
        std::printf("%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%d\n", n.index, e.time, e.data1, n.rect.left, n.rect.top,
                    n.rect.right, n.rect.bottom, Hex(n.color).c_str(), n.selected ? 1 : 0);
    }
    return kExitOk;
}

}  // namespace kv::tool
