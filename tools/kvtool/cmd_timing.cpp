// kvtool timing: plays a dense generated song into the engine's capture port
// and reports how far each message was from its ideal time.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "song/streamwriter.h"
#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/command.h"
#include "transport/midilibrary.h"

namespace kv::tool {

namespace {

// The exports a run needs, bound by ordinal as the program binds them.
struct PlayCalls {
    // Each member holds one engine export bound by its ordinal. Complete() treats a null member as
    // an export the library lacks.
    MidiLibInitFn init;
    MidiLibConnectFn connect;
    MidiLibGetErrorFn getError;
    MidiLibSetOptionFn setOption;
    MidiLibSetFlagFn setFlag;
    MidiLibSetTimebaseFn setTimebase;
    MidiLibAllocTracksFn allocTracks;
    MidiLibAddTrackFn addTrack;
    MidiLibTrackCommandFn trackCommand;
    MidiLibGoFn go;
    MidiLibStopFn stop;
    MidiLibGetMessageFn getMessage;
    MidiLibGetValueFn getValue;
    MidiLibReleaseTracksFn releaseTracks;
    MidiLibGetDeviceCountFn deviceCount;
    MidiLibGetDeviceNameFn deviceName;
    MidiLibCaptureCountFn captureCount;
    MidiLibCaptureReadFn captureRead;
    MidiLibCaptureClearFn captureClear;
    MidiLibGetDeviceErrorTextFn deviceError;

    // Binds every member once from the loaded engine library. No export is called here, so the
    // bindings can be checked with Complete() first.
    explicit PlayCalls(const EngineLibrary& e)
        : init(e.Bind<kOrdInit>()),
          connect(e.Bind<kOrdConnect>()),
          getError(e.Bind<kOrdGetError>()),
          setOption(e.Bind<kOrdSetOption>()),
          setFlag(e.Bind<kOrdSetFlag>()),
          setTimebase(e.Bind<kOrdSetTimebase>()),
          allocTracks(e.Bind<kOrdAllocTracks>()),
          addTrack(e.Bind<kOrdAddTrack>()),
          trackCommand(e.Bind<kOrdTrackCommand>()),
          go(e.Bind<kOrdGo>()),
          stop(e.Bind<kOrdStop>()),
          getMessage(e.Bind<kOrdGetMessage>()),
          getValue(e.Bind<kOrdGetValue>()),
          releaseTracks(e.Bind<kOrdReleaseTracks>()),
          deviceCount(e.Bind<kOrdGetDeviceCount>()),
          deviceName(e.Bind<kOrdGetDeviceName>()),
          captureCount(e.Bind<kOrdCaptureCount>()),
          captureRead(e.Bind<kOrdCaptureRead>()),
          captureClear(e.Bind<kOrdCaptureClear>()),
          deviceError(e.Bind<kOrdGetDeviceErrorText>())
    {
    }
    // All bindings are required except deviceError, which OpenPort tests before calling it.
    bool Complete() const
    {
        return init && connect && getError && setOption && setFlag && setTimebase && allocTracks &&
               addTrack && trackCommand && go && stop && getMessage && getValue && releaseTracks &&
               deviceCount && deviceName && captureCount && captureRead && captureClear;
    }
    void Report(const char* what) const
    {
        char text[128] = "";
        // The buffer starts empty, so the line still prints with an empty text when the engine
        // writes none back.
        int32_t code = getError(text, sizeof text);
        std::fprintf(stderr, "kvtool: %s failed: error %d: %s\n", what, code, text);
    }
};

// Configures the named output as port 0 and connects without a window.
bool OpenPort(const PlayCalls& calls, const std::string& port)
{
    bool found = false;
    // Scans list 0 by exact name and stops at the first match; deviceCount is called again on
    // every pass.
    for (int32_t i = 0; i < calls.deviceCount(0) && !found; ++i) {
        char name[32] = "";
        calls.deviceName(0, i, name, sizeof name);
        found = port == name;
    }
    if (!found) {
        std::fprintf(stderr, "kvtool: no MIDI output named '%s' (see kvtool devices)\n", port.c_str());
        return false;
    }
    // The port's key is cast to uint32_t so it prints as an unsigned decimal after the "D0,"
    // prefix.
    std::string config = "D0," + std::to_string(static_cast<uint32_t>(DeviceKeyOf(port)));
    if (!calls.init(config.c_str())) {
        calls.Report("configuring the engine");
        // The device's own account of why it did not open.
        char text[256] = "";
        if (calls.deviceError && calls.deviceError(text, sizeof text))
            std::fprintf(stderr, "%s\n", text);
        return false;
    }
    if (!calls.connect(0)) {
        calls.Report("connecting to the engine");
        return false;
    }
    return true;
}

// Takes notifications until the run stops; false when it has not stopped
// after timeoutMs.
bool WaitForStop(const PlayCalls& calls, int64_t timeoutMs)
{
    // Polls every 5 ms. waited counts only the sleeps, not the time spent draining messages, so
    // the real wait can run past timeoutMs. Messages queued after ML_STOPPED are left unread.
    for (int64_t waited = 0; waited < timeoutMs; waited += 5) {
        MidiLibMessage m;
        while (calls.getMessage(&m))
            if (m.message == ML_STOPPED)
                return true;
        usleep(5000);
    }
    return false;
}

// --- the dense song of kvtool timing

constexpr int32_t kTimebase = 480;

// One event of the song. order is an insertion counter that breaks ties within a tick and track. A
// tempo event has message 0 and tempo in microseconds per quarter note, the unit Expected divides
// by kTimebase.
struct Timed {
    int64_t tick;
    int track;
    int order;
    uint32_t message;  // status | data1 << 8 | data2 << 16; 0 for a tempo
    uint32_t tempo;
};

class DenseSong {
public:
    // Adds whole bars of 4 × 480 = 1920 ticks until the summed bar lengths reach the requested
    // time. For example, seconds = 1 stops after bar 0, whose tempo 500000 gives 2,000,000 µs, so
    // m_endTick is 1920.
    explicit DenseSong(int seconds)
    {
        const uint32_t tempos[] = {500000, 400000, 600000, 454545, 545454, 375000};
        // The capture's first record is this message, and every captured time is measured from it,
        // so it must sort first: tick 0, track 0, order 0.
        AddShort(0, 0, 0xB0, 121, 0);  // the reference: first message, tick 0
        double us = 0;
        int64_t tick = 0;
        for (int bar = 0; us < seconds * 1e6; ++bar, tick += 4 * kTimebase) {
            uint32_t tempo = tempos[bar % 6];
            // Track 0 carries only the tempo map and the reference. Tracks 1 to 14 get Bar and
            // track 15 gets Chords.
            m_events.push_back({tick, 0, m_order++, 0, tempo});
            us += 4.0 * tempo;
            for (int track = 1; track < 15; ++track)
                Bar(track, tick);
            Chords(15, tick);
        }
        m_endTick = tick;
        // Puts the events into the engine's send order (tick, then track, then insertion order),
        // which Expected relies on to match captures by position.
        std::stable_sort(m_events.begin(), m_events.end(), [](const Timed& a, const Timed& b) {
            return a.tick != b.tick     ? a.tick < b.tick
                   : a.track != b.track ? a.track < b.track
                                        : a.order < b.order;
        });
    }
    // Writes one track's events through StreamWriter, passing absolute ticks to Time. Tempos
    // become meta 0x51 with three big-endian bytes, and every track ends with meta 0x2F at
    // m_endTick, so all tracks end together.
    std::vector<uint8_t> Track(int track) const
    {
        std::vector<uint8_t> out;
        StreamWriter w(out);
        for (const Timed& e : m_events) {
            if (e.track != track)
                continue;
            w.Time(static_cast<int32_t>(e.tick));
            if (e.message == 0) {
                w.MetaHeader(0x51, 3);
                w.Byte(uint8_t(e.tempo >> 16));
                w.Byte(uint8_t(e.tempo >> 8));
                w.Byte(uint8_t(e.tempo));
            } else {
                w.Channel(e.message & 0xFF, (e.message >> 8) & 0xFF, (e.message >> 16) & 0xFF);
            }
        }
        w.Time(static_cast<int32_t>(m_endTick));
        w.MetaHeader(0x2F, 0);
        w.Finish();
        return out;
    }
    // The messages in the order the engine sends them (tick, then track,
    // then position in the track), each with its ideal time from the start
    // computed from the tempo map in double precision.
    std::vector<std::pair<double, uint32_t>> Expected() const
    {
        // Keeps an anchor (the time and tick of the last tempo change) and the current tempo. An
        // event at tick 240 under tempo 500000 lies 240 × 500000 / 480 = 250000 µs after its
        // anchor. The tempo at tick 0 replaces the 500000 default before any delta accrues.
        std::vector<std::pair<double, uint32_t>> out;
        double anchorUs = 0;
        int64_t anchorTick = 0;
        uint32_t tempo = 500000;
        for (const Timed& e : m_events) {
            double us = anchorUs + double(e.tick - anchorTick) * tempo / kTimebase;
            if (e.message == 0) {
                anchorUs = us;
                anchorTick = e.tick;
                tempo = e.tempo;
            } else {
                out.push_back({us, e.message});
            }
        }
        return out;
    }

private:
    void AddShort(int64_t tick, int track, uint8_t status, uint8_t d1, uint8_t d2)
    {
        // Packs status, data1 and data2 into the low three bytes, the same layout RunTiming
        // rebuilds from each capture record.
        m_events.push_back({tick, track, m_order++, uint32_t(status) | d1 << 8 | d2 << 16, 0});
    }
    // A four-note chord and a controller every thirty-second note.
    void Bar(int track, int64_t bar)
    {
        // Tracks 1 to 14 use channels 0 to 13. The 32 steps are 60 ticks apart and fill one bar.
        // Each chord's note-on with velocity 0 follows 30 ticks later, and the controller follows
        // 15 ticks after its step. Roots stay within 36..83, so the highest note is 95.
        uint8_t channel = static_cast<uint8_t>(track - 1);
        for (int i = 0; i < 32; ++i) {
            int64_t t = bar + i * (kTimebase / 8);
            uint8_t root = static_cast<uint8_t>(36 + (track * 3 + i) % 48);
            for (int k : {0, 4, 7, 12}) {
                AddShort(t, track, 0x90 | channel, root + k, 100);
                AddShort(t + kTimebase / 16, track, 0x90 | channel, root + k, 0);
            }
            AddShort(t + kTimebase / 32, track, 0xB0 | channel, 1, static_cast<uint8_t>(i * 4));
        }
    }
    // Sixteen-note chords every eighth note.
    void Chords(int track, int64_t bar)
    {
        // Uses channel 15 (0x9F on, 0x8F off), one chord every 240 ticks, with notes 40, 43 … 85
        // released 120 ticks later.
        for (int i = 0; i < 8; ++i) {
            int64_t t = bar + i * (kTimebase / 2);
            for (int k = 0; k < 16; ++k) {
                AddShort(t, track, 0x9F, static_cast<uint8_t>(40 + k * 3), 90);
                AddShort(t + kTimebase / 4, track, 0x8F, static_cast<uint8_t>(40 + k * 3), 0);
            }
        }
    }

    std::vector<Timed> m_events;
    int m_order = 0;
    int64_t m_endTick = 0;
};

// Counts CPU time of every thread in this process. The forked load children are separate processes
// and are not included.
double CpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double WallSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Other processes that keep every core busy while the run is measured.
std::vector<pid_t> StartLoad()
{
    // Forks one busy child per online core, or one if sysconf reports fewer. The volatile counter
    // keeps the loop from being optimised away. A child never returns and runs until StopLoad
    // kills it; a failed fork is skipped.
    std::vector<pid_t> pids;
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < std::max(cores, 1L); ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            volatile uint64_t x = 0;
            for (;;)
                x = x + 1;
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void StopLoad(const std::vector<pid_t>& pids)
{
    // Sends SIGKILL and then reaps each child with waitpid, so no zombie is left behind. An empty
    // list does nothing.
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Declared ahead because MeasureBaseline uses it before its definition.
double Percentile(std::vector<double> v, double p);

// What the machine itself allows: how late a real-time thread wakes from
// sleeps to absolute deadlines, 1 ms apart, with nothing else to do. The
// engine cannot be more exact than this.
void MeasureBaseline(int seconds, double* p99, double* max)
{
    std::vector<double> late;
    // The probe raises itself to SCHED_FIFO priority 40; the result of that call is not checked.
    // Deadlines advance by exactly 1 ms from the first reading, so one late wake does not shift
    // the later deadlines. Three seconds gives 3000 samples in milliseconds.
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 40;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        int64_t next = t.tv_sec * 1000000000LL + t.tv_nsec;
        for (int i = 0; i < seconds * 1000; ++i) {
            next += 1000000;
            timespec until{static_cast<time_t>(next / 1000000000), static_cast<long>(next % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            clock_gettime(CLOCK_MONOTONIC, &t);
            late.push_back((t.tv_sec * 1000000000LL + t.tv_nsec - next) / 1e6);
        }
    });
    // late is captured by reference and must not be read until the thread has finished.
    probe.join();
    *p99 = Percentile(late, 0.99);
    *max = Percentile(late, 1.0);
}

// Nearest-rank percentile on a sorted copy, which leaves the caller's vector in its original
// order. For n = 200 and p = 0.99 the index is ceil(198) − 1 = 197; p = 1.0 gives the maximum, and
// an empty input gives 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p * v.size())) - 1;
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int RunTiming(int argc, char** argv)
{
    int seconds = 30;
    bool load = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::printf(
                "Usage: kvtool timing [--seconds N] [--load]\nPlays a dense 16-track song into the capture "
                "port and prints the timing error of every message (median, 99th percentile, maximum, in "
                "ms) and the engine's CPU use; --load keeps every core busy meanwhile.\n");
            return kExitOk;
        }
        if (a == "--seconds" && i + 1 < argc) {
            // atoi returns 0 for text that is not a number, which the range check below then
            // refuses. A --seconds with no value after it falls through to the unexpected-argument
            // branch.
            seconds = std::atoi(argv[++i]);
        } else if (a == "--load") {
            load = true;
        } else {
            std::fprintf(stderr, "kvtool timing: unexpected argument '%s'\n", a.c_str());
            return kExitUsage;
        }
    }
    if (seconds < 1 || seconds > 90) {
        std::fprintf(stderr, "kvtool timing: --seconds takes 1 to 90\n");
        return kExitUsage;
    }
    DenseSong song(seconds);
    auto expected = song.Expected();
    EngineLibrary engine;
    PlayCalls calls(engine);
    if (!calls.Complete() || !OpenPort(calls, "Kelvane Capture"))
        return kExitFailed;
    // The run passes only when the capture holds exactly the messages of Expected, in order. These
    // options and the song-position flag are therefore all set to 0 before the tracks are loaded.
    calls.setOption(kOptSendClockOff, 0);
    calls.setOption(kOptSendRealTimeOff, 0);
    calls.setOption(kOptClockOff, 0);
    calls.setOption(kOptPlayedOff, 0);
    calls.setFlag(kFlagSendSongPosition, 0);
    // Without the chase the events at tick 0 are played, not sent ahead.
    calls.setFlag(kFlagChase, 0);
    calls.setTimebase(kTimebase);
    // Sixteen slots: track 0 holds the tempo map and the reference, and tracks 1 to 15 hold the
    // notes. Each is added at its own index.
    calls.allocTracks(16);
    for (int i = 0; i < 16; ++i) {
        auto data = song.Track(i);
        if (!calls.addTrack(data.data(), static_cast<uint32_t>(data.size()), i)) {
            calls.Report("handing a track to the engine");
            return kExitFailed;
        }
    }
    // The load starts before the baseline, so the baseline and the run are measured under the same
    // conditions.
    std::vector<pid_t> loaders = load ? StartLoad() : std::vector<pid_t>();
    double baseP99 = 0, baseMax = 0;
    MeasureBaseline(3, &baseP99, &baseMax);
    // Clears the capture so that record 0 is this run's reference message.
    calls.captureClear();
    double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    if (!calls.go()) {
        StopLoad(loaders);
        calls.Report("starting playback");
        return kExitFailed;
    }
    // Allows a 30 s margin past the song. For 30 seconds that is a timeout of 60000 ms.
    bool stopped = WaitForStop(calls, (seconds + 30) * 1000);
    double cpu = CpuSeconds() - cpu0, wall = WallSeconds() - wall0;
    StopLoad(loaders);
    calls.releaseTracks();
    uint32_t count = calls.captureCount();
    std::vector<double> errors;
    size_t mismatched = 0;
    MidiLibCaptureRecord first{};
    // Every captured time is taken relative to record 0. If this read fails, first stays zeroed.
    calls.captureRead(0, &first);
    for (uint32_t i = 0; i < count && i < expected.size(); ++i) {
        MidiLibCaptureRecord r;
        if (!calls.captureRead(i, &r))
            continue;
        // Rebuilds the packed message. Two-byte messages get no third byte, so they match the
        // packing used for Expected. A message that is missing shifts every later position, and
        // each of those positions then counts as out of order.
        uint32_t message = r.bytes[0] | r.bytes[1] << 8 | (r.length > 2 ? r.bytes[2] << 16 : 0);
        if (message != expected[i].second)
            ++mismatched;
        // The error is in ms, and a positive value means late. A capture 250400 µs after the
        // reference, against an ideal of 250000, gives +0.4.
        errors.push_back((double(r.timeUs - first.timeUs) - expected[i].first) / 1000.0);
    }
    double rate = wall > 0 ? count / wall : 0;
    std::printf("this machine's real-time wake-up lateness ms (3 s before the run): p99 %.3f  max %.3f\n",
                baseP99, baseMax);
    if (!errors.empty()) {
        // The index of the largest error, which is the latest message, reported together with its
        // ideal time.
        size_t worst = std::max_element(errors.begin(), errors.end()) - errors.begin();
        std::printf("latest message: number %zu, %.3f s into the run, %.3f ms late\n", worst,
                    expected[worst].first / 1e6, errors[worst]);
    }
    std::printf("messages %u of %zu (%zu out of order), %.0f per second, %s\n", count, expected.size(),
                mismatched, rate, stopped ? "run ended" : "run did not end");
    std::printf(
        "timing error ms: median %.3f  p99 %.3f  max %.3f  (min %.3f)  engine CPU %.2f%% of one core%s\n",
        Percentile(errors, 0.5), Percentile(errors, 0.99), Percentile(errors, 1.0),
        errors.empty() ? 0.0 : *std::min_element(errors.begin(), errors.end()), 100.0 * cpu / wall,
        load ? " (under load)" : "");
    // Success needs the run to have ended, every expected message to be captured, and none of them
    // out of place.
    return stopped && count == expected.size() && mismatched == 0 ? kExitOk : kExitFailed;
}

}  // namespace kv::tool
