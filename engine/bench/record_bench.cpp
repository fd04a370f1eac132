// Recording under load, run by hand: a steady stream of notes, controllers,
// pitch bends and short system exclusive messages is recorded by the engine
// through the program's record run (two 8192-byte blocks re-queued as they
// fill), once through the virtual loopback and once through a private JACK
// server, with MIDI thru on to the capture port. For each path it reports
// what was lost, how far the recorded times and the engine's arrival stamps
// lie from the send times, the thru latency, the engine's CPU, and beside
// them the floor (a thread sleeping 1 ms, its lateness) and, on JACK, a
// second receiver of the same stream (jack_midi_dump).
//
//   kvmidi_recbench [--seconds S] [--rate N] [--path loopback|jack|both]
//                   [--no-realtime-jack]
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/bench/recbench_engine.h"
#include "engine/bench/recbench_jack.h"
#include "engine/bench/recbench_measure.h"
#include "engine/bench/recbench_workload.h"
#include "engine/devices/jackbackend.h"
#include "engine/devices/rtmidibackend.h"
#include "engine/devices/virtualports.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/exports.h"
#include "engine/player.h"
#include "engine/tests/takeparse.h"

namespace kv::engine::bench {
namespace {

// 960 ticks per quarter at 250 beats per minute, played ten times as fast:
// a tick of 240000 us / 960 / 10 = 25 us, so that the recorded ticks show
// the timing and not their own rounding (at most half a tick, 12.5 us).
constexpr int32_t kTimebase = 960;
constexpr uint32_t kTempoUs = 240000;
constexpr int32_t kTempoScale = 10000;  // per mille
// Used to turn recorded ticks back into microseconds in Analyse and printed in the report's
// header.
constexpr double kTickUs = static_cast<double>(kTempoUs) * 1000 / (kTempoScale * kTimebase);

// The defaults of 60 s at 3000 messages per second make 180000 messages; Parse rejects a zero,
// negative or above-48000 figure.
struct Options {
    int seconds = 60;
    int rate = 3000;
    bool loopback = true;
    bool jack = true;
    bool realTimeJack = true;
};

// One column of the report. When ran is false, failure holds the reason and Report leaves that
// column's cells blank; every Spread is in microseconds except stampFrames, which is in frames.
struct PathResult {
    std::string name;
    bool ran = false;
    std::string failure;
    size_t sent = 0;
    size_t taken = 0;  // events in the take, end of track aside
    size_t takeMatched = 0;
    size_t takeUnexpected = 0;
    std::string takeFault;
    size_t arrivals = 0;
    size_t arrivalsMatched = 0;
    Spread takeError, stampError, stampFrames, thru, thruFromSend, peer, floor, senderLateness;
    size_t thruCount = 0;
    size_t peerMatched = 0, peerErrorLines = 0;
    bool peerRan = false;
    std::string peerNote;
    bool floorRealTime = false, senderRealTime = false;
    uint32_t buffers = 0, full = 0, queueFailures = 0;
    double engineCpu = 0, processCpu = 0, windowCpu = 0, callbackCpu = 0;
    std::vector<std::pair<std::string, double>> engineThreads;
    // The engine and JACK clocks read together at the start and at the end of the JACK run, used
    // to put the sender's times on the engine's clock.
    JackSender::ClockPair clockFirst, clockLast;
    size_t senderWriteFailures = 0;
};

// User plus system CPU of the whole process in seconds; the difference between two calls gives the
// CPU of the stretch between them.
double ProcessCpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The device key of a name as unsigned decimal text, the form the config strings below use.
std::string Key(const char* name)
{
    return std::to_string(static_cast<uint32_t>(DeviceKey(name)));
}

// Opens the devices of config with the settings the program uses for a take
// (queue mode, no clock out, sysex recorded, every event recorded), and thru
// on to the capture port, which is port 0 in every configuration here.
bool Connect(const std::string& config, TakeRun& take, std::string* failure)
{
    take.Register();
    if (MidiLibInit(config.c_str()) != 1 || MidiLibConnect(TakeRun::kWindow) != 1) {
        *failure = "the engine did not connect: error " + std::to_string(PeekError());
        return false;
    }
    // The && chain stops at the first refused setting, so PeekError reports that one and the later
    // settings are not applied.
    const bool ok = MidiLibSetFlag(kFlagQueueMode, 1) == 1 && MidiLibSetOption(kOptSendClockOff, 0) == 1 &&
                    MidiLibSetOption(kOptSendRealTimeOff, 0) == 1 && MidiLibSetOption(kOptThruPort, 0) == 1 &&
                    MidiLibSetFlag(kFlagThru, 1) == 1 && MidiLibSetFlag(kFlagRecordSysEx, 1) == 1 &&
                    MidiLibSetFlag(kFlagRecordedNotify, 0) == 1 && MidiLibSetOption(kOptFilterLow, 0) == 1 &&
                    MidiLibSetOption(kOptRecordFilter, 0) == 1 && MidiLibSetTimebase(kTimebase) == 1 &&
                    MidiLibSetTempo(kTempoUs) == 1 && MidiLibSetOption(kOptTempoScale, kTempoScale) == 1;
    if (!ok)
        *failure = "a setting was refused: error " + std::to_string(PeekError());
    return ok;
}

// Starts the take and waits for the run's clock: the engine times the take
// from there. Returns that start on the engine's clock, or 0.
int64_t StartTake(TakeRun& take)
{
    if (!take.Start())
        return 0;
    Engine& engine = Engine::Get();
    // Polls at most 200 times, pumping the take between checks, before giving up with 0.
    for (int i = 0; i < 200; ++i) {
        take.Pump(10);
        // Until the clock starts every event is put at tick 0.
        if (Player::Get().RecordTick(engine.NowUs() + 1000000) > 0)
            return engine.Run().clockStartUs.load(std::memory_order_acquire);
    }
    return 0;
}

// The sender and the take run at once; the window thread pumps the take
// until the sender is done and a little after.
template <class DoneFn>
void PumpWhileSending(TakeRun& take, DoneFn done)
{
    // The pumping runs on the calling thread, which Account counts as the window thread.
    while (!done())
        take.Pump(50);
    // The extra pumps let events still on their way after the last send reach the take before it
    // is stopped.
    for (int i = 0; i < 10; ++i)
        take.Pump(20);
}

// The inputs of Analyse. sendUs and sendFrame are indexed like workload; sendFrame stays empty on
// the loopback path, which turns off the frame comparison.
struct Measured {
    std::vector<Message> workload;
    std::vector<int64_t> sendUs;  // engine clock
    std::vector<uint64_t> sendFrame;
    // The engine's clock while it followed the server's frames (JACK).
    const FollowClock* frames = nullptr;
    int64_t startUs = 0;  // the run's clock start
    std::vector<uint8_t> takeBytes;
    std::vector<MidiLibCaptureRecord> captured;
    Arrivals* arrivals = nullptr;
};

std::vector<std::vector<uint8_t>> BytesOf(const Arrivals& a)
{
    // Each length is clamped to the stored bytes, so a longer length never reads past them.
    std::vector<std::vector<uint8_t>> out(a.Count());
    for (size_t i = 0; i < out.size(); ++i)
        out[i].assign(a[i].bytes, a[i].bytes + std::min<size_t>(a[i].length, sizeof a[i].bytes));
    return out;
}

// Everything but the CPU: losses and timing of the take, the arrival stamps
// and thru.
void Analyse(const Measured& m, PathResult* r)
{
    // Marks the sent messages that no engine arrival was matched to.
    constexpr int64_t kNone = INT64_MIN;
    r->sent = m.workload.size();
    std::string fault;
    std::vector<kv::engine::testing::TakeEvent> events = kv::engine::testing::ParseTake(m.takeBytes, &fault);
    r->takeFault = fault;
    // The take must end with the end-of-track meta event (FF 2F). It is removed so it is not
    // counted as an unexpected event; when it is absent that is noted, after a "; " if ParseTake
    // already reported a fault.
    if (!events.empty() && events.back().bytes.size() == 2 && events.back().bytes[0] == 0xFF &&
        events.back().bytes[1] == 0x2F)
        events.pop_back();
    else
        r->takeFault += r->takeFault.empty() ? "no end of track" : "; no end of track";
    r->taken = events.size();
    std::vector<std::vector<uint8_t>> received(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        received[i] = events[i].bytes;
    std::vector<int64_t> match = MatchInOrder(m.workload, received);
    std::vector<double> takeError;
    for (size_t i = 0; i < match.size(); ++i) {
        if (match[i] < 0) {
            ++r->takeUnexpected;
            continue;
        }
        ++r->takeMatched;
        // The tick is put back on the engine's clock from the run's start; tick 40 is start + 1000
        // us, and a positive error means the take placed the event after it was sent.
        const double recordedUs =
            static_cast<double>(m.startUs) + static_cast<double>(events[i].tick) * kTickUs;
        takeError.push_back(recordedUs - static_cast<double>(m.sendUs[match[i]]));
    }
    r->takeError = Summarise(takeError);

    const Arrivals& arrivals = *m.arrivals;
    r->arrivals = arrivals.Count();
    std::vector<int64_t> arrivalMatch = MatchInOrder(m.workload, BytesOf(arrivals));
    std::vector<int64_t> arrivalOf(m.workload.size(), kNone);
    std::vector<double> stampError, stampFrames;
    for (size_t i = 0; i < arrivalMatch.size(); ++i) {
        if (arrivalMatch[i] < 0)
            continue;
        ++r->arrivalsMatched;
        // Each sent message's engine stamp is kept for the thru latency below.
        arrivalOf[arrivalMatch[i]] = arrivals[i].timeUs;
        stampError.push_back(static_cast<double>(arrivals[i].timeUs - m.sendUs[arrivalMatch[i]]));
        // The engine's time of a frame maps back to the frame exactly; the
        // send time above is JACK's smoothed estimate of the frame's time.
        if (m.frames != nullptr && !m.sendFrame.empty())
            stampFrames.push_back(
                static_cast<int32_t>(static_cast<uint32_t>(m.frames->FrameAtUs(arrivals[i].timeUs)) -
                                     static_cast<uint32_t>(m.sendFrame[arrivalMatch[i]])));
    }
    r->stampError = Summarise(stampError);
    r->stampFrames = Summarise(stampFrames);

    // Capture records are clamped to 12 bytes.
    std::vector<std::vector<uint8_t>> thruBytes(m.captured.size());
    for (size_t i = 0; i < m.captured.size(); ++i)
        thruBytes[i].assign(m.captured[i].bytes,
                            m.captured[i].bytes + std::min<size_t>(m.captured[i].length, 12));
    std::vector<int64_t> thruMatch = MatchInOrder(m.workload, thruBytes);
    std::vector<double> thru, thruFromSend;
    for (size_t i = 0; i < thruMatch.size(); ++i) {
        // Thru is measured only for messages the engine also stamped, so both thru figures cover
        // the same messages.
        if (thruMatch[i] < 0 || arrivalOf[thruMatch[i]] == kNone)
            continue;
        thru.push_back(static_cast<double>(m.captured[i].timeUs - arrivalOf[thruMatch[i]]));
        thruFromSend.push_back(static_cast<double>(m.captured[i].timeUs - m.sendUs[thruMatch[i]]));
    }
    r->thruCount = thru.size();
    r->thru = Summarise(thru);
    r->thruFromSend = Summarise(thruFromSend);
}

std::vector<MidiLibCaptureRecord> CapturedRecords()
{
    std::vector<MidiLibCaptureRecord> out;
    const uint32_t n = MidiLibCaptureCount();
    // Records whose read fails are skipped, so the result can be shorter than the count.
    for (uint32_t i = 0; i < n; ++i) {
        MidiLibCaptureRecord record;
        if (MidiLibCaptureRead(i, &record) == 1)
            out.push_back(record);
    }
    return out;
}

// The CPU of the measured stretch: the engine's threads are all those the
// benchmark did not make itself.
void Account(const ThreadTimes& before, const ThreadTimes& after, const std::set<pid_t>& benchThreads,
             pid_t window, pid_t input, double processSeconds, PathResult* r)
{
    const double wallS = static_cast<double>(after.wallUs - before.wallUs) / 1e6;
    // For example 0.3 s of CPU over 60 s of wall time is 0.5 %.
    r->processCpu = 100.0 * processSeconds / wallS;
    for (const ThreadLoad& load : LoadBetween(before, after)) {
        if (load.tid == window)
            r->windowCpu = load.percent;
        // The benchmark's own threads and the window thread are left out of the engine's share;
        // the window thread's load is still reported on its own.
        if (benchThreads.count(load.tid) || load.tid == window)
            continue;
        r->engineCpu += load.percent;
        // The 0.05 % threshold only limits which threads are listed; every thread's load is in the
        // sum.
        if (load.percent >= 0.05)
            r->engineThreads.push_back({std::string(load.tid == input ? "input thread " : "other thread ") +
                                            std::to_string(load.tid),
                                        load.percent});
    }
    // On loopback the input callback runs on the sender thread, which is excluded above, so its
    // time is added back here; RunJack never sets callbackCpu, so there it adds 0.
    r->engineCpu += r->callbackCpu;
}

// --- the loopback path

PathResult RunLoopback(const Options& o, const std::vector<Message>& workload)
{
    PathResult r;
    r.name = "loopback";
    Engine& engine = Engine::Get();
    // Clears what an earlier path left in the engine before new backends are set.
    engine.ResetForTests();
    // Room for every message plus 1024 spare entries.
    Arrivals arrivals(workload.size() + 1024);
    std::vector<std::unique_ptr<Backend>> backends;
    auto tap = std::make_unique<StampTap>(std::make_unique<VirtualBackend>(engine.Now()), arrivals, true);
    // The raw pointer is kept because ownership moves into the engine; it is read after the run
    // and before the engine is reset at the end.
    StampTap* tapped = tap.get();
    backends.push_back(std::move(tap));
    engine.SetBackends(std::move(backends));
    TakeRun take;
    // Port 0 the capture (thru), port 1 the loopback out; its input records.
    constexpr int kLoopPort = 1;
    if (!Connect("D0," + Key(kCaptureName) + "," + Key(kLoopbackOutName) + ";" + Key(kLoopbackInName), take,
                 &r.failure))
        return r;
    Measured m;
    m.workload = workload;
    m.arrivals = &arrivals;
    m.sendUs.assign(workload.size(), 0);
    // 0 means the clock never started.
    m.startUs = StartTake(take);
    if (m.startUs == 0) {
        r.failure = "the run's clock did not start";
        return r;
    }
    // Both are cleared after the start, so nothing captured or stamped while the take was starting
    // is matched against the workload.
    MidiLibCaptureClear();
    arrivals.Clear();

    std::vector<double> lateness(workload.size());
    std::atomic<bool> done{false};
    std::atomic<pid_t> senderTid{0};
    // For example 3000 messages a second gives 333.3 us. Each deadline is rounded from i times the
    // period rather than added up, so rounding never accumulates: i = 3 lands exactly 1000 us
    // after the first.
    const double periodUs = 1e6 / o.rate;
    // The first send lies 200 ms ahead, leaving the sender thread time to start and ask for its
    // scheduling.
    const int64_t firstUs = engine.NowUs() + 200000;
    WakeFloor floor;
    floor.Start();
    // Taken after the floor thread has started, so it appears in both snapshots.
    const ThreadTimes before = SnapshotThreads();
    const double cpuBefore = ProcessCpuSeconds();
    std::thread sender([&] {
        senderTid.store(NameThisThread("kv-send"), std::memory_order_release);
        r.senderRealTime = AskRealTime();
        for (size_t i = 0; i < workload.size(); ++i) {
            const int64_t deadline = firstUs + std::llround(static_cast<double>(i) * periodUs);
            // The deadline is handed to clock_nanosleep as an absolute CLOCK_MONOTONIC time;
            // 5250000 us becomes 5 s and 250000000 ns.
            timespec until{static_cast<time_t>(deadline / 1000000),
                           static_cast<long>(deadline % 1000000) * 1000};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            const int64_t now = engine.NowUs();
            // The send time is read after waking, so a late wake shows in the sender's lateness
            // and not in the timing errors.
            m.sendUs[i] = now;
            lateness[i] = static_cast<double>(now - deadline);
            engine.SendToPort(kLoopPort, workload[i].bytes, workload[i].length);
        }
        done.store(true, std::memory_order_release);
    });
    PumpWhileSending(take, [&] { return done.load(std::memory_order_acquire); });
    // The tap's callback CPU as a percentage of one core over the wall time since the first
    // snapshot.
    r.callbackCpu = 100.0 * static_cast<double>(tapped->CallbackCpuNs()) / 1e9 /
                    (static_cast<double>(engine.NowUs() - before.wallUs) / 1e6);
    // Taken after the sender has finished but before it is joined.
    const ThreadTimes after = SnapshotThreads();
    const double cpuAfter = ProcessCpuSeconds();
    sender.join();
    floor.Stop();
    if (!take.Stop())
        r.failure = "the take did not end";
    m.takeBytes = take.Bytes();
    m.captured = CapturedRecords();

    r.ran = true;
    r.buffers = take.Buffers();
    r.full = take.FullReports();
    r.queueFailures = take.QueueFailures();
    r.floor = Summarise(floor.LatenessUs());
    r.floorRealTime = floor.RealTime();
    r.senderLateness = Summarise(lateness);
    Account(before, after, {floor.Tid(), senderTid.load()}, gettid(), tapped->InputThread(),
            cpuAfter - cpuBefore, &r);
    Analyse(m, &r);
    engine.ResetForTests();
    return r;
}

// --- the JACK path

PathResult RunJack(const Options& o, const std::vector<Message>& workload)
{
    PathResult r;
    r.name = "JACK";
    // The sender plays a whole number of frames per message; at 48000 frames a second, 3000
    // messages a second gives 16 frames, while 7000 is refused.
    if ((kJackRate % static_cast<uint32_t>(o.rate)) != 0) {
        r.failure = "the rate must divide 48000";
        return r;
    }
    PrivateJackd server;
    // The server name carries the process id, so runs side by side do not share a server.
    if (!server.Start("kvrecbench" + std::to_string(getpid()), o.realTimeJack)) {
        r.failure = "jackd is not installed (Debian package jackd2)";
        return r;
    }
    // The threads that appear while the sender opens are its JACK client threads. They are counted
    // as the benchmark's, not the engine's.
    const std::set<pid_t> threadsBefore = ThreadIds();
    JackSender sender;
    if (!sender.Open()) {
        r.failure = "jackd did not come up";
        return r;
    }
    std::set<pid_t> benchThreads;
    for (pid_t tid : ThreadIds())
        if (!threadsBefore.count(tid))
            benchThreads.insert(tid);

    MidiDump dump;
    const std::string dumpOut = "/tmp/kvrecbench-dump-" + std::to_string(getpid()) + ".txt";
    const std::string dumpErr = "/tmp/kvrecbench-dump-" + std::to_string(getpid()) + ".err";
    // A peer that cannot run only sets peerNote; the path still runs without it.
    if (!MidiDump::Installed())
        r.peerNote = "jack_midi_dump is not installed (Debian package jackd2)";
    else if (!dump.Start(dumpOut, dumpErr) || !WaitForPort(sender.Client(), dump.PortName()))
        r.peerNote = "jack_midi_dump did not come up";
    else if (!ConnectPorts(sender.Client(), sender.PortName(), dump.PortName()))
        r.peerNote = "jack_midi_dump could not be connected";
    else
        r.peerRan = true;

    Engine& engine = Engine::Get();
    engine.ResetForTests();
    Arrivals arrivals(workload.size() + 1024);
    std::vector<std::unique_ptr<Backend>> backends;
    // Port 0 stays the virtual capture port for thru; the stamp tap wraps the JACK backend, which
    // gives the engine its input.
    backends.push_back(std::make_unique<VirtualBackend>(engine.Now()));
    auto tap = std::make_unique<StampTap>(std::make_unique<JackBackend>(engine.Now(), &engine.RealClock()),
                                          arrivals, false);
    StampTap* tapped = tap.get();
    backends.push_back(std::move(tap));
    engine.SetBackends(std::move(backends));
    TakeRun take;
    if (!Connect("D0," + Key(kCaptureName) + ";" + Key(sender.PortName().c_str()), take, &r.failure))
        return r;
    // The engine's port is connected once the server has run a cycle or two
    // after the request; what is sent before is lost.
    const size_t peers = r.peerRan ? 2 : 1;
    // Waits up to 400 sleeps of 10 ms for the connections, then for four more server cycles,
    // before anything is sent.
    for (int i = 0; i < 400 && static_cast<size_t>(jack_port_connected(
                                   jack_port_by_name(sender.Client(), sender.PortName().c_str()))) < peers;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint64_t cycles = sender.Cycles();
    while (sender.Cycles() < cycles + 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    Measured m;
    m.workload = workload;
    m.arrivals = &arrivals;
    m.startUs = StartTake(take);
    if (m.startUs == 0) {
        r.failure = "the run's clock did not start";
        return r;
    }
    MidiLibCaptureClear();
    arrivals.Clear();
    // Paired with clockLast after the run; together they convert the sender's JACK times to the
    // engine's clock.
    r.clockFirst = sender.CompareClocks(engine.Now());

    WakeFloor floor;
    floor.Start();
    const ThreadTimes before = SnapshotThreads();
    const double cpuBefore = ProcessCpuSeconds();
    // The second argument is frames per message.
    sender.Play(workload, kJackRate / static_cast<uint32_t>(o.rate));
    PumpWhileSending(take, [&] { return sender.Done(); });
    const ThreadTimes after = SnapshotThreads();
    const double cpuAfter = ProcessCpuSeconds();
    r.clockLast = sender.CompareClocks(engine.Now());
    floor.Stop();
    if (!take.Stop())
        r.failure = "the take did not end";
    m.takeBytes = take.Bytes();
    m.captured = CapturedRecords();
    dump.Stop();

    r.ran = true;
    r.buffers = take.Buffers();
    r.full = take.FullReports();
    r.queueFailures = take.QueueFailures();
    r.floor = Summarise(floor.LatenessUs());
    r.floorRealTime = floor.RealTime();
    r.senderRealTime = sender.RealTime();
    r.senderWriteFailures = sender.WriteFailures();
    // The floor thread started after the earlier thread list was taken, so it is added here.
    benchThreads.insert(floor.Tid());
    Account(before, after, benchThreads, gettid(), tapped->InputThread(), cpuAfter - cpuBefore, &r);
    m.sendUs.resize(workload.size());
    m.sendFrame.resize(workload.size());
    for (size_t i = 0; i < workload.size(); ++i) {
        // Each send time is converted from JACK's clock with the clock pairs taken at the start
        // and the end.
        m.sendUs[i] = EngineTimeOf(sender.Log()[i].jackUs, r.clockFirst, r.clockLast);
        m.sendFrame[i] = sender.Log()[i].frame;
    }
    // The clock keeps the frame line it last followed.
    m.frames = &engine.RealClock();
    Analyse(m, &r);

    if (r.peerRan) {
        // The dump counts frames from its own start: its frames and the
        // sender's differ by one constant, the one most pairs agree on.
        const std::vector<MidiDump::Line> lines = dump.Read();
        r.peerErrorLines = dump.ErrorLines();
        std::vector<std::vector<uint8_t>> bytes(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            bytes[i] = lines[i].bytes;
        std::vector<int64_t> match = MatchInOrder(workload, bytes);
        // Counts each offset between the send frame and the dump's frame. Ties go to the smallest
        // offset, since the map is walked in rising order and only a strictly larger count
        // replaces the choice; if 179990 pairs give 1000 and 10 give 1001, base is 1000.
        std::map<int64_t, size_t> offsets;
        for (size_t i = 0; i < match.size(); ++i)
            if (match[i] >= 0)
                ++offsets[static_cast<int64_t>(m.sendFrame[match[i]]) - static_cast<int64_t>(lines[i].frame)];
        int64_t base = 0;
        size_t most = 0;
        for (const auto& [offset, n] : offsets)
            if (n > most) {
                most = n;
                base = offset;
            }
        std::vector<double> peer;
        for (size_t i = 0; i < match.size(); ++i) {
            if (match[i] < 0)
                continue;
            ++r.peerMatched;
            // 0 for a message at the usual offset; each frame more is 1e6 / 48000, about 20.8 us.
            const int64_t frames =
                static_cast<int64_t>(lines[i].frame) + base - static_cast<int64_t>(m.sendFrame[match[i]]);
            peer.push_back(static_cast<double>(frames) * 1e6 / kJackRate);
        }
        r.peer = Summarise(peer);
        // What the peer printed is kept for a look when it lost anything.
        if (r.peerMatched == workload.size() && r.peerErrorLines == 0) {
            unlink(dumpOut.c_str());
            unlink(dumpErr.c_str());
        } else {
            r.peerNote = "its output is kept in " + dumpOut;
        }
    }
    // The engine is reset before the sender closes and the server stops.
    engine.ResetForTests();
    sender.Close();
    server.Stop();
    return r;
}

// --- the report

std::string Us(const Spread& s)
{
    // A spread with nothing in it prints as "-".
    if (s.count == 0)
        return "-";
    char text[96];
    snprintf(text, sizeof text, "%.1f / %.1f / %.1f", s.median, s.p99, s.max);
    return text;
}

void Row(const char* label, const std::vector<std::string>& cells)
{
    printf("  %-46s", label);
    for (const std::string& c : cells)
        printf(" %-30s", c.c_str());
    printf("\n");
}

void Report(const Options& o, const std::vector<PathResult>& results)
{
    printf(
        "\nRecording %d messages/s for %d s (per 20: 5 note on + 5 note off, 5 controllers, 4 bends, 1 "
        "sysex)\n",
        o.rate, o.seconds);
    printf("Timebase %d, tempo %u us/quarter at %d per mille: one tick = %.1f us\n", kTimebase, kTempoUs,
           kTempoScale, kTickUs);
    printf("Times in us as: median (signed) / p99 |e| / max |e|\n\n");
    std::vector<std::string> names;
    for (const PathResult& r : results)
        names.push_back(r.name + (r.ran ? "" : " (did not run: " + r.failure + ")"));
    Row("", names);
    // Paths that did not run get empty cells, so their failure shows only in the header row.
    auto row = [&](const char* label, auto cell) {
        std::vector<std::string> cells;
        for (const PathResult& r : results)
            cells.push_back(r.ran ? cell(r) : "");
        Row(label, cells);
    };
    auto count = [](size_t n) { return std::to_string(n); };
    row("messages sent", [&](const PathResult& r) { return count(r.sent); });
    row("events in the take", [&](const PathResult& r) { return count(r.taken); });
    // Sent messages with no match in the take.
    row("lost (sent, not in the take)", [&](const PathResult& r) { return count(r.sent - r.takeMatched); });
    row("in the take but not sent", [&](const PathResult& r) { return count(r.takeUnexpected); });
    row("take read back", [&](const PathResult& r) { return r.takeFault.empty() ? "whole" : r.takeFault; });
    row("buffers returned / full / re-queue refused", [&](const PathResult& r) {
        return count(r.buffers) + " / " + count(r.full) + " / " + count(r.queueFailures);
    });
    row("take tick -> us minus send time", [&](const PathResult& r) { return Us(r.takeError); });
    row("engine arrival stamp minus send time", [&](const PathResult& r) { return Us(r.stampError); });
    row("engine arrival stamp's frame minus send frame",
        [&](const PathResult& r) { return r.name == "JACK" ? Us(r.stampFrames) : std::string("n/a"); });
    row("arrivals (matched)",
        [&](const PathResult& r) { return count(r.arrivals) + " (" + count(r.arrivalsMatched) + ")"; });
    row("peer jack_midi_dump minus send frame", [&](const PathResult& r) {
        if (r.name != "JACK")
            return std::string("n/a");
        if (!r.peerRan)
            return "not run: " + r.peerNote;
        // Lost here is every sent message the dump's output was not matched to.
        return Us(r.peer) + " (" + count(r.sent - r.peerMatched) + " lost, " + count(r.peerErrorLines) +
               " errors)" + (r.peerNote.empty() ? "" : "; " + r.peerNote);
    });
    row("thru: arrival -> thru out", [&](const PathResult& r) { return Us(r.thru); });
    row("thru: send -> thru out", [&](const PathResult& r) { return Us(r.thruFromSend); });
    row("thru messages matched", [&](const PathResult& r) { return count(r.thruCount); });
    row("floor: 1 ms sleep lateness",
        [&](const PathResult& r) { return Us(r.floor) + (r.floorRealTime ? " (FIFO)" : " (normal)"); });
    row("sender", [&](const PathResult& r) {
        std::string s = r.senderRealTime ? "FIFO" : "normal priority";
        if (r.name == "loopback")
            s += ", late " + Us(r.senderLateness);
        else
            s += ", " + count(r.senderWriteFailures) + " write failures";
        return s;
    });
    row("engine CPU, % of one core", [&](const PathResult& r) {
        char text[64];
        snprintf(text, sizeof text, "%.2f", r.engineCpu);
        return std::string(text);
    });
    row("  of which input callback on sender thread", [&](const PathResult& r) {
        char text[64];
        snprintf(text, sizeof text, "%.2f", r.callbackCpu);
        return r.name == "loopback" ? std::string(text) : std::string("(in the engine's JACK thread)");
    });
    row("window thread (take pump), %", [&](const PathResult& r) {
        char text[64];
        snprintf(text, sizeof text, "%.2f", r.windowCpu);
        return std::string(text);
    });
    row("whole process, %", [&](const PathResult& r) {
        char text[64];
        snprintf(text, sizeof text, "%.2f", r.processCpu);
        return std::string(text);
    });
    row("engine clock minus JACK clock, us (start, end)", [&](const PathResult& r) {
        return r.name == "JACK" ? std::to_string(r.clockFirst.engineMinusJackUs) + ", " +
                                      std::to_string(r.clockLast.engineMinusJackUs)
                                : std::string("n/a");
    });
    printf("\nEngine threads (%% of one core):\n");
    for (const PathResult& r : results)
        for (const auto& [name, percent] : r.engineThreads)
            printf("  %-10s %-36s %.2f\n", r.name.c_str(), name.c_str(), percent);
}

bool Parse(int argc, char** argv, Options* o)
{
    // An unknown argument or an option without its value makes the parse fail; --path takes only
    // loopback, jack or both.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue) {
            o->seconds = atoi(argv[++i]);
        } else if (a == "--rate" && hasValue) {
            o->rate = atoi(argv[++i]);
        } else if (a == "--path" && hasValue) {
            const std::string p = argv[++i];
            o->loopback = p == "loopback" || p == "both";
            o->jack = p == "jack" || p == "both";
            if (!o->loopback && !o->jack)
                return false;
        } else if (a == "--no-realtime-jack") {
            o->realTimeJack = false;
        } else {
            return false;
        }
    }
    // atoi gives 0 for text that is not a number, which this check rejects.
    return o->seconds > 0 && o->rate > 0 && o->rate <= 48000;
}

}  // namespace
}  // namespace kv::engine::bench

int main(int argc, char** argv)
{
    using namespace kv::engine::bench;
    Options o;
    if (!Parse(argc, argv, &o)) {
        fprintf(stderr,
                "usage: kvmidi_recbench [--seconds S] [--rate N] [--path loopback|jack|both] "
                "[--no-realtime-jack]\n");
        return 2;
    }
    // The workload is built once and both paths play the same bytes; the count is computed in
    // size_t.
    const std::vector<Message> workload = MakeWorkload(static_cast<size_t>(o.seconds) * o.rate);
    std::vector<PathResult> results;
    if (o.loopback) {
        fprintf(stderr, "loopback: %d s...\n", o.seconds);
        results.push_back(RunLoopback(o, workload));
    }
    if (o.jack) {
        fprintf(stderr, "JACK: %d s...\n", o.seconds);
        results.push_back(RunJack(o, workload));
    }
    Report(o, results);
    // The exit status is 1 when any path did not run, after the report is printed; 2 is for a bad
    // command line.
    for (const PathResult& r : results)
        if (!r.ran)
            return 1;
    return 0;
}
