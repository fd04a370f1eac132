// kvtool play: plays a song file through the program's own transport (the
// same packing, mute filtering, count-in, chase, reset at stop and rewind as
// the main window's Play), headless, to a named output or into the engine's
// capture port.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/alsawaveoutput.h"
#include "platform/syncsocket.h"
#include "platform/virtualwaveoutput.h"
#include "settings/settings.h"
#include "song/mapbuild.h"
#include "song/timetext.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/cmd_song.h"
#include "tools/kvtool/command.h"
#include "tools/kvtool/syncfeed.h"
#include "tools/kvtool/toolrun.h"
#include "tools/kvtool/tooltime.h"
#include "transport/notificationdispatcher.h"
#include "transport/programtransport.h"
#include "transport/synccontrol.h"
#include "transport/wakeloop.h"

namespace kv::tool {

namespace {

// The capture port receives the output of --capture. A fed message goes out on the loopback output
// and arrives on the loopback input, which then serves as the sync input.
constexpr const char* kCapturePort = "Kelvane Capture";
constexpr const char* kLoopbackOut = "Kelvane Loopback Out";
constexpr const char* kLoopbackIn = "Kelvane Loopback In";
constexpr const char* kPlayUsage =
    "Usage: kvtool play FILE [--port NAME] [--from TIME] [--to TIME] [--capture OUT.tsv]\n"
    "         [--wave-capture OUT.tsv] [--wave-device virtual|virtual-single|alsa:PCM] [--wave-cutoff "
    "on|off]\n"
    "         [--sync internal|clock|mtc|software] [--sync-in PORT] [--wait-start] [--spp] [--freewheel]\n"
    "         [--feed IN.tsv [--simulated]] [--send-clock]\n"
    "TIME is a time as typed in the program (\"5.2:000\", \"12:000\"), measure:beat:tick\n"
    "(\"5:2:000\") or plain ticks.\n"
    "--capture plays into the engine's capture port and writes one line per message sent:\n"
    "microseconds after the first message, output port, bytes in hexadecimal.\n"
    "--sync follows a clock source from the synchronisation input PORT; --feed sends IN.tsv (the\n"
    "capture's format) through the loopback into it, and feed and capture times then count from\n"
    "the moment the run is prepared. The run's states go to standard output, one a line:\n"
    "waiting, locked<TAB>HH:MM:SS:FF, started<TAB>TICK, stopped.\n"
    "--send-clock sends MIDI clock, Start, Continue, Stop and Song Position on the output.\n"
    "--simulated runs the fed run on the engine's simulated time: the same result on any machine,\n"
    "as fast as it goes.\n"
    "The song's waves play on --wave-device virtual|virtual-single|alsa:PCM (ALSA's default PCM when\n"
    "not given); --wave-cutoff on|off cuts a playing wave off when another must play (on when not\n"
    "given); --wave-capture OUT.tsv (on the virtual device unless another is given) writes one line per\n"
    "wave started: wave, start and stop in microseconds on the clock of --capture.\n";

// The run's states as they change, for a script to follow.
class StateLines : public EngineNotificationSink {
public:
    void OnEngineNotification(const MidiLibMessage& m) override
    {
        // Only the lock message is handled here, and the subscription in RunPlay asks for that
        // message alone. Its lParam is shown as HH:MM:SS:FF.
        if (m.message == ML_SMPTE_LOCKED)
            Line("locked\t" + FormatTimeCode(uint32_t(m.lParam)));
    }
    static void Line(const std::string& text)
    {
        std::printf("%s\n", text.c_str());
        // Each line is flushed so that a script reading through a pipe sees each state when it
        // happens, not when the tool exits.
        std::fflush(stdout);
    }
};

// The status bar's message line (wave messages, engine trouble) on
// standard error.
class PlayHost : public ToolHost {
public:
    void StatusMessage(const std::string& text) override
    {
        // An empty text prints nothing.
        if (!text.empty())
            std::fprintf(stderr, "kvtool play: %s\n", text.c_str());
    }
};

// One line per wave started, on the capture's clock: zeroUs is the time
// the capture counts from.
bool WriteWaveCapture(const WaveOutputDevice& device, const std::string& path, int64_t zeroUs)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "kvtool play: cannot write '%s'\n", path.c_str());
        return false;
    }
    std::fprintf(out, "wave\tstart\tstop\n");
    for (const WavePlayed& w : device.Played())
        std::fprintf(out, "%d\t%lld\t%lld\n", w.wave, static_cast<long long>(w.startUs - zeroUs),
                     w.stopUs < 0 ? -1LL : static_cast<long long>(w.stopUs - zeroUs));
    // Buffered write errors may only show when the file is closed, so fclose is checked as well.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "kvtool play: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

// The time the capture's lines count from: the zero given, else the first
// captured message.
int64_t CaptureZero(const MidiLibrary& lib, int64_t zeroUs)
{
    MidiLibCaptureRecord r{};
    // A non-zero zero is returned as given. The first record's time is used only when the engine
    // has capture functions and a record can be read; otherwise the result is 0.
    if (zeroUs != 0 || !lib.CaptureCount || lib.CaptureCount() == 0 || !lib.CaptureRead(0, &r))
        return zeroUs;
    return r.timeUs;
}

// Following external software: the run is the partner's to start and stop;
// this waits for it on the program's socket.
int FollowSoftware(ProgramTransport& transport, WakeLoop& loop, const MidiLibrary& lib,
                   const std::string& capture, std::FILE* captureFile)
{
    if (!transport.ListenForPartners(SyncSocketPath())) {
        std::fprintf(stderr, "kvtool play: cannot listen on %s (is another program following there?)\n",
                     SyncSocketPath().c_str());
        // The caller has released the file to this function, so every exit path here must close it
        // or pass it to WriteCapture.
        if (captureFile)
            std::fclose(captureFile);
        return kExitFailed;
    }
    CatchInterrupt(true);
    StateLines::Line("waiting");
    bool started = false, played = false;
    // A minute for a partner to come; then the run lasts as long as it says.
    const int64_t giveUpUs = MonotonicUs() + 60 * 1000000LL;
    // The loop ends on an interrupt, when a minute passes with nothing played, or at the first
    // stop after the partner played.
    while (!Interrupted() && (played || MonotonicUs() < giveUpUs)) {
        // Partner messages are polled first, then the wake-ups are taken and idle work is done,
        // once each pass.
        transport.PartnerServer().Poll();
        loop.Wait(5);
        transport.OnWake();
        transport.OnIdle();
        played = played || transport.IsPlaying();
        // "started" is printed once, and only after the engine reports a start tick of 0 or more.
        if (!started && transport.IsPlaying() && lib.GetValue(kValStartTick) >= 0) {
            started = true;
            StateLines::Line("started\t" + std::to_string(lib.GetValue(kValStartTick)));
        }
        if (played && !transport.IsPlaying())
            break;
    }
    // An interrupt while playing stops the run here and waits up to 5000 for the stop.
    if (transport.IsPlaying()) {
        transport.OnCommand(kCmdStop);
        RunUntilStopped(transport, loop, 5000);
    }
    CatchInterrupt(false);
    StateLines::Line("stopped");
    // The capture is written even when nothing played, though the exit is then a failure.
    if (captureFile && !WriteCapture(lib, captureFile, capture, 0, "play"))
        return kExitFailed;
    if (!played) {
        std::fprintf(stderr, "kvtool play: no external software started the song\n");
        return kExitFailed;
    }
    return kExitOk;
}

// The run on simulated time: a millisecond at a time, each fed message sent
// at its exact time, the wake-ups taken after each step.
template <class Send, class StopWanted>
bool RunSimulated(ProgramTransport& transport, const MidiLibrary& lib, const std::vector<TimedMessage>& feed,
                  int64_t zeroUs, Send send, StopWanted stopWanted)
{
    // Twenty-four hours of simulated time bounds a run that never stops.
    constexpr int64_t kLongestSimulatedUs = 24LL * 3600 * 1000000;
    size_t next = 0;
    int64_t nowUs = zeroUs;
    bool stopAsked = false;
    while (transport.IsPlaying() && nowUs - zeroUs < kLongestSimulatedUs) {
        int64_t stepUs = 1000;
        if (next < feed.size())
            stepUs = std::clamp<int64_t>(zeroUs + feed[next].us - nowUs, 0, 1000);
        lib.AdvanceTime(uint32_t(stepUs));
        nowUs += stepUs;
        // Every message due by nowUs is sent. AdvanceTime(0) after each lets the engine take it in
        // before the next one.
        while (next < feed.size() && zeroUs + feed[next].us <= nowUs) {
            send(feed[next++]);
            lib.AdvanceTime(0);
        }
        transport.OnWake();
        transport.OnIdle();
        // A stop is asked only once; the loop then runs until the transport has stopped.
        if (stopWanted(nowUs, next == feed.size()) && !stopAsked) {
            transport.OnCommand(kCmdStop);
            stopAsked = true;
        }
    }
    // False when the 24-hour bound ran out while still playing.
    return !transport.IsPlaying();
}

}  // namespace

int RunPlay(int argc, char** argv)
{
    std::string path, port, fromText, toText, capture, sync, syncIn, feed, waveCapture, waveDevice,
        waveCutOff;
    bool waitStart = false, spp = false, freewheel = false, simulated = false, sendClock = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::printf("%s", kPlayUsage);
            return kExitOk;
        }
        std::string* value = a == "--port"           ? &port
                             : a == "--from"         ? &fromText
                             : a == "--to"           ? &toText
                             : a == "--capture"      ? &capture
                             : a == "--sync"         ? &sync
                             : a == "--sync-in"      ? &syncIn
                             : a == "--feed"         ? &feed
                             : a == "--wave-capture" ? &waveCapture
                             : a == "--wave-device"  ? &waveDevice
                             : a == "--wave-cutoff"  ? &waveCutOff
                                                     : nullptr;
        // A value option at the end of the command line has no value. It falls through to the last
        // branch and ends in usage.
        if (value != nullptr && i + 1 < argc) {
            *value = argv[++i];
        } else if (a == "--send-clock") {
            sendClock = true;
        } else if (a == "--wait-start" || a == "--spp" || a == "--freewheel" || a == "--simulated") {
            (a == "--wait-start"  ? waitStart
             : a == "--spp"       ? spp
             : a == "--freewheel" ? freewheel
                                  : simulated) = true;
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
    // The default output is the built-in synth, or the capture port when --capture is given.
    if (port.empty())
        port = capture.empty() ? kBuiltInSynthName : kCapturePort;
    const char* kModes[] = {"internal", "clock", "mtc", "software"};
    // No --sync means mode 0 (internal). A name not found in kModes leaves -1. Mode 3 is software.
    int32_t mode = sync.empty() ? 0 : -1;
    for (int32_t m = 0; m < 4; ++m)
        if (sync == kModes[m])
            mode = m;
    if (mode < 0) {
        std::fprintf(stderr, "kvtool play: --sync takes internal, clock, mtc or software\n");
        return kExitUsage;
    }
    if (!feed.empty() && !syncIn.empty() && syncIn != kLoopbackIn) {
        std::fprintf(stderr, "kvtool play: --feed arrives on '%s', not '%s'\n", kLoopbackIn, syncIn.c_str());
        return kExitUsage;
    }
    if (simulated && feed.empty()) {
        std::fprintf(stderr, "kvtool play: --simulated needs --feed\n");
        return kExitUsage;
    }
    if (!waveCutOff.empty() && waveCutOff != "on" && waveCutOff != "off") {
        std::fprintf(stderr, "kvtool play: --wave-cutoff takes on or off\n");
        return kExitUsage;
    }
    // The default device is ALSA's default PCM, or the virtual device when a wave capture is
    // wanted. "alsa:" with no PCM (size 5) is rejected.
    if (waveDevice.empty())
        waveDevice = waveCapture.empty() ? "alsa:default" : "virtual";
    if (waveDevice != "virtual" && waveDevice != "virtual-single" &&
        (waveDevice.rfind("alsa:", 0) != 0 || waveDevice.size() == 5)) {
        std::fprintf(stderr, "kvtool play: --wave-device takes virtual, virtual-single or alsa:PCM\n");
        return kExitUsage;
    }
    // Feeding always arrives on the loopback input, so that input becomes the sync input.
    if (!feed.empty())
        syncIn = kLoopbackIn;
    std::vector<TimedMessage> feedMessages;
    if (!feed.empty()) {
        std::string error;
        if (!ReadFeed(feed, &feedMessages, &error)) {
            std::fprintf(stderr, "kvtool play: %s\n", error.c_str());
            return kExitFailed;
        }
    }

    ToolSong s;
    if (!s.Load(path))
        return kExitFailed;
    // from 0 starts at the beginning. A to of 0 means no end, since stopWanted tests to > 0.
    const int32_t from = fromText.empty() ? 0 : ParseToolTime(s.song, fromText);
    const int32_t to = toText.empty() ? 0 : ParseToolTime(s.song, toText);

    Settings settings;
    // The form is "D", the sync input's key (0 for none), then the output keys. Without sync or
    // feed this gives "D0,<key of port>". A feed adds the loopback output as the second output.
    settings.config = "D" +
                      (syncIn.empty() ? std::string("0") : std::to_string(uint32_t(DeviceKeyOf(syncIn)))) +
                      "," + std::to_string(uint32_t(DeviceKeyOf(port)));
    if (!feed.empty())
        settings.config += "," + std::to_string(uint32_t(DeviceKeyOf(kLoopbackOut)));
    if (!sync.empty()) {
        // The sync settings are touched only with --sync. --wait-start can turn realTime on but
        // never off.
        ApplySyncMode(settings, mode);
        settings.realTime = settings.realTime || waitStart;
        settings.useSPP = spp;
        settings.freeWhl = freewheel;
    }
    if (sendClock)
        settings.sendClk = settings.sendRT = settings.sendSPP = true;
    // Cut-off is on unless --wave-cutoff off is given.
    settings.waveCutOff = waveCutOff != "off";
    // The wave output outlives the transport, whose wave player closes its
    // waves on the way out. The virtual one keeps the engine's time: real
    // time is the same monotonic clock, simulated time the engine's own.
    const MidiLibrary* engine = nullptr;
    std::unique_ptr<WaveOutputDevice> waveOutput;
    if (waveDevice.rfind("alsa:", 0) == 0)
        waveOutput = std::make_unique<AlsaWaveOutput>(waveDevice.substr(5), MonotonicUs);
    else
        waveOutput = std::make_unique<VirtualWaveOutput>(
            [&engine, simulated] {
                // engine is captured by reference and stays null until the engine is loaded below.
                // Until then, or without --simulated, the clock is MonotonicUs. Engine
                // milliseconds are turned into microseconds.
                return simulated && engine ? int64_t{engine->GetValue(kValEngineMs)} * 1000 : MonotonicUs();
            },
            waveDevice == "virtual-single");
    PlayHost host;
    WakeLoop loop;
    ProgramTransport transport(s.messages, settings, s.song, host);
    transport.SetWake(loop.Callback());
    if (!transport.Engine().EnsureLoaded())
        return kExitFailed;
    const MidiLibrary& lib = *transport.Engine().Lib();
    engine = &lib;
    transport.Waves().SetDevice(waveOutput.get());
    // Device lists are searched with 0 for outputs and 1 for inputs.
    if (!HasDevice(lib, 0, port)) {
        std::fprintf(stderr, "kvtool play: no MIDI output named '%s' (see kvtool devices)\n", port.c_str());
        return kExitFailed;
    }
    if (!syncIn.empty() && !HasDevice(lib, 1, syncIn)) {
        std::fprintf(stderr, "kvtool play: no MIDI input named '%s' (see kvtool devices)\n", syncIn.c_str());
        return kExitFailed;
    }
    if (!feed.empty() && (lib.SendBytesToPort == nullptr || !HasDevice(lib, 0, kLoopbackOut))) {
        std::fprintf(stderr, "kvtool play: this MIDI engine has no loopback to feed\n");
        return kExitFailed;
    }
    if (!capture.empty() && (!lib.CaptureCount || !lib.CaptureRead || !lib.CaptureClear)) {
        std::fprintf(stderr, "kvtool play: this MIDI engine keeps no capture\n");
        return kExitFailed;
    }
    // Configure must succeed and open at least one output.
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
    if (simulated) {
        if (lib.SimulateTime == nullptr || lib.AdvanceTime == nullptr) {
            std::fprintf(stderr, "kvtool play: this MIDI engine has no simulated time\n");
            return kExitFailed;
        }
        // Simulated time is switched on before connecting and before zeroUs is read from the
        // engine's clock.
        lib.SimulateTime(1);
    }
    transport.ConnectAtStartUp();
    if (!capture.empty())
        lib.CaptureClear();

    StateLines states;
    // states is declared before the subscription, so it is destroyed after it.
    NotificationSubscription subscription(transport.Notifications(),
                                          transport.Notifications().Subscribe(states, {ML_SMPTE_LOCKED}));
    // Play starts from the host's position, the parsed --from tick.
    host.SetPosition(from);
    if (mode == 3)
        return FollowSoftware(transport, loop, lib, capture, captureFile.release());
    CatchInterrupt(true);
    // The zero of feed and capture times.
    const int64_t zeroUs = simulated ? int64_t{lib.GetValue(kValEngineMs)} * 1000 : MonotonicUs();
    FeedSender sender;
    transport.OnCommand(kCmdPlay);
    if (!transport.IsPlaying()) {
        // The transport has said why (a timebase the engine cannot play,
        // a track it refused, no connection).
        CatchInterrupt(false);
        return kExitFailed;
    }
    bool started = false;
    if (settings.syncMode != 0 || settings.realTime)
        StateLines::Line("waiting");
    // Output port 1 is the loopback output, the second output in the configuration string. A send
    // counts as done when the engine returns 1.
    auto send = [&](const TimedMessage& m) { return lib.SendBytesToPort(1, m.bytes, m.length) == 1; };
    // In real time the FeedSender sends the feed. In simulated time RunSimulated sends each
    // message itself, so the sender is never started.
    if (!feed.empty() && !simulated)
        sender.Start(feedMessages, zeroUs, send);
    // A followed run with nothing more to follow ends a second after the
    // feed's last message.
    const int64_t feedEndUs = zeroUs + (feedMessages.empty() ? 0 : feedMessages.back().us) + 1000000;
    // A week: a run that long has hung.
    constexpr int64_t kLongestRunMs = 7LL * 24 * 3600 * 1000;
    auto stopWanted = [&](int64_t nowUs, bool fed) {
        if (!started && lib.GetValue(kValStartTick) >= 0) {
            started = true;
            StateLines::Line("started\t" + std::to_string(lib.GetValue(kValStartTick)));
        }
        // A stop is wanted on an interrupt, when the song reaches the to tick, or once the whole
        // feed is sent and feedEndUs has passed.
        return Interrupted() || (to > 0 && lib.GetValue(kValSongTicks) >= to) ||
               (!feed.empty() && fed && nowUs > feedEndUs);
    };
    const bool stopped = simulated ? RunSimulated(transport, lib, feedMessages, zeroUs, send, stopWanted)
                                   : RunUntilStopped(transport, loop, kLongestRunMs, [&] {
                                         return stopWanted(MonotonicUs(), sender.Done());
                                     });
    // The sender is stopped and joined before the capture is read, in both modes.
    sender.Stop();
    sender.Join();
    CatchInterrupt(false);
    StateLines::Line("stopped");
    if (!stopped) {
        std::fprintf(stderr, "kvtool play: the run did not end\n");
        return kExitFailed;
    }
    // Without --capture, wave times count from zeroUs. With --capture, they count from zeroUs when
    // a feed was given, and from the first captured message without one.
    const int64_t captureZero = capture.empty() ? zeroUs : CaptureZero(lib, feed.empty() ? 0 : zeroUs);
    // WriteCapture gets the same zero argument CaptureZero was given, so the wave and message
    // files share one clock.
    if (captureFile && !WriteCapture(lib, captureFile.release(), capture, feed.empty() ? 0 : zeroUs, "play"))
        return kExitFailed;
    if (!waveCapture.empty() && !WriteWaveCapture(*waveOutput, waveCapture, captureZero))
        return kExitFailed;
    return kExitOk;
}

}  // namespace kv::tool
