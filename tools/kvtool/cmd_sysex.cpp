// kvtool sysex: the system exclusive librarian and the import of dump files
// without a window. send and receive run the librarian's own rules on the
// program's engine binding, with the librarian's timers kept by a loop of
// their own; filter and import run the program's Filter and Import System
// Exclusive.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/fileops.h"
#include "files/songfiles.h"
#include "platform/memorysettings.h"
#include "settings/settings.h"
#include "song/song.h"
#include "sysex/boundlibrarian.h"
#include "sysex/hextext.h"
#include "sysex/librarian.h"
#include "sysex/sysimport.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/toolrun.h"
#include "tools/kvtool/tooltime.h"
#include "transport/programtransport.h"
#include "transport/wakeloop.h"

namespace kv::tool {

namespace {

constexpr const char* kSysExUsage =
    "Usage: kvtool sysex send FILE.syx --port P [--delay MS]\n"
    "       kvtool sysex receive --in P [--port P --request HEX|TITLE] [--seconds N] [--size K] -o OUT.syx\n"
    "       kvtool sysex filter IN.syx OUT.syx\n"
    "       kvtool sysex import SONG FILE.syx --track N [--first TIME] [--interval TIME] -o OUT.mid\n"
    "send plays the dump file message by message with the pause between (default 100 ms) to output\n"
    "P, as the librarian's Send does; receive captures input P into a buffer of K kilobytes\n"
    "(default 64) for N seconds (default 10), after sending a dump request (hexadecimal, or the\n"
    "title of a built-in request) on output P, and saves it; filter keeps only the complete\n"
    "system exclusive messages; import puts every message of the file into track N of SONG as\n"
    "Import System Exclusive does (interval: an eighth of a quarter when not given).\n";

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvtool sysex: %s\n%s", why.c_str(), kSysExUsage);
    return kExitUsage;
}

// The options after the operation's own arguments: name -> value.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;
    // Returns the first value given for the name, or an empty string when it is missing, so
    // callers check Has first where an empty value would be taken as given.
    std::string Get(const std::string& name) const
    {
        for (const auto& [n, v] : named)
            if (n == name)
                return v;
        return {};
    }
    bool Has(const std::string& name) const
    {
        for (const auto& [n, v] : named)
            if (n == name)
                return true;
        return false;
    }
};

// Every argument longer than "-" that begins with '-' takes the next argument as its value; the
// rest are positional. Names are not checked here, and each operation looks up only the ones it
// uses.
bool ParseOptions(int argc, char** argv, Options& o, std::string& why)
{
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 1 && a[0] == '-') {
            if (i + 1 >= argc) {
                why = a + " needs a value";
                return false;
            }
            o.named.push_back({a, argv[++i]});
        } else {
            o.positional.push_back(a);
        }
    }
    return true;
}

// The same strtol check as elsewhere: the text must not be empty, nothing may follow the number,
// and the value must lie in low..high.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// The librarian's timers on the terminal: deadlines that Run's loop fires.
class ToolTimer : public LibrarianTimer {
public:
    using Clock = std::chrono::steady_clock;
    // kProgress uses slot 0 and repeats with its period; every other id shares slot 1 and fires
    // once.
    bool Start(Id id, uint32_t ms) override
    {
        Slot& s = m_slots[id == kProgress ? 0 : 1];
        s.armed = true;
        s.periodMs = id == kProgress ? ms : 0;
        s.due = Clock::now() + std::chrono::milliseconds(ms);
        return true;
    }
    bool Kill(Id id) override
    {
        m_slots[id == kProgress ? 0 : 1].armed = false;
        return true;
    }
    // Fires what is due; the time to wait for the next one (at most 50 ms).
    int Fire(Librarian& librarian)
    {
        // Each slot is read against one reading of the clock, so both slots are judged at the same
        // moment.
        const auto now = Clock::now();
        for (int i = 0; i < 2; ++i) {
            Slot& s = m_slots[i];
            if (!s.armed || s.due > now)
                continue;
            // The slot is re-armed or disarmed before OnTimer runs, so a Start call from inside
            // OnTimer is kept. A repeating slot counts its next deadline from now, not from the
            // deadline it missed.
            s.armed = s.periodMs != 0;
            s.due = now + std::chrono::milliseconds(s.periodMs);
            librarian.OnTimer(i == 0 ? kProgress : kNextMessage);
        }
        // The wait is 50 ms, or less when an armed deadline comes sooner: progress due in 20 ms
        // gives 20. A deadline already past gives 0.
        int wait = 50;
        for (const Slot& s : m_slots)
            if (s.armed)
                wait = std::min<int>(
                    wait,
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(s.due - Clock::now()).count()));
        return std::max(wait, 0);
    }

private:
    struct Slot {
        bool armed = false;
        uint32_t periodMs = 0;
        Clock::time_point due;
    };
    // The two slots are indexed 0 and 1, matching the choice made in Start and Kill.
    Slot m_slots[2];
};

// The engine as the program configures it, with one output and, when
// given, one input.
struct ToolEngine {
    ToolSong song;
    Settings settings;
    ToolHost host;
    WakeLoop loop;
    // The transport is built from the members declared above it, and C++ constructs members in
    // declaration order, so those members must stay before it.
    ProgramTransport transport{song.messages, settings, song.song, host};

    bool Configure(const std::string& output, const std::string& input)
    {
        transport.SetWake(loop.Callback());
        if (!transport.Engine().EnsureLoaded())
            return false;
        const MidiLibrary& lib = *transport.Engine().Lib();
        // Each non-empty name must exist as a device of its kind, 0 for outputs and 1 for inputs;
        // an empty input is skipped, because the input is optional.
        for (const auto& [name, kind] : {std::pair{output, 0}, std::pair{input, 1}}) {
            if (!name.empty() && !HasDevice(lib, kind, name)) {
                std::fprintf(stderr, "kvtool sysex: no MIDI %s named '%s' (see kvtool devices)\n",
                             kind == 0 ? "output" : "input", name.c_str());
                return false;
            }
        }
        // The configuration names device 0 as the output's key, followed by ";" and the input's
        // key when an input is given.
        settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(output)));
        if (!input.empty())
            settings.config += ";" + std::to_string(uint32_t(DeviceKeyOf(input)));
        if (!transport.Setup().Configure(settings) || transport.Engine().OutputCount() == 0)
            return false;
        transport.ConnectAtStartUp();
        return true;
    }
    // Runs the librarian's timers until it is idle again, or until stop
    // says so (then stopping it with stopAction).
    template <typename Stop, typename Action>
    void Run(Librarian& librarian, ToolTimer& timer, Stop stop, Action stopAction)
    {
        while (!librarian.Idle()) {
            // An interrupt or the stop condition calls stopAction once and leaves the loop, even
            // if the librarian is not idle yet.
            if (Interrupted() || stop()) {
                stopAction();
                break;
            }
            // Sleeps until the next timer is due or the transport wakes the loop, then lets the
            // transport handle what woke it.
            loop.Wait(timer.Fire(librarian));
            transport.OnWake();
        }
    }
};

int Send(const Options& o)
{
    if (o.positional.size() != 1 || !o.Has("--port"))
        return Usage("send takes FILE.syx and --port P");
    long delay = 100;
    if (o.Has("--delay") && !ParseNumber(o.Get("--delay"), 0, 1000, delay))
        return Usage("--delay takes 0..1000 milliseconds, not '" + o.Get("--delay") + "'");
    const std::string path = o.positional[0];
    std::error_code error;
    // The block is sized to the file, with at least one byte; when the size cannot be read, one
    // byte is used and Load reports the problem.
    const auto size = std::filesystem::file_size(path, error);
    ToolEngine engine;
    std::vector<uint8_t> block(error ? 1 : std::max<size_t>(size, 1));
    SysExBuffer buffer(block.data(), block.size());
    // Load returns zero on success and otherwise a message number, which is shown with the path.
    if (int number = buffer.Load(path)) {
        engine.song.messages.ShowInfo(number, path);
        return kExitFailed;
    }
    if (!engine.Configure(o.Get("--port"), ""))
        return kExitFailed;
    BoundLibrarianEngine bound(engine.transport.Engine(), 0);
    ToolTimer timer;
    Librarian librarian(buffer, bound, timer, engine.song.messages,
                        SysExSettings{1, 0, int32_t(delay), "SYX"}, {});
    CatchInterrupt(true);
    const bool started = librarian.Send();
    // Only an interrupt stops a send early; otherwise Run waits until the librarian is idle.
    engine.Run(
        librarian, timer, [] { return false; }, [&] { librarian.StopSend(); });
    CatchInterrupt(false);
    std::printf("%s\n", librarian.Status().c_str());
    // Success is judged from the status text: a 2048-byte buffer must end as "2048 of 2048 bytes
    // sent".
    const bool all = librarian.Status() ==
                     std::to_string(buffer.Count()) + " of " + std::to_string(buffer.Count()) + " bytes sent";
    // Shown messages fail the run even when every byte went out.
    return started && all && engine.song.messages.shown().empty() ? kExitOk : kExitFailed;
}

int Receive(const Options& o)
{
    const std::string out = o.Get("-o");
    if (!o.positional.empty() || !o.Has("--in") || out.empty())
        return Usage("receive takes --in P and -o OUT.syx");
    if (o.Has("--request") && !o.Has("--port"))
        return Usage("--request needs --port P to send it on");
    long seconds = 10, sizeK = 64;
    if (o.Has("--seconds") && !ParseNumber(o.Get("--seconds"), 1, 24 * 3600, seconds))
        return Usage("--seconds takes a whole number of seconds, not '" + o.Get("--seconds") + "'");
    if (o.Has("--size") && !ParseNumber(o.Get("--size"), 1, 1024, sizeK))
        return Usage("--size takes 1..1024 kilobytes, not '" + o.Get("--size") + "'");
    // The request: a built-in title, else hexadecimal text.
    std::vector<SysExRequest> requests;
    if (o.Has("--request")) {
        const std::string text = o.Get("--request");
        // Every built-in request with exactly this title is used; the text is read as hexadecimal
        // only when no title matches.
        for (const SysExRequest& r : BuiltInSysExRequests())
            if (r.title == text)
                requests.push_back(r);
        if (requests.empty()) {
            const HexText hex = ReadHexText(text, kRequestBytesMax);
            // The hexadecimal text must be legal and not empty, must begin with F0, and is read up
            // to kRequestBytesMax bytes.
            if (hex.illegal || hex.bytes.empty() || hex.bytes[0] != 0xF0)
                return Usage("--request takes a request's title or its bytes in hexadecimal from F0, not '" +
                             text + "'");
            requests.push_back({"Request", hex.bytes});
        }
    }
    ToolEngine engine;
    std::string output = o.Get("--port");
    // Without --port the first output the engine lists is used; an empty list leaves the name
    // empty for Configure to handle.
    if (output.empty() && engine.transport.Engine().EnsureLoaded()) {
        // Without a request any output will do: the engine needs one.
        const std::vector<std::string> outputs = DeviceNames(*engine.transport.Engine().Lib(), 0);
        output = outputs.empty() ? "" : outputs[0];
    }
    if (!engine.Configure(output, o.Get("--in")))
        return kExitFailed;
    LibrarianBlock block(engine.transport.Engine());
    if (!block.Open(int32_t(sizeK), engine.song.messages))
        return kExitFailed;
    SysExBuffer buffer(block.Data(), block.Size());
    BoundLibrarianEngine bound(engine.transport.Engine(), block.Handle());
    ToolTimer timer;
    Librarian librarian(buffer, bound, timer, engine.song.messages,
                        SysExSettings{int32_t(sizeK), 0, 100, "SYX"}, requests);
    CatchInterrupt(true);
    // The argument is 1 only when a request was given; a start that fails releases the interrupt
    // handler before returning.
    if (!librarian.Receive(requests.empty() ? 0 : 1)) {
        CatchInterrupt(false);
        return kExitFailed;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    engine.Run(
        librarian, timer, [&] { return std::chrono::steady_clock::now() >= end; },
        [&] { librarian.StopReceive(); });
    CatchInterrupt(false);
    std::printf("%s\n", librarian.Status().c_str());
    FileOps ops;
    // The buffer is saved even after a timeout or an interrupt, so whatever arrived is kept.
    return librarian.Save(ops, out) ? kExitOk : kExitFailed;
}

int Filter(const Options& o)
{
    if (o.positional.size() != 2 || !o.named.empty())
        return Usage("filter takes IN.syx and OUT.syx");
    ConsoleMessages messages;
    std::error_code error;
    const auto size = std::filesystem::file_size(o.positional[0], error);
    // The block is sized as in Send: the file's size, with at least one byte.
    std::vector<uint8_t> block(error ? 1 : std::max<size_t>(size, 1));
    SysExBuffer buffer(block.data(), block.size());
    FileOps ops;
    int number = buffer.Load(o.positional[0]);
    if (number == 0) {
        buffer.Filter();
        number = buffer.Save(ops, o.positional[1]);
    }
    // A failed load or save shows its message number once; one message number is shown with the
    // output path, and all others with the input path.
    if (number != 0) {
        messages.ShowInfo(number, number == 279 ? o.positional[1] : o.positional[0]);
        return kExitFailed;
    }
    std::printf("%lu bytes in buffer\n", static_cast<unsigned long>(buffer.Count()));
    return kExitOk;
}

int Import(const Options& o)
{
    const std::string out = o.Get("-o");
    if (o.positional.size() != 2 || !o.Has("--track") || out.empty())
        return Usage("import takes SONG, FILE.syx, --track N and -o OUT.mid");
    long track = 0;
    // The upper bound is the last track slot; the song's own track count is checked once the song
    // is loaded.
    if (!ParseNumber(o.Get("--track"), 0, kMaxTracks - 1, track))
        return Usage("--track takes a track number, not '" + o.Get("--track") + "'");
    ToolSong s;
    if (!s.Load(o.positional[0]))
        return kExitFailed;
    Song& song = s.song;
    // The track after the last one is a new track, as in the program.
    if (track > song.trackCount)
        return Usage("the song has no track " + std::to_string(track));
    SysExImportTimes times;
    // --first and --interval each need time text that the song's own time reading accepts; a
    // negative result counts as invalid, and an option left out keeps the value from
    // SysExImportTimes.
    for (const auto& [name, field] :
         {std::pair{"--first", &times.first}, std::pair{"--interval", &times.interval}}) {
        if (!o.Has(name))
            continue;
        const int32_t t = IsTimeText(o.Get(name)) ? ParseToolTime(song, o.Get(name)) : -1;
        if (t < 0)
            return Usage(std::string(name) + " takes a time, not '" + o.Get(name) + "'");
        *field = t;
    }
    std::vector<uint8_t> bytes;
    if (!ReadSysExFile(song, o.positional[1], bytes))
        return kExitFailed;
    // A negative count means the import failed; the song is saved only after a count of zero or
    // more.
    const int32_t imported =
        ImportSysEx(song, int(track), std::move(bytes), times.first, times.Interval(song.timebase));
    if (imported < 0)
        return kExitFailed;
    if (!OnSaveDocument(s.files, out))
        return kExitFailed;
    std::printf("%d events imported\n", imported);
    return kExitOk;
}

}  // namespace

// --help prints the usage to standard output and exits with success. Otherwise all options are
// parsed before dispatch, so an option without a value fails for every operation, even an unknown
// one.
int RunSysEx(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--help") {
        std::printf("%s", kSysExUsage);
        return kExitOk;
    }
    if (argc < 2)
        return Usage("an operation is needed");
    Options o;
    std::string why;
    if (!ParseOptions(argc, argv, o, why))
        return Usage(why);
    const std::string op = argv[1];
    if (op == "send")
        return Send(o);
    if (op == "receive")
        return Receive(o);
    if (op == "filter")
        return Filter(o);
    if (op == "import")
        return Import(o);
    return Usage("unknown operation '" + op + "'");
}

}  // namespace kv::tool
