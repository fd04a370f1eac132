// kvtool render: a song to a WAV or FLAC file through the program's
// transport and the built-in synthesiser, faster than real time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/audiofile.h"
#include "render/songrender.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/toolrun.h"
#include "tools/kvtool/tooltime.h"

namespace kv::tool {

namespace {

// Renders a song to an audio file. The song path and options are parsed into a RenderRequest, and
// the output extension and time texts are checked before the song is loaded. The times are then
// resolved against the loaded song, and the request goes to RenderSong with the MIDI backends
// limited to the synthesiser. The progress callback both prints changing per-mille values and
// returns false once an interrupt has been caught, which stops the render. On success one line
// gives the audio's length in seconds and the output path.
constexpr const char* kRenderUsage =
    "Usage: kvtool render SONG -o OUT.wav|OUT.flac [--from TIME] [--to TIME] [--rate 44100|48000]\n"
    "                     [--bits 16|24] [--soundfont FILE] [--tail SECONDS] [--progress]\n"
    "Plays SONG through the program's transport into the built-in synthesiser on simulated time\n"
    "and writes the sound to OUT (WAV or FLAC by its extension), from and to the times given as\n"
    "typed in the program, as measure:beat:tick or as ticks, with SECONDS (default 2) after the\n"
    "end for the sound to ring out. Prints one line: rendered, the audio's length in seconds and\n"
    "OUT. --progress writes \"progress PERMILLE\" lines on stderr as it goes.\n";

// Bounds are inclusive; "1.5" passes while "1.5s", empty text and NaN fail.
bool ParseNumber(const std::string& text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int RunRender(int argc, char** argv)
{
    std::string path, fromText, toText;
    RenderRequest request;
    bool showProgress = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --help takes effect only where it is met, so a wrong argument before it is reported
        // first.
        if (a == "--help") {
            std::printf("%s", kRenderUsage);
            return kExitOk;
        }
        if (a == "--progress") {
            showProgress = true;
            continue;
        }
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        double number = 0;
        // Each option needs its value. --rate and --bits also need exactly one of their listed
        // strings: "--rate 22050" falls through to the error branch, because "--rate" starts with
        // '-' and cannot be the song path.
        if (a == "-o" && hasValue) {
            request.out = value;
        } else if (a == "--from" && hasValue) {
            fromText = value;
        } else if (a == "--to" && hasValue) {
            toText = value;
        } else if (a == "--rate" && hasValue && (value == "44100" || value == "48000")) {
            request.sampleRate = std::stoi(value);
        } else if (a == "--bits" && hasValue && (value == "16" || value == "24")) {
            request.bits = std::stoi(value);
        } else if (a == "--soundfont" && hasValue) {
            request.soundFont = value;
        } else if (a == "--tail" && hasValue && ParseNumber(value, 0, 60, number)) {
            request.tailSeconds = number;
        } else if (path.empty() && a.rfind("-", 0) != 0) {
            path = a;
            continue;
        } else {
            std::fprintf(stderr, "kvtool render: unexpected or wrong argument '%s'\n", a.c_str());
            std::fprintf(stderr, "%s", kRenderUsage);
            return kExitUsage;
        }
        // Skips the value that the matched option consumed.
        ++i;
    }
    AudioFileWriter::Format format;
    // The extension decides between WAV and FLAC; any other extension is a usage error.
    if (path.empty() || request.out.empty() || !AudioFileWriter::FormatOf(request.out, format)) {
        std::fprintf(stderr, "%s", kRenderUsage);
        return kExitUsage;
    }
    // Only the form of each time is checked here, so a malformed time fails before the song is
    // read.
    for (const std::string* t : {&fromText, &toText}) {
        if (!t->empty() && !IsTimeText(*t)) {
            std::fprintf(stderr, "kvtool render: '%s' is not a time\n", t->c_str());
            return kExitUsage;
        }
    }
    ToolSong s;
    if (!s.Load(path))
        return kExitFailed;
    request.from = fromText.empty() ? 0 : ParseToolTime(s.song, fromText);
    request.to = toText.empty() ? -1 : ParseToolTime(s.song, toText);
    // Only the synthesiser: rendering opens no MIDI port of the machine.
    setenv("KVMIDI_BACKENDS", "fluidsynth", 1);
    // Starts at -1 so the first call prints even a value of 0.
    int lastPermille = -1;
    // Interrupted or terminated (the program's Cancel), the render stops and
    // leaves no file behind.
    CatchInterrupt(true);
    const RenderResult result = RenderSong(s.song, s.messages, request, [&](double fraction) {
        // Truncates, so a fraction of 0.4567 gives 456. A line is printed only when this value
        // changes.
        const int permille = int(fraction * 1000);
        if (showProgress && permille != lastPermille) {
            std::fprintf(stderr, "progress %d\n", permille);
            std::fflush(stderr);
            lastPermille = permille;
        }
        return !Interrupted();
    });
    CatchInterrupt(false);
    if (result.outcome != RenderOutcome::Written)
        return kExitFailed;
    // The length comes from the result at the requested sample rate.
    std::printf("rendered\t%.3f\t%s\n", result.Seconds(request.sampleRate), request.out.c_str());
    return kExitOk;
}

}  // namespace kv::tool
