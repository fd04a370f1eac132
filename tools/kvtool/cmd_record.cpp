// kvtool record: records from MIDI inputs through the program's own record
// run and record result, headless: the run the main window's Record starts
// (with the song playing, the metronome and its count-in, the record
// filter), stopped after a number of seconds, then the Record dialog's OK
// with the destination and trims given on the command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "song/song.h"
#include "song/timeconvert.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/toolrun.h"
#include "tools/kvtool/tooltime.h"
#include "transport/metronome.h"
#include "transport/programtransport.h"
#include "transport/wakeloop.h"

namespace kv::tool {

namespace {

// Records MIDI input while a song plays and then saves the take. The command line is parsed into a
// RecordRequest, the song given by --play is loaded, and the seconds are turned into a stop tick
// on the song's tempo map. Settings and a device configuration string are built and the transport
// is started with the record command. The wait loop ends when the engine's song tick reaches the
// stop tick or an interrupt is caught. The transport's record result reaches RecordHost, which
// fills the result form from the request; the exit code then depends on whether that form was
// accepted, the save, and messages 323, 324 and 337.
constexpr const char* kRecordUsage =
    "Usage: kvtool record -o OUT.mid [--play SONG] [--port NAME] [--in NAME]... [--seconds S]\n"
    "                     [--count-in M] [--metronome off|on|accented] [--filter BITS] [--sysex]\n"
    "                     [--into N [--merge]] [--trim FROM..TO | --no-trim]\n"
    "Records from the named MIDI inputs (default all) while SONG plays to --port (default the\n"
    "built-in synthesiser), for S seconds of song time after the count-in (default SONG's\n"
    "length + 1, else 10), then keeps the take as the Record dialog's OK does: into a new\n"
    "track, or into track N replacing its events between the trim times (--merge keeps them).\n"
    "The trims default to the song's From and To. --filter sets the record filter byte\n"
    "(bits 0..7: note off, note on, key pressure, controller, program, channel pressure,\n"
    "bend, system; a set bit drops the kind). Writes SONG with the take, or a new song, to\n"
    "OUT.mid; the last line printed is the Record dialog's sentence.\n";

// What the command line says of the run and of the Record dialog.
struct RecordRequest {
    std::string out, play, port;
    std::vector<std::string> inputs;
    // Negative means not given; RunRecord then picks the song's length plus one second, or 10
    // seconds without a song.
    double seconds = -1;
    int32_t countIn = 0;
    // Index into off, on and accented, so 0, 1 or 2.
    int32_t metronome = 0;
    // Negative keeps the record filter that Settings starts with.
    int32_t filter = -1;
    bool sysex = false;
    // Negative sends the take to a new track, at index trackCount.
    int into = -1;
    bool merge = false;
    // Kept as text, because FROM..TO can only be read against the loaded song's measures.
    std::string trim;
    bool noTrim = false;
};

// Base 0 lets strtol accept hexadecimal and octal as well: "0x7f" gives 127, while "08" fails
// because parsing stops at '8'. Trailing text, empty text and values outside low..high are
// rejected. A value too large for long clamps to LONG_MAX, which then fails the high bound.
bool ParseInt(const std::string& text, long low, long high, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || v < low || v > high)
        return false;
    value = int32_t(v);
    return true;
}

// False (with the reason on stderr) when the command line is wrong.
bool ParseRequest(int argc, char** argv, RecordRequest& r)
{
    // Returns false, so each error site can report and fail in one statement.
    auto bad = [](const std::string& what) {
        std::fprintf(stderr, "kvtool record: %s\n", what.c_str());
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        if (a == "--sysex") {
            r.sysex = true;
        } else if (a == "--merge") {
            r.merge = true;
        } else if (a == "--no-trim") {
            r.noTrim = true;
        } else if (!hasValue) {
            return bad("unexpected argument '" + a + "'");
        } else if (a == "-o") {
            r.out = value;
        } else if (a == "--play") {
            r.play = value;
        } else if (a == "--port") {
            r.port = value;
        } else if (a == "--in") {
            r.inputs.push_back(value);
        } else if (a == "--seconds") {
            char* end = nullptr;
            r.seconds = std::strtod(value.c_str(), &end);
            // The !(x > 0) form also rejects NaN. The upper bound is one day of seconds.
            if (value.empty() || *end != '\0' || !(r.seconds > 0) || r.seconds > 24 * 3600)
                return bad("--seconds takes a number of seconds above 0, not '" + value + "'");
        } else if (a == "--count-in") {
            if (!ParseInt(value, MetronomeForm::kMinCountIn, MetronomeForm::kMaxCountIn, r.countIn))
                return bad("--count-in takes 0..99 measures, not '" + value + "'");
        } else if (a == "--metronome") {
            const char* modes[] = {"off", "on", "accented"};
            // std::find compares each const char* with the std::string value through operator==,
            // so the text is compared; the index found is the mode number.
            const auto* found = std::find(std::begin(modes), std::end(modes), value);
            if (found == std::end(modes))
                return bad("--metronome takes off, on or accented, not '" + value + "'");
            r.metronome = int32_t(found - std::begin(modes));
        } else if (a == "--filter") {
            if (!ParseInt(value, 0, 255, r.filter))
                return bad("--filter takes a byte 0..255, not '" + value + "'");
        } else if (a == "--into") {
            int32_t n = 0;
            // Only the range is checked here; whether track N exists, or is the next free one, is
            // checked in RunRecord once the song is loaded.
            if (!ParseInt(value, 0, kMaxTracks - 1, n))
                return bad("--into takes a track number, not '" + value + "'");
            r.into = n;
        } else if (a == "--trim") {
            r.trim = value;
        } else {
            return bad("unexpected argument '" + a + "'");
        }
        // Every option except these three flags consumed argv[i + 1], so that value is skipped.
        if (a != "--sysex" && a != "--merge" && a != "--no-trim")
            ++i;
    }
    if (r.out.empty())
        return bad("-o OUT.mid is required");
    // --trim without --into is allowed; it then trims the take kept in a new track.
    if (r.merge && r.into < 0)
        return bad("--merge needs --into N");
    if (r.noTrim && !r.trim.empty())
        return bad("--trim and --no-trim exclude each other");
    return true;
}

// The Record dialog as the command line fills it in: OK with the
// destination, merge and trims given.
class RecordHost : public ToolHost {
public:
    // Holds references to the request, song and messages, so all three must outlive the host; in
    // RunRecord they are locals of the same scope.
    RecordHost(const RecordRequest& request, const Song& song, Messages& messages, int32_t trimFrom,
               int32_t trimTo)
        : m_request(request), m_song(song), m_messages(messages), m_trimFrom(trimFrom), m_trimTo(trimTo)
    {
    }

    // The summary is copied before the form is changed. Without --into the destination is the next
    // track index: a song with 3 tracks gets destination 3.
    RecordChoice RecordResult(RecordResultForm& form) override
    {
        m_summary = form.summary;
        form.destination = m_request.into >= 0 ? m_request.into : m_song.trackCount;
        form.merge = m_request.merge;
        form.noTrim = m_request.noTrim;
        // Without --trim the form keeps the trims it came with, which per the usage are the song's
        // From and To.
        if (!m_request.trim.empty()) {
            // The dialog's fields hold times within the song's measures.
            form.trimBefore = std::clamp(m_trimFrom, 0, form.trimMax);
            // For example, with trimMax 1920, a FROM of -10 becomes 0 and a TO of 5000 becomes
            // 1920.
            form.trimAfter = std::clamp(m_trimTo, 0, form.trimMax);
        }
        // The trims are checked only when trimming. A failed check returns Cancel with m_accepted
        // still false, so RunRecord exits as failed.
        if (!form.noTrim && !CheckRecordResult(form, m_messages))
            return RecordChoice::Cancel;
        m_accepted = true;
        return RecordChoice::Ok;
    }

    bool Accepted() const { return m_accepted; }
    const std::string& Summary() const { return m_summary; }

private:
    const RecordRequest& m_request;
    const Song& m_song;
    Messages& m_messages;
    int32_t m_trimFrom, m_trimTo;
    bool m_accepted = false;
    std::string m_summary;
};

// Tells whether message number was shown at any time during the run, by scanning the console's
// record of shown messages.
bool Shown(const ConsoleMessages& messages, int number)
{
    return std::any_of(messages.shown().begin(), messages.shown().end(),
                       [&](const ConsoleMessages::Shown& m) { return m.number == number; });
}

}  // namespace

int RunRecord(int argc, char** argv)
{
    // --help anywhere wins before parsing, so it prints the usage on stdout and succeeds even when
    // other arguments are wrong.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::printf("%s", kRecordUsage);
            return kExitOk;
        }
    }
    RecordRequest request;
    if (!ParseRequest(argc, argv, request)) {
        std::fprintf(stderr, "%s", kRecordUsage);
        return kExitUsage;
    }

    ToolSong s;
    if (!request.play.empty() && !s.Load(request.play))
        return kExitFailed;
    Song& song = s.song;
    int32_t trimFrom = 0, trimTo = 0;
    if (!request.trim.empty() && !ParseToolRange(song, request.trim, trimFrom, trimTo)) {
        std::fprintf(stderr, "kvtool record: --trim takes FROM..TO, two times, not '%s'\n",
                     request.trim.c_str());
        return kExitUsage;
    }
    // --into may equal trackCount, which means the next track, but not go past it. A new track
    // also needs room below kMaxTracks. With 4 tracks, --into 4 passes and --into 5 fails.
    if (request.into > song.trackCount || (request.into < 0 && song.trackCount >= kMaxTracks)) {
        std::fprintf(stderr, "kvtool record: the song has no track %d and no room for one\n",
                     request.into < 0 ? song.trackCount : request.into);
        return kExitUsage;
    }
    // The run stops at the song tick S seconds after the start, so that the
    // count-in comes before them.
    const uint32_t songMs =
        request.play.empty() ? 0 : TickToMs(song.tempoMap, song.timebase, SongLength(song));
    const double seconds = request.seconds > 0    ? request.seconds
                           : request.play.empty() ? 10.0
                                                  : songMs / 1000.0 + 1;
    // Seconds become milliseconds clamped to uint32_t, because a default derived from a long song
    // can exceed 2^32 ms. The milliseconds then go through the tempo map to a tick.
    const int32_t stopTick = MsToTick(song.tempoMap, song.timebase,
                                      uint32_t(std::min(std::llround(seconds * 1000), 0xFFFFFFFFLL)));

    Settings settings;
    settings.recFltr = request.filter >= 0 ? request.filter : settings.recFltr;
    settings.sysExcl = request.sysex;
    settings.metro = request.metronome;
    settings.countIn = request.countIn;
    settings.cntRec = true;
    const std::string port = request.port.empty() ? kBuiltInSynthName : request.port;

    RecordHost host(request, song, s.messages, trimFrom, trimTo);
    WakeLoop loop;
    ProgramTransport transport(s.messages, settings, song, host);
    transport.SetWake(loop.Callback());
    // The library must be loaded before any device name can be looked up.
    if (!transport.Engine().EnsureLoaded())
        return kExitFailed;
    const MidiLibrary& lib = *transport.Engine().Lib();
    // Device kind 0 is looked up for the output and kind 1 for the inputs.
    if (!HasDevice(lib, 0, port)) {
        std::fprintf(stderr, "kvtool record: no MIDI output named '%s' (see kvtool devices)\n", port.c_str());
        return kExitFailed;
    }
    std::vector<std::string> inputs = request.inputs;
    if (inputs.empty())
        inputs = DeviceNames(lib, 1);
    // The form is "D0," then the output's key, then ';' and the inputs' keys joined by ','. An
    // output key 12 with input keys 5 and 7 gives "D0,12;5,7".
    std::string config = "D0," + std::to_string(uint32_t(DeviceKeyOf(port)));
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!HasDevice(lib, 1, inputs[i])) {
            std::fprintf(stderr, "kvtool record: no MIDI input named '%s' (see kvtool devices)\n",
                         inputs[i].c_str());
            return kExitFailed;
        }
        config += (i == 0 ? ";" : ",") + std::to_string(uint32_t(DeviceKeyOf(inputs[i])));
    }
    settings.config = config;
    // Fails when configuration fails, and also when it left no output open.
    if (!transport.Setup().Configure(settings) || transport.Engine().OutputCount() == 0)
        return kExitFailed;
    transport.ConnectAtStartUp();

    host.SetPosition(0);
    // From here an interrupt is recorded rather than ending the process, and the stop predicate
    // reads it through Interrupted(). Every later exit path turns catching off again.
    CatchInterrupt(true);
    transport.OnCommand(kCmdRecord);
    if (!transport.IsPlaying()) {
        // The transport has said why (329, 330, 331, a track it refused).
        CatchInterrupt(false);
        return kExitFailed;
    }
    // A week: a run that long has hung.
    constexpr int64_t kLongestRunMs = 7LL * 24 * 3600 * 1000;
    // The predicate ends the run on an interrupt, or once the engine's song tick reaches stopTick.
    // stopped is false when the run outlasts kLongestRunMs.
    const bool stopped = RunUntilStopped(transport, loop, kLongestRunMs, [&] {
        return Interrupted() || lib.GetValue(kValSongTicks) >= stopTick;
    });
    CatchInterrupt(false);
    if (!stopped) {
        std::fprintf(stderr, "kvtool record: the run did not end\n");
        return kExitFailed;
    }
    // Without the dialog the take was empty (333) or could not be read in
    // (323); a dialog that refused its trims said 335; 337 left the song as
    // it was.
    if (!host.Accepted() || Shown(s.messages, 337))
        return kExitFailed;
    // Writes the song as it now stands, with the take added.
    if (!OnSaveDocument(s.files, request.out))
        return kExitFailed;
    // Printed last, as the usage promises.
    std::printf("%s\n", host.Summary().c_str());
    // A take cut short by a full buffer is kept, but the run lost input.
    return Shown(s.messages, 323) || Shown(s.messages, 324) ? kExitFailed : kExitOk;
}

}  // namespace kv::tool
