// kvtool play: plays a song file through the program's own transport (the
// same packing, mute filtering, count-in, chase, reset at stop and rewind as
// the main window's Play), headless, to a named output or into the engine's
// capture port.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "settings/settings.h"
#include "song/mapbuild.h"
#include "song/timetext.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/toolrun.h"
#include "tools/kvtool/tooltime.h"
#include "transport/programtransport.h"
#include "transport/wakeloop.h"

namespace kv::tool {

namespace {

constexpr const char* kCapturePort = "Kelvane Capture";
constexpr const char* kPlayUsage =
    "Usage: kvtool play FILE [--port NAME] [--from TIME] [--to TIME] [--capture OUT.tsv]\n"
    "TIME is a time as typed in the program (\"5.2:000\", \"12:000\"), measure:beat:tick\n"
    "(\"5:2:000\") or plain ticks.\n"
    "--capture plays into the engine's capture port and writes one line per message sent:\n"
    "microseconds after the first message, output port, bytes in hexadecimal.\n";

// One line per captured message: its time after the first, the output port
// (the capture port is the only one configured: 0) and its bytes. The capture
// port keeps a fixed number of messages and only counts the rest: a capture
// that lost some says so and fails rather than pass for the whole run.
bool WriteCapture(const MidiLibrary& lib, std::FILE* out, const std::string& path)
{
    std::fprintf(out, "usec\tport\tbytes\n");
    const uint32_t count = lib.CaptureCount();
    uint32_t kept = 0;
    int64_t first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        MidiLibCaptureRecord r{};
        if (!lib.CaptureRead(i, &r))
            continue;
        if (kept++ == 0)
            first = r.timeUs;
        std::string bytes = FormatHexBytes(r.bytes, r.length < 12 ? r.length : 12, true);
        if (!bytes.empty())
            bytes.pop_back();
        std::fprintf(out, "%lld\t0\t%s\n", static_cast<long long>(r.timeUs - first), bytes.c_str());
    }
    const bool written = std::fclose(out) == 0;
    if (!written)
        std::fprintf(stderr, "kvtool play: cannot write '%s'\n", path.c_str());
    if (kept != count)
        std::fprintf(stderr, "kvtool play: the capture port kept %u of the %u messages sent\n", kept, count);
    return written && kept == count;
}

}  // namespace

int RunPlay(int argc, char** argv)
{
    std::string path, port, fromText, toText, capture;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::printf("%s", kPlayUsage);
            return kExitOk;
        }
        if ((a == "--port" || a == "--from" || a == "--to" || a == "--capture") && i + 1 < argc) {
            (a == "--port" ? port : a == "--from" ? fromText : a == "--to" ? toText : capture) = argv[++i];
        } else if (path.empty() && a.rfind("--", 0) != 0) {
            path = a;
        } else {
            std::fprintf(stderr, "kvtool play: unexpected argument '%s'\n", a.c_str());
            return kExitUsage;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "%s", kPlayUsage);
        return kExitUsage;
    }
    for (const std::string* t : {&fromText, &toText}) {
        if (!t->empty() && !IsTimeText(*t)) {
            std::fprintf(stderr, "kvtool play: '%s' is not a time\n", t->c_str());
            return kExitUsage;
        }
    }
    if (!capture.empty() && !port.empty() && port != kCapturePort) {
        std::fprintf(stderr, "kvtool play: --capture plays into '%s', not '%s'\n", kCapturePort,
                     port.c_str());
        return kExitUsage;
    }
    if (port.empty())
        port = capture.empty() ? kBuiltInSynthName : kCapturePort;

    ToolSong s;
    if (!s.Load(path))
        return kExitFailed;
    const int32_t from = fromText.empty() ? 0 : ParseToolTime(s.song, fromText);
    const int32_t to = toText.empty() ? 0 : ParseToolTime(s.song, toText);

    Settings settings;
    settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(port)));
    ToolHost host;
    WakeLoop loop;
    ProgramTransport transport(s.messages, settings, s.song, host);
    transport.SetWake(loop.Callback());
    if (!transport.Engine().EnsureLoaded())
        return kExitFailed;
    const MidiLibrary& lib = *transport.Engine().Lib();
    if (!HasDevice(lib, 0, port)) {
        std::fprintf(stderr, "kvtool play: no MIDI output named '%s' (see kvtool devices)\n", port.c_str());
        return kExitFailed;
    }
    if (!capture.empty() && (!lib.CaptureCount || !lib.CaptureRead || !lib.CaptureClear)) {
        std::fprintf(stderr, "kvtool play: this MIDI engine keeps no capture\n");
        return kExitFailed;
    }
    if (!transport.Setup().Configure(settings) || transport.Engine().OutputCount() == 0)
        return kExitFailed;
    // Opened before the run, so that a file that cannot be written is known
    // before the song has played.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> captureFile(nullptr, std::fclose);
    if (!capture.empty()) {
        captureFile.reset(std::fopen(capture.c_str(), "w"));
        if (!captureFile) {
            std::fprintf(stderr, "kvtool play: cannot write '%s'\n", capture.c_str());
            return kExitFailed;
        }
    }
    transport.ConnectAtStartUp();
    if (!capture.empty())
        lib.CaptureClear();

    host.SetPosition(from);
    CatchInterrupt(true);
    transport.OnCommand(kCmdPlay);
    if (!transport.IsPlaying()) {
        // The transport has said why (a timebase the engine cannot play,
        // a track it refused, no connection).
        CatchInterrupt(false);
        return kExitFailed;
    }
    // A week: a run that long has hung.
    constexpr int64_t kLongestRunMs = 7LL * 24 * 3600 * 1000;
    const bool stopped = RunUntilStopped(transport, loop, kLongestRunMs, [&] {
        return Interrupted() || (to > 0 && lib.GetValue(kValSongTicks) >= to);
    });
    CatchInterrupt(false);
    if (!stopped) {
        std::fprintf(stderr, "kvtool play: the run did not end\n");
        return kExitFailed;
    }
    if (captureFile && !WriteCapture(lib, captureFile.release(), capture))
        return kExitFailed;
    return kExitOk;
}

}  // namespace kv::tool
