// kvtool sync-send: drives an output with MIDI clock or MIDI time code, as
// another sequencer or a time-code source would, for a synchronised run of
// the program (or of kvtool play) to follow.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <jack/jack.h>
#include <jack/transport.h>

#include "platform/syncsocket.h"
#include "tools/kvtool/jackbridge.h"
#include "transport/syncprotocol.h"

#include "settings/settings.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/syncfeed.h"
#include "tools/kvtool/toolrun.h"
#include "transport/programtransport.h"
#include "transport/wakeloop.h"

namespace kv::tool {

namespace {

constexpr const char* kSyncSendUsage =
    "Usage: kvtool sync-send clock --port P --bpm B [--spp N] [--jitter MS] --seconds S\n"
    "       kvtool sync-send mtc --port P --rate 24|25|30df|30 --start HH:MM:SS:FF --seconds S [--dropout "
    "MS]\n"
    "clock sends Start (or Song Position N and Continue), 24 clocks a quarter note, each moved by up to\n"
    "MS either way, and Stop; mtc sends quarter frames from the start time, none for MS from the middle.\n"
    "--out FILE.tsv writes the messages as a feed for kvtool play --feed instead of sending them.\n";

// Parses a decimal number with strtod and accepts it only when the text is not empty, nothing
// follows the number and it lies in low..high; "120" for --bpm 8..350 passes, and "nan" fails
// because its comparisons are false.
bool Number(const std::string& text, double low, double high, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && *value >= low && *value <= high;
}

// Writes one line per message after the header: its time in microseconds, port 0, and its bytes as
// two-digit uppercase hexadecimal separated by spaces, for example "1000\t0\tF8".
bool WriteFeed(const std::string& path, const std::vector<TimedMessage>& messages)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "kvtool sync-send: cannot write '%s'\n", path.c_str());
        return false;
    }
    std::fprintf(out, "usec\tport\tbytes\n");
    for (const TimedMessage& m : messages) {
        std::fprintf(out, "%lld\t0\t", static_cast<long long>(m.us));
        for (int i = 0; i < m.length; ++i)
            std::fprintf(out, i + 1 < m.length ? "%02X " : "%02X\n", m.bytes[i]);
    }
    // The result of fclose is checked because a buffered write error may surface only when the
    // file is closed.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "kvtool sync-send: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kvtool sync-send: %s\n%s", why.c_str(), kSyncSendUsage);
    return kExitUsage;
}

}  // namespace

int RunSyncSend(int argc, char** argv)
{
    // The mode must come first, because it decides which options below are allowed.
    if (argc < 2 || (std::string(argv[1]) != "clock" && std::string(argv[1]) != "mtc"))
        return Usage("clock or mtc first");
    const bool clock = std::string(argv[1]) == "clock";
    std::string port, bpm, spp, jitter, seconds, rate, start, dropout, outPath;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Each known option points at its string; one given twice keeps its last value.
        std::string* value = a == "--port"      ? &port
                             : a == "--bpm"     ? &bpm
                             : a == "--spp"     ? &spp
                             : a == "--jitter"  ? &jitter
                             : a == "--seconds" ? &seconds
                             : a == "--rate"    ? &rate
                             : a == "--start"   ? &start
                             : a == "--dropout" ? &dropout
                             : a == "--out"     ? &outPath
                                                : nullptr;
        // --port, --seconds and --out belong to both modes, and each mode rejects the options of
        // the other.
        bool ofMode = clock ? (a != "--rate" && a != "--start" && a != "--dropout")
                            : (a != "--bpm" && a != "--spp" && a != "--jitter");
        if (value == nullptr || !ofMode || i + 1 >= argc)
            return Usage("unexpected argument '" + a + "'");
        *value = argv[++i];
    }
    // p stays -1 when --spp is not given, and that value goes to MakeClock as the song position.
    double s = 0, b = 0, j = 0, p = -1, d = 0;
    // port.empty() == outPath.empty() holds when both or neither are given, so exactly one of
    // --port and --out is required.
    if (port.empty() == outPath.empty() || !Number(seconds, 0.001, 86400, &s))
        return Usage("--port or --out, and --seconds (up to a day), are needed");
    std::vector<TimedMessage> messages;
    if (clock) {
        if (!Number(bpm, 8, 350, &b) || (!jitter.empty() && !Number(jitter, 0, 1000, &j)) ||
            (!spp.empty() && !Number(spp, 0, 16383, &p)))
            return Usage("--bpm 8..350, --jitter 0..1000 ms, --spp 0..16383");
        messages = MakeClock(b, int32_t(p), j, s);
    } else {
        int rateCode = 0;
        uint32_t packed = 0;
        // The dropout is bounded by the length of the run in milliseconds: with --seconds 10 it
        // may be at most 10000.
        if (!ParseRate(rate, &rateCode) || !ParseTimeCode(start, rateCode, &packed) ||
            (!dropout.empty() && !Number(dropout, 0, s * 1000, &d)))
            return Usage("--rate 24|25|30df|30, --start HH:MM:SS:FF at that rate, --dropout within the run");
        messages = MakeTimeCode(rateCode, packed, s, d);
    }
    // A feed file needs no MIDI engine, so the run ends here without touching any device.
    if (!outPath.empty())
        return WriteFeed(outPath, messages) ? kExitOk : kExitFailed;

    Settings settings;
    // The configuration names device 0 as the output with the port's key, the same form ToolEngine
    // builds for the sysex commands.
    settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(port)));
    ToolHost host;
    WakeLoop loop;
    ToolSong song;
    ProgramTransport transport(song.messages, settings, song.song, host);
    transport.SetWake(loop.Callback());
    // The engine library must be loaded before device names can be checked against it.
    if (!transport.Engine().EnsureLoaded())
        return kExitFailed;
    const MidiLibrary& lib = *transport.Engine().Lib();
    if (!HasDevice(lib, 0, port)) {
        std::fprintf(stderr, "kvtool sync-send: no MIDI output named '%s' (see kvtool devices)\n",
                     port.c_str());
        return kExitFailed;
    }
    // An engine without SendBytesToPort cannot send single real-time bytes, and the sender depends
    // on it.
    if (lib.SendBytesToPort == nullptr) {
        std::fprintf(stderr, "kvtool sync-send: this MIDI engine sends no real-time messages\n");
        return kExitFailed;
    }
    // Zero outputs after configuring means the port was not opened, so nothing could be sent.
    if (!transport.Setup().Configure(settings) || transport.Engine().OutputCount() == 0)
        return kExitFailed;
    transport.ConnectAtStartUp();
    FeedSender sender;
    CatchInterrupt(true);
    // The first message is due 50 ms (50000 microseconds) ahead so the run does not begin already
    // late; a message counts as sent only when SendBytesToPort returns 1.
    sender.Start(std::move(messages), MonotonicUs() + 50000,
                 [&](const TimedMessage& m) { return lib.SendBytesToPort(0, m.bytes, m.length) == 1; });
    // Waiting at most 50 ms at a time keeps the transport serviced and lets an interrupt stop the
    // sender within that time.
    while (!sender.Done()) {
        loop.Wait(50);
        transport.OnWake();
        if (Interrupted())
            sender.Stop();
    }
    // Join waits for the sender to finish before its failure count is read and the interrupt
    // handler is released.
    sender.Join();
    CatchInterrupt(false);
    if (sender.Failed() > 0) {
        std::fprintf(stderr, "kvtool sync-send: %d messages could not be sent\n", sender.Failed());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace kv::tool

namespace kv::tool {

namespace {

constexpr const char* kSyncPartnerUsage =
    "Usage: kvtool sync-partner --start-at FORM:VALUE --play-from MS [--drift PPM] [--seconds S]\n"
    "Plays the external software's part for a program following it: connects, sets where master\n"
    "position 0 lies in the song (FORM 0..3 and 5: an SMPTE time HH:MM:SS:FF, 4: milliseconds), starts\n"
    "the run at master position MS half a second on, reports its position every second as a master\n"
    "clock running PPM parts per million fast would, and stops after S seconds (5).\n"
    "       kvtool sync-partner --jack [--seconds S]\n"
    "bridges JACK transport instead: its frame 0 is the song's start, and the song starts, locates\n"
    "and stops with it (and asks it to when the program's Play, Stop or position do), until\n"
    "interrupted or S seconds have passed.\n";

int PartnerUsage(const std::string& why)
{
    std::fprintf(stderr, "kvtool sync-partner: %s\n%s", why.c_str(), kSyncPartnerUsage);
    return kExitUsage;
}

// The low 32 bits of the monotonic clock in milliseconds; the value wraps, so differences are
// taken in uint32 arithmetic, as the report loop below does.
int32_t SystemMs()
{
    return int32_t(uint32_t(MonotonicUs() / 1000));
}

}  // namespace

// The partner for a JACK transport master.
int BridgeJack(double seconds)
{
    jack_status_t status;
    // JackNoStartServer makes the call fail instead of starting a server when none is running.
    jack_client_t* client = jack_client_open("kvtool-sync-partner", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "kvtool sync-partner: no JACK server is running\n");
        return kExitFailed;
    }
    // The program may be starting at the same moment: it is given five
    // seconds to listen, as the other partner gives it.
    std::unique_ptr<SyncChannel> channel;
    // 100 tries 50 ms apart give the five seconds.
    for (int i = 0; i < 100 && !channel; ++i) {
        channel = ConnectSyncSocket(SyncSocketPath());
        if (!channel)
            usleep(50000);
    }
    if (!channel) {
        std::fprintf(stderr, "kvtool sync-partner: no program listens on %s\n", SyncSocketPath().c_str());
        jack_client_close(client);
        return kExitFailed;
    }
    // The program's wishes go to the transport; the bridge then reports
    // what the transport did.
    channel->SetHandler([client](const SyncRecord& r) -> int32_t {
        jack_position_t pos;
        // The transport is queried first because its frame rate turns a position in milliseconds
        // into frames: 1500 ms at 48000 Hz locates to frame 72000. A negative position is ignored.
        jack_transport_query(client, &pos);
        if (r.message == kSyncRemoteStart)
            jack_transport_start(client);
        else if (r.message == kSyncRemoteStop)
            jack_transport_stop(client);
        else if (r.message == kSyncSetElapsedPos && r.lParam >= 0)
            jack_transport_locate(client, jack_nframes_t(int64_t{r.lParam} * pos.frame_rate / 1000));
        // Every request gets the answer 1, whether or not the transport acted on it.
        return 1;
    });
    JackBridge bridge;
    CatchInterrupt(true);
    // seconds 0 means no time limit: the bridge runs until interrupted or until the program closes
    // the channel.
    const int64_t endUs = seconds > 0 ? MonotonicUs() + int64_t(seconds * 1e6) : INT64_MAX;
    int result = kExitOk;
    while (!Interrupted() && MonotonicUs() < endUs && channel->Open()) {
        jack_position_t pos;
        const bool rolling = jack_transport_query(client, &pos) == JackTransportRolling;
        // The bridge turns the transport's state and the system time into the messages to send;
        // only a zero answer to Connect counts as a failure.
        for (const BridgeMessage& m : bridge.Update({rolling, pos.frame, pos.frame_rate}, SystemMs())) {
            const int32_t answer = channel->Send(uint8_t(m.message), m.wParam, m.lParam);
            if (answer == 0 && m.message == kSyncConnect) {
                std::fprintf(stderr, "kvtool sync-partner: the program refused the connection\n");
                result = kExitFailed;
            }
        }
        // The whole batch is sent before a refused connection ends the loop.
        if (result != kExitOk)
            break;
        // Poll lets the program's requests reach the handler above.
        channel->Poll();
        usleep(10000);
    }
    CatchInterrupt(false);
    // Close is sent only while the channel is still open, so a program that has already gone gets
    // nothing.
    if (channel->Open())
        channel->Send(kSyncClose, 0, 0, 50);
    jack_client_close(client);
    return result;
}

// With --jack only "--jack" alone or "--jack --seconds S" is accepted; any other form prints the
// usage.
int RunSyncPartner(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--jack") {
        double s = 0;
        if (argc == 4 && std::string(argv[2]) == "--seconds" && Number(argv[3], 0.1, 86400 * 365, &s))
            return BridgeJack(s);
        if (argc == 2)
            return BridgeJack(0);
        return PartnerUsage("--jack takes only --seconds");
    }
    // seconds starts as "5", so a run without --seconds lasts five seconds.
    std::string startAt, playFrom, drift, seconds = "5";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string* value = a == "--start-at"    ? &startAt
                             : a == "--play-from" ? &playFrom
                             : a == "--drift"     ? &drift
                             : a == "--seconds"   ? &seconds
                                                  : nullptr;
        if (value == nullptr || i + 1 >= argc)
            return PartnerUsage("unexpected argument '" + a + "'");
        *value = argv[++i];
    }
    double from = 0, ppm = 0, s = 0;
    const size_t colon = startAt.find(':');
    if (colon == std::string::npos || !Number(playFrom, 0, INT32_MAX, &from) ||
        (!drift.empty() && !Number(drift, -100000, 100000, &ppm)) || !Number(seconds, 0.1, 86400, &s))
        return PartnerUsage("--start-at FORM:VALUE and --play-from MS are needed");
    double formNumber = -1;
    // FORM is read as a number in 0..5 and truncated to an int below.
    if (!Number(startAt.substr(0, colon), 0, 5, &formNumber))
        return PartnerUsage("FORM is 0..5");
    const int32_t form = int32_t(formNumber);
    const std::string valueText = startAt.substr(colon + 1);
    int32_t value = 0;
    double ms = 0;
    uint32_t packed = 0;
    // Maps each form to the rate code ParseTimeCode reads: forms 0..3 use rates 0..3, form 5 uses
    // rate 0, and form 4 is not a time code.
    const int kFormRate[6] = {0, 1, 2, 3, 0, 0};
    if (form == 4 && Number(valueText, INT32_MIN, INT32_MAX, &ms))
        value = int32_t(ms);
    else if (form != 4 && ParseTimeCode(valueText, kFormRate[form], &packed))
        value = int32_t(packed & ~(3u << 29));  // the form gives the rate
    else
        return PartnerUsage("VALUE is milliseconds for form 4, else HH:MM:SS:FF");

    // The same five-second wait as the JACK bridge, for a program that is still starting.
    std::unique_ptr<SyncChannel> channel;
    for (int i = 0; i < 100 && !channel; ++i) {
        channel = ConnectSyncSocket(SyncSocketPath());
        if (!channel)
            usleep(50000);
    }
    if (!channel) {
        std::fprintf(stderr, "kvtool sync-partner: no program listens on %s\n", SyncSocketPath().c_str());
        return kExitFailed;
    }
    // The program's requests are granted: it will see the run through.
    channel->SetHandler([](const SyncRecord&) { return 1; });
    // Sends one record and treats any nonzero answer as granted; a refusal prints which step it
    // was and makes the caller stop.
    auto step = [&](const char* what, int32_t message, int32_t w, int32_t l) {
        if (channel->Send(uint8_t(message), w, l) != 0)
            return true;
        std::fprintf(stderr, "kvtool sync-partner: %s was refused\n", what);
        return false;
    };
    const int32_t master = int32_t(from);
    // The order is Connect, Start At, Setup Play, and then Start Play below; the run stops at the
    // first refusal.
    if (!step("Connect", kSyncConnect, 0, 0) || !step("Start At", kSyncStartAt, form, value) ||
        !step("Setup Play", kSyncSetupPlay, 0, master))
        return kExitFailed;
    // The start lies half a second ahead in system time, and Start Play carries it with the master
    // position.
    const int32_t w0 = SystemMs() + 500;
    if (!step("Start Play", kSyncStartPlay, w0, master))
        return kExitFailed;
    const int64_t endUs = MonotonicUs() + int64_t(s * 1e6);
    // The first report comes one second in; adding a second each time keeps the reports on a fixed
    // grid, so a late loop pass does not delay the ones after it.
    int64_t nextReportUs = MonotonicUs() + 1000000;
    while (MonotonicUs() < endUs && channel->Open()) {
        channel->Poll();
        if (MonotonicUs() >= nextReportUs) {
            nextReportUs += 1000000;
            const int32_t w = SystemMs();
            // The master's clock runs ppm fast against the system's.
            const double elapsed = double(int32_t(uint32_t(w) - uint32_t(w0)));
            if (!step("Elapsed Pos", kSyncElapsedPos, w,
                      master + int32_t(std::llround(elapsed * (1 + ppm / 1e6)))))
                return kExitFailed;
        }
        usleep(10000);
    }
    // Stop and Close are each sent only while the channel is still open.
    if (channel->Open())
        channel->Send(kSyncStop, 0, 0);  // the song may have ended already: any answer
    if (channel->Open())
        channel->Send(kSyncClose, 0, 0, 50);
    return kExitOk;
}

}  // namespace kv::tool
